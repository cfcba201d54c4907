// The game loop on a real level: step timing after a stall, and the keys the
// loop itself answers (F1 for the scores, Escape to end).
#include <gtest/gtest.h>

#include <vector>

#include "shell/random.h"
#include "tools/playgame/playrig.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/scoreboard.h"

namespace zf {
namespace {

void PushKey(SDLKey key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

TEST(GameLoop, StepsKeepTheirPaceAndAStallIsNotMadeUp) {
    uint32_t clock = 1000;
    std::vector<uint32_t> stepTimes;
    bool stalled = false, escaped = false, closed = false;
    bool scoresWhileHeld = false, scoresAfterRelease = true;
    TMainWindow* game = nullptr;
    SetGameTickSource([&] { return clock; });
    SetWorldDelay([&](uint32_t ms) {
        clock += ms;
        if (!game) return;
        if (stepTimes.empty() || game->FrameCounter != stepTimes.size()) {
            if (game->FrameCounter > stepTimes.size()) stepTimes.push_back(clock);
            const size_t n = stepTimes.size();
            if (n == 10 && !stalled) {
                stalled = true;
                clock += 200;  // the machine hangs for 200 ms
            }
            if (n == 14) PushKey(SDLK_F1, true);
            if (n == 15) {
                scoresWhileHeld = game->ScoreBoard->Visible;
                PushKey(SDLK_F1, false);
            }
            if (n == 16) scoresAfterRelease = game->ScoreBoard->Visible;
            if (n == 20 && !escaped) {
                escaped = true;
                PushKey(SDLK_ESCAPE, true);
            }
        }
        if (game->EndGame && game->ScoreBoard->Visible && !closed) {
            closed = true;
            PushKey(SDLK_RETURN, true);
        }
    });
    RandSeed(1);
    GameSetup = playrig::MakeSetup(2, 0, 10);  // two people who never press a key
    game = new TMainWindow();
    ASSERT_TRUE(game->StartGame(GameDir + "level1.xml", GameSetup)) << game->EndMessage;
    game->GameLoop();
    delete game;
    game = nullptr;
    SetWorldDelay({});
    SetGameTickSource({});

    ASSERT_GE(stepTimes.size(), 20u);
    int late = 0;
    for (size_t i = 1; i < stepTimes.size(); ++i) {
        const uint32_t gap = stepTimes[i] - stepTimes[i - 1];
        if (i == 10) {
            EXPECT_GE(gap, 200u);  // the stalled step
            EXPECT_LE(gap, 200u + kStepMs);
            ++late;
        } else {
            // One step per 55 ms, give or take the loop's own millisecond waits;
            // no burst of steps makes up for the stall.
            EXPECT_GE(gap, kStepMs - 3) << i;
            EXPECT_LE(gap, kStepMs + 3) << i;
        }
    }
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(scoresWhileHeld);
    EXPECT_FALSE(scoresAfterRelease);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace zf
