#pragma once
// A small run tree for the menu screens: plain pictures under the names the
// screens load, a font, an in-memory configuration, the 2-D blitter on SDL's
// dummy driver, and a queue of input events fed through the kit's seams.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/sound.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/baseform.h"
#include "world/gamesetup.h"

namespace zf::test {

namespace fs = std::filesystem;

// A picture of one colour. SDL_image recognises the content, so the file
// may carry the .png or .jpg name the game asks for.
inline void WriteImage(const fs::path& file, int w, int h, uint32_t rgb) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, rgb);
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
}

inline void WriteFrames(const fs::path& folder, const std::string& stem, int first, int count,
                        int w, int h) {
    for (int n = first; n < first + count; ++n)
        WriteImage(folder / (stem + std::to_string(n) + ".png"), w, h, 0x306090 + n * 8);
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Makes the pictures every menu screen loads, below gfx.
inline void WriteMenuPictures(const fs::path& gfx) {
    const fs::path menu = gfx / "menu";
    WriteImage(menu / "menu.jpg", 1024, 768, 0x101820);
    const char* info[] = {"intro.jpg", "single.jpg",       "multi.jpg",
                          "settings.jpg", "menu_credits.jpg", "quit.jpg"};
    for (const char* f : info) WriteImage(menu / f, 400, 300, 0x204060);
    WriteImage(menu / "credits.jpg", 1024, 768, 0x402010);
    const fs::path b = menu / "buttons";
    for (const char* f : {"keys", "ok", "cancel", "play", "credits", "quit"})
        WriteFrames(b / f, "button", 0, 6, 80, 40);
    WriteFrames(b / "settings", "button", 0, 15, 120, 120);
    WriteImage(b / "sm" / "double00.png", 300, 80, 0x333333);
    WriteFrames(b / "sm", "double0", 1, 3, 300, 80);
    WriteFrames(b / "sm", "double1", 1, 3, 300, 80);
    WriteFrames(b / "power", "anim", 0, 4, 60, 60);
    for (const char* f : {"arrowup.png", "arrowmiddle.png", "arrowdown.png"})
        WriteImage(b / "arrows" / f, 16, 16, 0x808080);
    WriteImage(b / "check" / "checkon.png", 20, 20, 0x00FF00);
    WriteImage(b / "check" / "checkoff.png", 20, 20, 0x404040);
    WriteImage(b / "iconai0.png", 24, 24, 0xC0C0C0);
    WriteImage(b / "iconai1.png", 24, 24, 0xC04040);
}

// A sound player without a device: it remembers the volumes and counts what
// the screens ask of the music.
class FakeBeeper : public TLBeeper {
public:
    int32_t Sound = 128, Music = 64;
    int Paused = 0, Stopped = 0, Played = 0;
    int32_t GetMusicVolume() override { return Music; }
    int32_t GetSoundVolume() override { return Sound; }
    void SetMusicVolume(int32_t v) override { Music = v; }
    void SetSoundVolume(int32_t v) override { Sound = v; }
    bool Initialize() override { return true; }
    bool OpenAudio(int32_t, int32_t, int32_t) override { return true; }
    TLMusic* LoadMusic(const std::string&) override { return nullptr; }
    TLSound* LoadSound(const std::string&) override { return nullptr; }
    bool PlayMusic(TLMusic*) override { ++Played; return true; }
    bool PlaySound(TLSound*, int32_t) override { return true; }
    void StopMusic() override { ++Stopped; }
    void StopSound(int32_t) override {}
    void PauseMusic() override { ++Paused; }
    void PauseSound(int32_t) override {}
    void FadeOutMusic(int32_t) override {}
    void FadeOutSound(int32_t, int32_t) override {}
    void FadeInMusic(TLMusic*, int32_t) override { ++Played; }
    void FadeInSound(TLSound*, int32_t, int32_t) override {}
    void FreeMusic(TLMusic*) override {}
    void FreeSound(TLSound*) override {}
};

// The run tree and the screen for the whole test program; each test gets a
// fresh configuration, message record and event queue.
class MenuFixture : public ::testing::Test {
public:
    static inline fs::path Root;
    static inline std::vector<std::string> Messages;
    static inline std::deque<SDL_Event> Events;
    // Called when the queue runs dry; may push more events.
    static inline std::function<void()> OnIdle;
    static inline long Polls = 0;
    static inline bool IdleArmed = false;
    static constexpr long MaxPolls = 200000;

    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        char pattern[] = "/tmp/zf_menus_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        SetGameDir(Root.string() + "/");
        ConfigDir = Root.string() + "/home/";
        fs::create_directories(ConfigDir);
        WriteMenuPictures(GfxDir);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", GfxDir + "font.ttf");
        ResX = 1024;
        ResY = 768;
        Blitter = new TLMyBlitterSDL(Screen, 1024, 768, 32, 0);
        ScreenFont = Blitter->LoadFont(GfxDir + "font.ttf", 19, TLColor{220, 220, 100, 0});
        ResetTexts();
        LoadTexts();
        StartLog();
    }

    static void TearDownTestSuite() {
        if (Blitter) {
            Blitter->FreeFont(ScreenFont);
            Blitter->FreeGraphic(Screen);
        }
        FreeCurrentBlitter();
        Blitter = nullptr;
        Screen = nullptr;
        SDL_Quit();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    void SetUp() override {
        Config = std::make_unique<TXMLConfig>();
        Messages.clear();
        Events.clear();
        OnIdle = nullptr;
        ShowMessageProc = [](uint8_t, const std::string& text, bool) { Messages.push_back(text); };
        Polls = 0;
        IdleArmed = false;
        UiPollEvent = [](SDL_Event* e) {
            // A screen that never ends would hang the test run.
            if (++Polls > MaxPolls) {
                ADD_FAILURE() << "the screen did not end";
                std::fflush(stdout);
                std::abort();
            }
            // The next step acts only after a poll found the queue empty, so
            // a loop that drains the queue never swallows the following step.
            if (Events.empty()) {
                if (!IdleArmed || !OnIdle) {
                    IdleArmed = true;
                    return 0;
                }
                IdleArmed = false;
                OnIdle();
                if (Events.empty()) return 0;
            }
            *e = Events.front();
            Events.pop_front();
            return 1;
        };
        SoundReady = false;
        SoundEnabled = false;
        Beeper = nullptr;
        Resolutions = {"1920x1200", "1600x1200", "1280x1024", "1280x960",
                       "1152x864",  "1024x768",  "800x600",   "640x480"};
        AvailableModes = {"1280x1024", "1024x768", "800x600"};
        Languages = {"rsunit.en.mo", "rsunit.de.mo", "rsunit.pt_BR.mo"};
        GameSetup = TGameSetup{};
    }

    void TearDown() override {
        ResetUiSeams();
        Beeper = nullptr;
        SoundReady = false;
        SoundEnabled = false;
        Config.reset();
    }

    // Time runs only through the screens' sleeps.
    static inline uint32_t Clock = 0;
    static void UseFakeClock() {
        Clock = 100000;
        UiGetTicks = [] { return Clock; };
        UiDelay = [](uint32_t ms) { Clock += ms; };
    }

    static void LoadConfig(const std::string& xml) { Config->LoadFromString(xml); }

    static void PushKey(SDLKey key, uint16_t unicode = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.unicode = unicode;
        Events.push_back(e);
    }

    static void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = uint16_t(x);
        e.motion.y = uint16_t(y);
        Events.push_back(e);
    }

    // A move to a screen point, a press and a release of the left button.
    static void PushClick(int x, int y) {
        PushMotion(x, y);
        SDL_Event d{};
        d.type = SDL_MOUSEBUTTONDOWN;
        d.button.type = SDL_MOUSEBUTTONDOWN;
        d.button.button = SDL_BUTTON_LEFT;
        d.button.x = uint16_t(x);
        d.button.y = uint16_t(y);
        Events.push_back(d);
        d.type = d.button.type = SDL_MOUSEBUTTONUP;
        Events.push_back(d);
    }

    // The middle of a widget.
    static void PushClickOn(const TLComponent* w) { PushClick(w->X + w->W / 2, w->Y + w->H / 2); }
};

}  // namespace zf::test
