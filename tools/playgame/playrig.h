#pragma once
// Starts the shell and the media the way the program's own start-up does, so
// that a local game can run outside the menus: the play tool, the headless
// full games and the benchmarks use it. One start per process.
#include <SDL/SDL.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "media/blitter.h"
#include "media/loader.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "ui/messagebox.h"
#include "ui/settingsform.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/gamesetup.h"
#include "world/mainwindow.h"

namespace zf::playrig {

struct TRigOptions {
    std::string GameDir;    // the run tree (executable folder)
    std::string ConfigDir;  // the per-user folder to use
    bool OpenGL = false;
    bool FullScreen = false;
    uint16_t Width = 1024;
    uint16_t Height = 768;
    bool Sound = false;
    bool MessageBox = false;  // show messages in the game's own box (needs a person to close it)
};

// Shell, video, audio, sounds and every sprite. False when SDL did not start.
inline bool StartRig(const TRigOptions& o) {
    InitShell(o.GameDir, o.ConfigDir);
    Config->SetValue("Options/Video/OpenGL", o.OpenGL);
    Config->SetValue("Options/Video/FullScreen", o.FullScreen);
    Config->SetValue("Options/Video/ResX", static_cast<int32_t>(o.Width));
    Config->SetValue("Options/Video/ResY", static_cast<int32_t>(o.Height));
    Config->SetValue("Options/Audio/Enabled", o.Sound);
    ReadScreenSize();
    SoundEnabled = o.Sound;
    QuitProc = Shutdown;
    if (SDL_Init(SdlStartFlags) < 0) {
        Log(llError, SDL_GetError());
        return false;
    }
    StartVideo();
    if (o.MessageBox) InstallMessageBox();
    StartAudio();
    Blitter->ShowCursor(false);
    LoadSounds();  // also creates the sprite loader
    if (Loader) Loader->LoadAll();
    return true;
}

inline void StopRig() {
    Shutdown(false);
    EndOfRun();
}

// StartRig on a configuration folder of its own: dir, a template for mkdtemp
// ending in XXXXXX, becomes the fresh folder's name. StopTempRig removes it.
inline bool StartTempRig(std::string& dir, TRigOptions o) {
    if (!mkdtemp(dir.data())) return false;
    o.ConfigDir = dir;
    return StartRig(o);
}

inline void StopTempRig(const std::string& dir) {
    StopRig();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A set-up of `people` persons (keys from the settings, players 1 to 3) and
// `computers` computer players, in that order.
inline TGameSetup MakeSetup(int people, int computers, uint16_t fragLimit) {
    TGameSetup setup;
    setup.NetMode = nmLocal;
    setup.FragLimit = fragLimit;
    setup.PlayerCount = static_cast<uint8_t>(people + computers);
    const std::array<TPlayerKeys, 3> keys = ReadBindings(*Config);
    for (int i = 0; i < people + computers && i < TGameSetup::MaxPlayers; ++i) {
        TPlayerSetup& e = setup.Players[static_cast<size_t>(i)];
        e.Color = static_cast<uint8_t>(i);
        e.Kind = i < people ? pkLocal : pkAI;
        e.Keys = keys[static_cast<size_t>(i < 3 ? i : 0)];
        e.Name = (i < people ? "Player " : "Bot ") + std::to_string(i + 1);
    }
    return setup;
}

// Starts a local game of setup on level and runs its world for a number of
// steps as the game loop does (the world step, then the computer players
// think), on a clock of its own that each step moves on by one step's time:
// as fast as the machine allows, without drawing, events or a frag limit that
// ends it. watch sees the game after every step. False, with the game's end
// message, when the game did not start.
inline bool RunSteps(const std::string& level, const TGameSetup& setup, uint32_t steps,
                     const std::function<void(const TMainWindow&)>& watch, std::string& message) {
    uint32_t clock = 5000;
    SetGameTickSource([&] { return clock; });
    auto game = std::make_unique<TMainWindow>();
    const bool started = game->StartGame(level, setup);
    if (started) {
        game->PlaceObjects();
        game->LinkTeleports();
        for (uint32_t i = 0; i < steps; ++i) {
            clock += kStepMs;
            game->UpdateWorld();
            game->AiList->ThinkAll();
            if (watch) watch(*game);
        }
    } else {
        message = game->EndMessage;
    }
    game.reset();
    SetGameTickSource({});
    return started;
}

// The level files of the run tree, level1.xml to level25.xml, those that exist.
inline std::vector<std::string> ShippedLevels() {
    std::vector<std::string> levels;
    for (int i = 1; i <= 25; ++i) {
        std::string f = GameDir + "level" + std::to_string(i) + ".xml";
        if (SDL_RWops* rw = SDL_RWFromFile(f.c_str(), "rb")) {
            SDL_RWclose(rw);
            levels.push_back(f);
        }
    }
    return levels;
}

}  // namespace zf::playrig
