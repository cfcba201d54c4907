#include "app/program.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <exception>
#include <string>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/loader.h"
#include "media/sound.h"
#include "net/netconnection.h"
#include "net/serverbrowser.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/texts.h"
#include "ui/mainmenu.h"
#include "ui/messagebox.h"
#include "world/gamesetup.h"
#include "world/mainwindow.h"

namespace zf {

TMainWindow* GameWindow = nullptr;
TLMainForm* MainForm = nullptr;

namespace {

bool shutDown = false;
bool endOfRunDone = false;

const char* BoolText(bool b) { return b ? "True" : "False"; }

std::string MenuImage(const char* name) { return GfxDir + "menu/" + name; }

// Some audio back ends fail without a word; the user still learns why.
std::string SoundErrorText(const std::string& reason) {
    return "Error initializing sound: " + (reason.empty() ? std::string("no audio device could be opened") : reason);
}

}  // namespace

void StartVideo() {
    SDL_WM_SetCaption(WindowCaption, nullptr);
    // The icon goes in before the video mode is set; without the file the
    // window keeps the system's icon.
    if (SDL_Surface* icon = IMG_Load((GfxDir + "windowicon.png").c_str())) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }

    char driver[256] = {0};
    if (!SDL_VideoDriverName(driver, sizeof driver)) driver[0] = '\0';
    Log(llStatus, std::string("Video driver: ") + driver);

    const bool useOpenGL = Config->GetValue("Options/Video/OpenGL", true);
    Log(llStatus, std::string("Use OpenGL: ") + BoolText(useOpenGL));
    const uint32_t flags =
        Config->GetValue("Options/Video/FullScreen", true) ? FullScreenFlags : WindowFlags;

    SDL_Rect** modes = SDL_ListModes(nullptr, flags);
    if (modes == nullptr) {
        Log(llWarning, "Unable to list modes for current flags");
    } else if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
        Log(llStatus, "All modes possible");
        AvailableModes.insert(AvailableModes.end(), Resolutions.begin(), Resolutions.end());
    } else {
        for (SDL_Rect** m = modes; *m; ++m) {
            const std::string text = std::to_string((*m)->w) + "x" + std::to_string((*m)->h);
            for (const std::string& r : Resolutions) {
                if (r == text) {
                    Log(llStatus, "Available mode: " + text);
                    AvailableModes.push_back(text);
                    break;
                }
            }
        }
    }

    // OpenGL when asked for, falling back to the 2-D back end (which switches
    // the option off for the next start).
    StartGameBlitter(useOpenGL, flags);

    TLColor fontColor;
    fontColor.R = 220;
    fontColor.G = 220;
    fontColor.B = 100;
    ScreenFont = Blitter->LoadFont(GfxDir + "font.ttf", static_cast<uint16_t>(Screen->Height / 40), fontColor);
}

void StartAudio() {
    SoundList = new TLSoundList();
    MusicList = new TLMusicList();
    SoundReady = true;
    SDL_ClearError();  // so that a failure below reports its own reason
    try {
        const TAudioSpec spec = ReadAudioSpec();
        Beeper = new TLBeeperSDL(spec.Frequency, spec.Channels, spec.ChunkSize);
        SoundEnabled = Config->GetValue("Options/Audio/Enabled", true);
        if (!Beeper->Initialize()) {
            if (SoundEnabled) {
                SoundEnabled = false;
                ShowMessage(llWarning, SoundErrorText(SDL_GetError()), true);
            }
            SoundReady = false;
        } else {
            Beeper->SetSoundVolume(Config->GetValue("Options/Audio/SoundVolume", int32_t(128)));
            Beeper->SetMusicVolume(Config->GetValue("Options/Audio/MusicVolume", int32_t(64)));
        }
    } catch (const std::exception& e) {
        SoundEnabled = false;
        SoundReady = false;
        // a player whose constructor failed does not exist; one that failed
        // later is given up
        delete Beeper;
        Beeper = nullptr;
        ShowMessage(llWarning, SoundErrorText(e.what()), true);
    }
}

