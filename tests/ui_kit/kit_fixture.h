#pragma once
// The widget kit on SDL's dummy driver: the 2-D game blitter, a real font,
// small frame pictures written for each suite, a clock and an event queue fed
// through the kit's seams, and a sound player that records what plays.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "ui/baseform.h"

namespace zf::kittest {

namespace fs = std::filesystem;

// A picture of one colour; SDL_image goes by the content, so the file may
// carry the .png name the widgets ask for.
inline void WriteImage(const fs::path& file, int w, int h, uint32_t rgb) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, rgb);
    // a frame so that the pictures read on a screenshot
    SDL_Rect inner{2, 2, static_cast<Uint16>(w > 4 ? w - 4 : 0), static_cast<Uint16>(h > 4 ? h - 4 : 0)};
    SDL_FillRect(s, &inner, (rgb >> 1) & 0x7F7F7F);
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
}

inline void WriteFrames(const fs::path& folder, const std::string& stem, int first, int count,
                        int w, int h, uint32_t rgb = 0x3080C0) {
    for (int n = first; n < first + count; ++n)
        WriteImage(folder / (stem + std::to_string(n) + ".png"), w, h, rgb + uint32_t(n) * 0x080808);
}

// Records the sound indices the widgets play.
class RecordingBeeper : public TLBeeper {
public:
    std::vector<int> Played;
    int32_t GetMusicVolume() override { return 64; }
    int32_t GetSoundVolume() override { return 128; }
    void SetMusicVolume(int32_t) override {}
    void SetSoundVolume(int32_t) override {}
    bool Initialize() override { return true; }
    bool OpenAudio(int32_t, int32_t, int32_t) override { return true; }
    TLMusic* LoadMusic(const std::string&) override { return nullptr; }
    TLSound* LoadSound(const std::string&) override { return nullptr; }
    bool PlayMusic(TLMusic*) override { return true; }
    bool PlaySound(TLSound* s, int32_t) override {
        Played.push_back(std::stoi(s->FileName));
        return true;
    }
    void StopMusic() override {}
    void StopSound(int32_t) override {}
    void PauseMusic() override {}
    void PauseSound(int32_t) override {}
    void FadeOutMusic(int32_t) override {}
    void FadeOutSound(int32_t, int32_t) override {}
    void FadeInMusic(TLMusic*, int32_t) override {}
    void FadeInSound(TLSound*, int32_t, int32_t) override {}
    void FreeMusic(TLMusic*) override {}
    void FreeSound(TLSound*) override {}
};

