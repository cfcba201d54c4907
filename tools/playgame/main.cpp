// zf_playgame: starts a local game from a level file, as the menu would.
//
//   zf_playgame [--level FILE|N] [--people N] [--computers N] [--frags N]
//               [--gl] [--fullscreen] [--size WxH] [--sound] [--seed N]
//               [--game-dir DIR] [--config-dir DIR] [--steps N [--trace FILE]]
//
// With --steps it plays no game in the window but runs that many world steps
// as fast as it can and ends; --trace writes one line per step and player:
// STEP PLAYER X Y ONFIELD WALKING.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/sound.h"
#include "shell/random.h"
#include "tools/playgame/playrig.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace {

constexpr const char* kUsage =
    "usage: zf_playgame [--level FILE|N] [--people N] [--computers N] [--frags N]\n"
    "                   [--gl] [--fullscreen] [--size WxH] [--sound] [--seed N]\n"
    "                   [--game-dir DIR] [--config-dir DIR] [--steps N [--trace FILE]]\n"
    "       zf_playgame --help\n"
    "  --steps N     run N world steps as fast as possible instead of a game, then end\n"
    "  --trace FILE  with --steps: one line per step and player into FILE:\n"
    "                STEP PLAYER X Y ONFIELD WALKING (X and Y the player's position)\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Succeeds only when strtol consumes s to its end and the value lies in lo to hi, so "12x" fails
// on the leftover x. out is written on success alone, which leaves the default in place otherwise.
bool ToInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Runs the world for a number of steps, each player's place after each step
// into the trace when there is one; 0, or 1 when the trace could not be
// written or the game did not start.
int RunSteps(const std::string& level, uint32_t steps, const std::string& tracePath) {
    using namespace zf;
    std::FILE* trace = nullptr;
    if (!tracePath.empty() && !(trace = std::fopen(tracePath.c_str(), "w"))) {
        std::fprintf(stderr, "zf_playgame: cannot write %s: %s\n", tracePath.c_str(), std::strerror(errno));
        return 1;
    }
    uint32_t step = 0;
    const auto write = [&](const TMainWindow& game) {
        ++step;
        if (!trace) return;
        for (size_t i = 0; i < game.Players.size(); ++i) {
            const TPlayer* p = game.Players[i];
            std::fprintf(trace, "%u %zu %ld %ld %d %d\n", step, i, std::lrint(p->Position.X),
                         std::lrint(p->Position.Y), p->OnField() ? 1 : 0, p->Walking ? 1 : 0);
        }
    };
    std::string message;
    const bool started = playrig::RunSteps(level, GameSetup, steps, write, message);
    bool written = true;
    if (trace) written = !std::ferror(trace) && std::fclose(trace) == 0;
    if (!started) std::fprintf(stderr, "zf_playgame: %s\n", message.c_str());
    if (!written) std::fprintf(stderr, "zf_playgame: cannot write %s\n", tracePath.c_str());
    return started && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zf;
    playrig::TRigOptions o;
    o.GameDir = ZF_GAME_DIR;
    const char* tmp = std::getenv("TMPDIR");
    o.ConfigDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorbinfray-playgame";
    o.MessageBox = true;
    std::string level = "1";
    int people = 2, computers = 3, frags = 10, seed = -1, steps = -1;
    std::string tracePath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        int w = 0, h = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--gl") {
            o.OpenGL = true;
        } else if (a == "--fullscreen") {
            o.FullScreen = true;
        } else if (a == "--sound") {
            o.Sound = true;
        } else if (!v) {
            return Usage();
        } else if (a == "--level") {
            level = argv[++i];
        } else if (a == "--people" && ToInt(v, 0, 3, people)) {
            ++i;
        } else if (a == "--computers" && ToInt(v, 0, 5, computers)) {
            ++i;
        } else if (a == "--frags" && ToInt(v, 1, 65535, frags)) {
            ++i;
        } else if (a == "--seed" && ToInt(v, 0, 0x7fffffff, seed)) {
            ++i;
        } else if (a == "--size" && std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 &&
                   w <= 4096 && h <= 4096) {
            o.Width = static_cast<uint16_t>(w);
            o.Height = static_cast<uint16_t>(h);
            ++i;
        } else if (a == "--steps" && ToInt(v, 0, 0x7fffffff, steps)) {
            ++i;
        } else if (a == "--trace") {
            tracePath = argv[++i];
        } else if (a == "--game-dir") {
            o.GameDir = argv[++i];
        } else if (a == "--config-dir") {
            o.ConfigDir = argv[++i];
        } else {
            return Usage();
        }
    }
    if (people + computers < 1 || people + computers > 5) {
        std::fprintf(stderr, "zf_playgame: 1 to 5 players in all\n");
        return 2;
    }
    if (!tracePath.empty() && steps < 0) return Usage();
    // Steps run unattended: a message goes to standard error, not into a box
    // that waits for a person.
    if (steps >= 0) o.MessageBox = false;
    ::mkdir(o.ConfigDir.c_str(), 0700);
    if (!playrig::StartRig(o)) return 1;
    if (level.find('/') == std::string::npos && level.find(".xml") == std::string::npos)
        level = GameDir + "level" + level + ".xml";
    if (seed >= 0) RandSeed(static_cast<uint32_t>(seed));

    GameSetup = playrig::MakeSetup(people, computers, static_cast<uint16_t>(frags));
    if (steps >= 0) {
        const int status = RunSteps(level, static_cast<uint32_t>(steps), tracePath);
        playrig::StopRig();
        return status;
    }
    // As the menu loop does: the game is GameWindow while it runs, so that
    // closing the window frees it on the way out.
    GameWindow = new TMainWindow();
    if (GameWindow->StartGame(level, GameSetup)) {
        PlayRandomMusic();
        Blitter->ShowCursor(false);
        GameWindow->GameLoop();
    }
    const std::string message = GameWindow->EndMessage;
    FreeAndNil(GameWindow);
    if (!message.empty()) {
        std::fprintf(stderr, "zf_playgame: %s\n", message.c_str());
        ShowMessage(2, message, true);
    }
    playrig::StopRig();
    return 0;
}