void PlayGame(const std::string& levelFile, const TGameSetup& setup) {
    GameWindow = new TMainWindow();
    if (GameWindow->StartGame(levelFile, setup)) {
        PlayRandomMusic();
        Blitter->ShowCursor(false);
        GameWindow->GameLoop();
        if (!GameWindow->EndMessage.empty()) ShowMessage(llError, GameWindow->EndMessage, true);
    } else {
        // The lobby handed this game its connection; a game that never runs
        // lets it go now, before the message box holds the program, so that
        // the peers see this side leave instead of waiting on it.
        NetAbandon(setup.NetMode);
        ShowMessage(llError, GameWindow->EndMessage, true);
    }
    FreeAndNil(GameWindow);
}

void MenuLoop() {
    MainForm = new TLMainForm();
    int32_t choice;
    do {
        PlayMenuMusic();
        choice = MainForm->Run();
        // every sprite is in memory before a game can start
        if (Loader) Loader->LoadAll();
        if (choice == 1) PlayGame(MainForm->GetResult(), GameSetup);
    } while (choice != 5);
    if (SoundEnabled && Beeper) Beeper->FadeOutMusic(QuitFadeTime);
    FreeAndNil(MainForm);
}

void Shutdown(bool doHalt) {
    if (!shutDown) {
        shutDown = true;
        // From here on there is no window to show a fatal error in.
        FatalBoxProc = nullptr;
        // The game and the menu may still be running below this call; they
        // are freed here and control never returns into them.
        delete GameWindow;
        GameWindow = nullptr;
        delete MainForm;
        MainForm = nullptr;
        FreeResources();
        if (Blitter) {
            Blitter->FreeFont(ScreenFont);
            Blitter->FreeGraphic(Screen);
        }
        Screen = nullptr;
        SDL_Quit();
    }
    if (doHalt) Halt(0);
}

void EndOfRun() {
    if (endOfRunDone) return;
    endOfRunDone = true;
    FatalBoxProc = nullptr;
    StopNetwork();
    // The user's options are written next: nothing after this may lose them.
    FinishShell();
    FreeLanguages();
    // A fatal error leaves SDL running; give the display back before leaving.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) != 0) SDL_Quit();
    FreeCurrentBlitter();
}

bool Main() {
    GameWindow = nullptr;
    MainForm = nullptr;
    QuitProc = Shutdown;

    Log(llStatus, "Game Directory: " + GameDir);
    Log(llStatus, "Config Directory: " + ConfigDir);

    if (SDL_Init(SdlStartFlags) < 0) {
        Log(llError, SDL_GetError());
        std::fprintf(stderr, "zorbinfray: %s\n", SDL_GetError());
        return false;
    }

    StartVideo();
    // The real message box needs the screen and its font; from now on
    // messages and fatal errors show in it.
    InstallMessageBox();
    StartAudio();

    Blitter->ShowCursor(false);
    LoadSounds();  // also creates the sprite loader

    ShowSplash(SplashTime, MenuImage("velmora.jpg"), true);
    ShowSplash(SplashTime, MenuImage("title.jpg"), true);

    MenuLoop();

    Blitter->ShowCursor(true);
    ShowSplash(SplashTime, MenuImage("www.jpg"), false);

    Shutdown(false);
    return true;
}

int RunProgram() {
    EndOfRunProc = EndOfRun;
    try {
        InitShell();
    } catch (const std::exception& e) {
        // nothing of the game exists yet: no window to show this in
        Log(llError, e.what());
        std::fprintf(stderr, "zorbinfray: %s\n", e.what());
        Halt(1);
    }
    SoundEnabled = Config->GetValue("Options/Audio/Enabled", true);
    // the network connection object, and network games that can use it
    StartNetwork();
    // the main menu's network button opens the server browser
    InstallServerBrowser();
    bool ok = false;
    try {
        ok = Main();
    } catch (const std::exception& e) {
        // nothing below may end the program by an escaping error: it is fatal,
        // shown in the message box while the window exists
        FatalError(e.what());
    }
    Halt(ok ? 0 : 1);
}

}  // namespace zf
