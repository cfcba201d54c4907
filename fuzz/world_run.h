#pragma once
// A real world for the fuzz targets of the level file and the weapon table: the
// program's own start-up (shell, 2-D back end on SDL's dummy drivers, sounds,
// every sprite) once per process, then short games of computer players on a
// clock of our own.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/osfiles.h"
#include "world/aiplayer.h"
#include "shell/random.h"
#include "tools/playgame/playrig.h"
#include "world/clock.h"
#include "world/mainwindow.h"

namespace zf::fuzz {

// Starts the program's shell and media on the fuzz build's run tree; returns
// the configuration folder (for the targets' own files).
inline std::string StartWorld() {
    const std::string dir = SetUpHeadless();
    ForceDirectories(dir);
    playrig::TRigOptions o;
    o.GameDir = ZF_GAME_DIR;
    o.ConfigDir = dir;
    o.Width = 320;
    o.Height = 240;
    if (!playrig::StartRig(o)) Fail("the game's start-up failed");
    // The end of the run as the program's own (the settings are written),
    // before the folder goes.
    std::atexit([] { playrig::StopRig(); });
    return dir;
}

// A game of five computer players on LevelFile for Steps world steps, the
// same for the same input. False (with the game's message in Message) when
// the game did not start.
inline bool PlayBriefly(const std::string& levelFile, int steps, std::string& message) {
    uint32_t clock = 100000;
    SetGameTickSource([&clock] { return clock; });
    RandSeed(4242);
    GameSetup = playrig::MakeSetup(0, 5, 5);
    auto* game = new TMainWindow();
    const bool started = game->StartGame(levelFile, GameSetup);
    if (started) {
        game->PlaceObjects();
        game->LinkTeleports();
        for (int i = 0; i < steps && !game->EndGame; ++i) {
            clock += kStepMs;
            game->UpdateWorld();
            game->AiList->ThinkAll();
            game->DrawFrame();
        }
    }
    message = game->EndMessage;
    delete game;
    SetGameTickSource({});
    return started;
}

}  // namespace zf::fuzz