inline SDL_Event KeyDown(SDLKey sym, uint16_t unicode = 0, unsigned mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

inline SDL_Event Mouse(uint8_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
    } else {
        e.button.type = type;
        e.button.button = button;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    return e;
}

inline SDL_Event QuitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

class KitFixture : public ::testing::Test {
public:
    static inline fs::path Root;
    static inline std::string Gfx;  // Root/gfx/, where the frame folders lie
    static inline RecordingBeeper* Sounds = nullptr;
    static inline std::deque<SDL_Event> Events;
    static inline std::function<void()> OnIdle;  // when the queue runs dry
    static inline uint32_t Now = 1000;

    // Once for the test program (KitEnvironment): the run tree, the screen,
    // the font and the recording sound player.
    static void SetUpKit() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        char pattern[] = "/tmp/zf_uikit_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        // a death test's child ends through exit(): its run tree goes then
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root, ec);
        });
        SetGameDir(Root.string() + "/");
        ConfigDir = Root.string() + "/user/";
        fs::create_directories(ConfigDir);
        EndOfRunProc = nullptr;
        Gfx = Root.string() + "/gfx/";
        WriteFixtureFrames();
        ResX = 1024;
        ResY = 768;
        Blitter = new TLMyBlitterSDL(Screen, 1024, 768, 32, 0);
        ScreenFont = Blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20,
                                       TLColor{230, 230, 230, 0});
        ASSERT_NE(ScreenFont, nullptr);
        Sounds = new RecordingBeeper;
        Beeper = Sounds;
        SoundList = new TLSoundList;
        for (int i = 0; i < 11; ++i) SoundList->Add(new TLSound(nullptr, std::to_string(i)));
    }

    static void TearDownKit() {
        Blitter->FreeFont(ScreenFont);
        Blitter->FreeGraphic(Screen);
        Screen = nullptr;
        Blitter = nullptr;
        FreeCurrentBlitter();
        delete SoundList;
        SoundList = nullptr;
        Beeper = nullptr;
        delete Sounds;
        Sounds = nullptr;
        std::error_code ec;
        fs::remove_all(Root, ec);
        SDL_Quit();
    }

    // Folders under Gfx: "btn8" 8 button frames, "btn3" 3, "gap" 0..2 and 4,
    // "sm" a double button with 3 frames per half, "smshort" with a short right
    // half, "set" 15 settings frames, "set5" 5, "set1" 1,
    // "anim" 4 files, "anim1" 1 file,
    // "arrows", "check", "keys" the OK button, "toggle0/1.png".
    static void WriteFixtureFrames() {
        const fs::path g = Gfx;
        WriteFrames(g / "btn8", "button", 0, 8, 80, 40);
        WriteFrames(g / "btn3", "button", 0, 3, 80, 40);
        WriteFrames(g / "gap", "button", 0, 3, 80, 40);
        WriteFrames(g / "gap", "button", 4, 1, 80, 40);
        WriteImage(g / "sm" / "double00.png", 200, 60, 0x404040);
        WriteFrames(g / "sm", "double0", 1, 3, 200, 60, 0x2060A0);
        WriteFrames(g / "sm", "double1", 1, 3, 200, 60, 0xA06020);
        WriteImage(g / "smshort" / "double00.png", 200, 60, 0x404040);
        WriteFrames(g / "smshort", "double0", 1, 3, 200, 60);
        WriteFrames(g / "smshort", "double1", 1, 1, 200, 60);
        WriteFrames(g / "set", "button", 0, 15, 100, 100, 0x206040);
        WriteFrames(g / "set5", "button", 0, 5, 100, 100);
        WriteFrames(g / "set1", "button", 0, 1, 100, 100);
        WriteFrames(g / "anim", "anim", 0, 4, 50, 50);
        WriteFrames(g / "anim1", "anim", 0, 1, 50, 50);
        WriteImage(g / "arrows" / "arrowup.png", 16, 16, 0x909090);
        WriteImage(g / "arrows" / "arrowmiddle.png", 16, 16, 0xC0C040);
        WriteImage(g / "arrows" / "arrowdown.png", 16, 16, 0x909090);
        WriteImage(g / "check" / "checkon.png", 30, 30, 0x30C030);
        WriteImage(g / "check" / "checkoff.png", 30, 30, 0x505050);
        WriteFrames(g / "menu" / "buttons" / "keys", "button", 0, 3, 90, 36, 0xC0A030);
        WriteImage(g / "toggle0.png", 24, 24, 0xC0C0C0);
        WriteImage(g / "toggle1.png", 24, 24, 0xC04040);
        WriteImage(g / "splash.png", 1024, 768, 0x203040);
    }

    void SetUp() override {
        Events.clear();
        OnIdle = nullptr;
        Now = 1000;
        Sounds->Played.clear();
        SoundEnabled = true;
        ResX = 1024;
        ResY = 768;
        UiPollEvent = [](SDL_Event* e) {
            if (Events.empty() && OnIdle) OnIdle();
            if (Events.empty()) return 0;
            *e = Events.front();
            Events.pop_front();
            return 1;
        };
        UiGetTicks = [] { return Now; };
        UiDelay = [](uint32_t ms) { Now += ms; };
        StartLog();
    }

    void TearDown() override { ResetUiSeams(); }

    static std::vector<std::string> LogLines() {
        std::ifstream in(LogFile);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    static SDL_Surface* ScreenSurface() { return static_cast<SDL_Surface*>(Screen->Data); }

    // The screen pixel at (x, y) as 0xRRGGBB.
    static uint32_t PixelAt(int x, int y) {
        SDL_Surface* s = ScreenSurface();
        SDL_LockSurface(s);
        const uint32_t raw = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_UnlockSurface(s);
        uint8_t r, g, b;
        SDL_GetRGB(raw, s->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }

    static void ClearScreen() { Blitter->FillRect(Screen, nullptr, 0); }

    // True when two rendered texts are the same picture, pixel for pixel.
    static bool SamePicture(TLGraphic* a, TLGraphic* b) {
        if (!a || !b) return a == b;
        auto* sa = static_cast<SDL_Surface*>(a->Data);
        auto* sb = static_cast<SDL_Surface*>(b->Data);
        if (sa->w != sb->w || sa->h != sb->h) return false;
        bool same = true;
        SDL_LockSurface(sa);
        SDL_LockSurface(sb);
        for (int y = 0; y < sa->h && same; ++y)
            for (int x = 0; x < sa->w && same; ++x) {
                uint8_t ra, ga, ba, aa, rb, gb, bb, ab;
                SDL_GetRGBA(static_cast<uint32_t*>(sa->pixels)[y * sa->pitch / 4 + x], sa->format, &ra, &ga, &ba, &aa);
                SDL_GetRGBA(static_cast<uint32_t*>(sb->pixels)[y * sb->pitch / 4 + x], sb->format, &rb, &gb, &bb, &ab);
                // where nothing is drawn, the colour does not matter
                same = aa == ab && (aa == 0 || (ra == rb && ga == gb && ba == bb));
            }
        SDL_UnlockSurface(sb);
        SDL_UnlockSurface(sa);
        return same;
    }
    // True when the picture is Text as ScreenFont renders it in Color.
    static bool DrawnAs(TLGraphic* drawn, const std::string& text, TLColor color) {
        TLGraphic* expected = RenderUiText(text, color);
        const bool same = SamePicture(drawn, expected);
        FreeUiGraphic(expected);
        return same;
    }
};

class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KitFixture::SetUpKit(); }
    void TearDown() override { KitFixture::TearDownKit(); }
};

}  // namespace zf::kittest
