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

// Only queues the event; the game reacts when it next reads the SDL queue.
void PushKey(SDLKey key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// GameLoop does not return until the game is over, so the whole script runs inside the delay hook.
// The hook counts steps through the size of stepTimes and acts at fixed counts: a stall at 10, F1
// down at 14 and up at 15, Escape at 20, then Return to close the final scores.
TEST(GameLoop, StepsKeepTheirPaceAndAStallIsNotMadeUp) {
    uint32_t clock = 1000;
    std::vector<uint32_t> stepTimes;
    bool stalled = false, escaped = false, closed = false;
    // scoresAfterRelease starts out true, so the test fails if step 16 is never reached.
    bool scoresWhileHeld = false, scoresAfterRelease = true;
    TMainWindow* game = nullptr;
    SetGameTickSource([&] { return clock; });
    SetWorldDelay([&](uint32_t ms) {
        clock += ms;
        // The pointer is still null while TMainWindow is being constructed; a delay then only
        // moves the clock.
        if (!game) return;
        // The loop may wait many times within one step. Once the size has caught up with
        // FrameCounter the block is skipped until the next step, so each count is handled once and
        // F1 is not queued again.
        if (stepTimes.empty() || game->FrameCounter != stepTimes.size()) {
            if (game->FrameCounter > stepTimes.size()) stepTimes.push_back(clock);
            const size_t n = stepTimes.size();
            if (n == 10 && !stalled) {
                stalled = true;
                // Added after the tenth time was recorded, so the stall falls into the gap between
                // stepTimes[9] and stepTimes[10].
                clock += 200;  // the machine hangs for 200 ms
            }
            if (n == 14) PushKey(SDLK_F1, true);
            if (n == 15) {
                // Looks one step after the key was queued, which gives the loop time to read it;
                // the release is checked one step later in the same way.
                scoresWhileHeld = game->ScoreBoard->Visible;
                PushKey(SDLK_F1, false);
            }
            if (n == 16) scoresAfterRelease = game->ScoreBoard->Visible;
            if (n == 20 && !escaped) {
                escaped = true;
                PushKey(SDLK_ESCAPE, true);
            }
        }
        // Visible alone is not enough, since F1 shows the same board during play.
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
    // The hooks capture locals of this test, so they are cleared once the game is gone and before
    // the locals are.
    delete game;
    game = nullptr;
    SetWorldDelay({});
    SetGameTickSource({});

    ASSERT_GE(stepTimes.size(), 20u);
    int late = 0;
    for (size_t i = 1; i < stepTimes.size(); ++i) {
        const uint32_t gap = stepTimes[i] - stepTimes[i - 1];
        // With a step of 55 ms this gap may be 200 to 255 ms, and the others 52 to 58 ms.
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

namespace zf {
namespace {

// Records what the running game asks of its connection.
class RecordingNetwork : public IGameNetwork {
public:
    // Keeps a reference only: the log belongs to the test and has to outlive the connection.
    explicit RecordingNetwork(std::vector<std::string>& log) : log_(log) {}
    void SetNetEvents() override { log_.push_back("set"); }
    void ClearNetEvents() override { log_.push_back("clear"); }
    void PrepareBuffers() override { log_.push_back("prepare"); }
    void Poll(uint32_t timeoutMs) override {
        ++polls;
        // Waiting on the connection goes through the world's delay, so it moves the test's clock
        // and runs its hook as well.
        WorldDelay(timeoutMs);
    }
    void PingTick(uint32_t now) override { pings.push_back(now); }
    void SyncClients() override { ++syncs; }
    // Takes over the command and frees it on return. The host test expects no "input" entry, so a
    // single call here would fail it.
    void SendInput(std::unique_ptr<TPlayerCommand>) override { log_.push_back("input"); }
    void BroadcastHostClosed(uint8_t) override { log_.push_back("host closed"); }
    void Broadcast(const std::string&) override {}
    void BroadcastPopup(TPopup*, bool added) override { ++(added ? popupsAdded : popupsRemoved); }
    void BroadcastEffect(TEffect*) override {}
    void BroadcastBeam(int32_t, uint8_t, const SDL_Rect&, int16_t, int16_t) override {}
    void AddBulletCreated(TBullet*) override { ++bulletsAnnounced; }
    void FlushBulletBatch() override {}
    void BroadcastBulletRemoved(TBullet*) override {}
    void Shutdown(TNetMode mode) override { log_.push_back(mode == nmServer ? "shutdown host" : "shutdown"); }

    // Static, so the counts can still be read after the connection object is destroyed. Nothing
    // resets them, so a second test using this class would add to the same numbers.
    static inline int polls = 0, syncs = 0, popupsAdded = 0, popupsRemoved = 0, bulletsAnnounced = 0;
    static inline std::vector<uint32_t> pings;

private:
    std::vector<std::string>& log_;
};

TEST(GameLoop, AHostGameDrivesItsConnectionThroughTheReplicationCalls) {
    std::vector<std::string> log;
    // Has to be in place before the game starts, so that the game gets the recorder as its
    // connection.
    MakeGameNetwork = [&](TMainWindow&) { return std::make_unique<RecordingNetwork>(log); };
    uint32_t clock = 50000;
    bool escaped = false, closed = false;
    TMainWindow* game = nullptr;
    SetGameTickSource([&] { return clock; });
    SetWorldDelay([&](uint32_t ms) {
        clock += ms;
        if (!game) return;
        // 200 steps of 55 ms are about 11 seconds of game time, enough for several pings a second
        // apart.
        if (game->FrameCounter >= 200 && !escaped) {
            escaped = true;
            PushKey(SDLK_ESCAPE, true);
        }
        if (game->EndGame && game->ScoreBoard->Visible && !closed) {
            closed = true;
            PushKey(SDLK_RETURN, true);
        }
    });
    RandSeed(3);
    GameSetup = playrig::MakeSetup(0, 4, 1000);
    // Set after MakeSetup, whose result replaces the whole of GameSetup.
    GameSetup.NetMode = nmServer;
    game = new TMainWindow();
    ASSERT_TRUE(game->StartGame(GameDir + "level2.xml", GameSetup)) << game->EndMessage;
    game->GameLoop();
    delete game;
    game = nullptr;
    SetWorldDelay({});
    SetGameTickSource({});
    MakeGameNetwork = nullptr;

    // Compared after the delete, so calls made during teardown count too. The match is exact: an
    // extra, missing or reordered logged call fails.
    EXPECT_EQ(log, (std::vector<std::string>{"clear", "set", "prepare", "host closed", "shutdown host", "clear"}));
    // At least two are needed, or the loop below would check no interval.
    ASSERT_GE(RecordingNetwork::pings.size(), 2u);
    EXPECT_LE(RecordingNetwork::pings[0], 50000u + 5);  // the first pass makes a ping tick
    for (size_t i = 1; i < RecordingNetwork::pings.size(); ++i) {
        // 1000 ms after the last one, at the first pass that sees the time
        EXPECT_GE(RecordingNetwork::pings[i] - RecordingNetwork::pings[i - 1], 1000u);
        EXPECT_LE(RecordingNetwork::pings[i] - RecordingNetwork::pings[i - 1], 1005u);
    }
    EXPECT_GT(RecordingNetwork::polls, 200 * 10);  // the connection is served many times per step
    EXPECT_GT(RecordingNetwork::syncs, 200);
    EXPECT_GT(RecordingNetwork::bulletsAnnounced, 0);
    EXPECT_GT(RecordingNetwork::popupsAdded, 0);
}

}  // namespace
}  // namespace zf
