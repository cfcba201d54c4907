// Five computer players fight on every shipped level until the frag limit
// ends the game and the final scores show. The clock is ours: the games run
// as fast as the machine allows and are the same for the same seed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/random.h"
#include "rigenv.h"
#include "tools/playgame/playrig.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"

namespace zf {
namespace {

constexpr uint16_t kFragLimit = 5;
// Game time after which a game that has not ended counts as stuck.
constexpr uint32_t kMaxGameMs = 20 * 60 * 1000;

const auto* const rig =
    ::testing::AddGlobalTestEnvironment(new testrig::RigEnvironment("/tmp/zf_world_game_XXXXXX"));

struct Outcome {
    std::vector<uint16_t> scores;
    uint32_t steps = 0;
    int deaths = 0;
    bool limitReached = false;
    bool finalShown = false;
    bool stuck = false;
    int teleportFlashes = 0;  // teleport effects seen
    int pickedUp = 0;         // steps in which some fighter held a picked-up weapon or shield
    bool operator==(const Outcome& o) const {
        return scores == o.scores && steps == o.steps && deaths == o.deaths &&
               teleportFlashes == o.teleportFlashes && pickedUp == o.pickedUp;
    }
};

Outcome Play(const std::string& level, uint32_t seed) {
    Outcome out;
    uint32_t clock = 5000;
    const uint32_t start = clock;
    bool keyPushed = false;
    TMainWindow* game = nullptr;
    uint32_t lastStep = 0;
    SetGameTickSource([&] { return clock; });
    SetWorldDelay([&](uint32_t ms) {
        clock += ms;
        if (!game) return;
        if (game->FrameCounter != lastStep) {
            lastStep = game->FrameCounter;
            // An effect made in this step has not been stepped yet.
            for (int i = 0; i < game->FrontLayer->Count(); ++i) {
                TGameObject* o = game->FrontLayer->Items(i);
                if (o->Kind == okEffect && static_cast<TEffect*>(o)->Tick == 0) ++out.teleportFlashes;
            }
            for (TPlayer* p : game->Players)
                if (p->OwnedWeapons != (1u << 1) || p->Shield > 25) {
                    ++out.pickedUp;
                    break;
                }
        }
        if (!game->EndGame && clock - start > kMaxGameMs) {
            out.stuck = true;
            game->EndGame = true;
        }
        // The final scores are up: a key closes them once their wait is over.
        if (game->EndGame && game->ScoreBoard && game->ScoreBoard->Visible && !keyPushed) {
            out.finalShown = true;
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&e);
            keyPushed = true;
        }
    });
    RandSeed(seed);
    GameSetup = playrig::MakeSetup(0, 5, kFragLimit);
    game = new TMainWindow();
    const bool started = game->StartGame(level, GameSetup);
    EXPECT_TRUE(started) << level << ": " << game->EndMessage;
    if (started) {
        game->GameLoop();
        for (int i = 0; i < game->PlayerCount; ++i)
            out.scores.push_back(game->ScoreBoard->GetScore(static_cast<uint8_t>(i)).Score);
        out.steps = game->FrameCounter;
        out.limitReached = game->ScoreBoard->LimitReached;
        for (uint16_t s : out.scores) out.deaths += s;
    }
    delete game;
    game = nullptr;
    SetWorldDelay({});
    SetGameTickSource({});
    return out;
}

TEST(FullGames, FiveComputerPlayersFightToTheFragLimitOnEveryLevel) {
    const std::vector<std::string> levels = playrig::ShippedLevels();
    ASSERT_FALSE(levels.empty()) << "no level files in " << ZF_GAME_DIR;
    int flashes = 0, pickups = 0;
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        const Outcome first = Play(level, 4242);
        EXPECT_FALSE(first.stuck);
        EXPECT_TRUE(first.limitReached);
        EXPECT_TRUE(first.finalShown);
        ASSERT_EQ(first.scores.size(), 5u);
        uint16_t best = 0;
        for (uint16_t s : first.scores) best = std::max(best, s);
        EXPECT_GE(best, kFragLimit);
        const Outcome again = Play(level, 4242);
        EXPECT_EQ(again, first) << "the same seed gave another game";
        flashes += first.teleportFlashes;
        pickups += first.pickedUp;
        std::string line = level.substr(level.rfind('/') + 1) + ": " + std::to_string(first.steps) + " steps, " +
                           std::to_string(first.teleportFlashes) + " teleport flashes, " +
                           std::to_string(first.pickedUp) + " steps with a pick-up in use, scores";
        for (uint16_t s : first.scores) line += " " + std::to_string(s);
        std::printf("%s\n", line.c_str());
    }
    // Over all levels the fighters also teleport and use what they pick up.
    EXPECT_GT(flashes, 0);
    EXPECT_GT(pickups, 0);
}

// Runs the world of a game of five computer players on a level for a number
// of steps as the game loop does, without drawing; watch sees the game after
// every step.
void RunWorld(const std::string& level, uint32_t seed, uint32_t steps,
              const std::function<void(const TMainWindow&)>& watch) {
    RandSeed(seed);
    GameSetup = playrig::MakeSetup(0, 5, 65535);
    std::string message;
    EXPECT_TRUE(playrig::RunSteps(level, GameSetup, steps, watch, message)) << level << ": " << message;
}

// How long each computer player walks without getting anywhere: the longest
// run of steps in which it pressed a direction and stayed on the very same
// point, and the longest run of steps in which it walked and every position
// of the run fits in a box of kBox x kBox pixels (screen pixels, as the world
// holds them; the rig plays at 1024 x 768, where they are design pixels too).
class ProgressWatch {
public:
    static constexpr float kBox = 8.0f;

    struct Worst {
        uint32_t steps = 0;  // the longest run of steps
        uint32_t endStep = 0;
        int player = -1;
        uint8_t direction = 0;
        TVector at{};
    };

    void operator()(const TMainWindow& game) {
        for (size_t i = 0; i < game.Players.size() && i < seen_.size(); ++i) {
            const TPlayer* p = game.Players[i];
            Seen& s = seen_[i];
            // The keys held after the last step moved the player in this one.
            if (s.pressing && p->OnField() && p->Position.X == s.at.X && p->Position.Y == s.at.Y) {
                ++s.run;
                if (s.run > standStill.steps)
                    standStill = {s.run, game.FrameCounter, static_cast<int>(i), s.direction, s.at};
            } else {
                s.run = 0;
            }
            s.pressing = p->OnField() && p->KeyList->Count > 0;
            s.direction = p->KeyList->LastKey();
            s.at = p->Position;

            // The walk of this step, kept while the run's positions fit in the box.
            if (!p->OnField() || !p->Walking) {
                s.walk.clear();
                continue;
            }
            s.walk.push_back(p->Position);
            while (!FitsInBox(s.walk)) s.walk.pop_front();
            const auto steps = static_cast<uint32_t>(s.walk.size());
            if (steps > noProgress.steps)
                noProgress = {steps, game.FrameCounter, static_cast<int>(i), p->KeyList->LastKey(), p->Position};
        }
    }

    Worst standStill;
    Worst noProgress;

private:
    struct Seen {
        bool pressing = false;
        uint8_t direction = 0;
        TVector at{};
        uint32_t run = 0;
        std::deque<TVector> walk;
    };

    static bool FitsInBox(const std::deque<TVector>& walk) {
        auto [minX, maxX] = std::minmax_element(walk.begin(), walk.end(),
                                                [](const TVector& a, const TVector& b) { return a.X < b.X; });
        auto [minY, maxY] = std::minmax_element(walk.begin(), walk.end(),
                                                [](const TVector& a, const TVector& b) { return a.Y < b.Y; });
        return maxX->X - minX->X < kBox && maxY->Y - minY->Y < kBox;
    }

    std::array<Seen, 6> seen_{};
};

TEST(FullGames, ComputerPlayersNeverWalkOnTheSpotForLong) {
    // Steps per game (about 80 s of play): long enough for every fighter to
    // meet walls, edges, corners and small blocks many times over.
    constexpr uint32_t kSteps = 1500;
    // Pressing into a wall without moving at all.
    constexpr uint32_t kLongestStandStill = 20;
    // Walking inside a small box: 27 steps are 1.5 s.
    constexpr uint32_t kLongestWithoutProgress = 27;
    const std::vector<std::string> levels = playrig::ShippedLevels();
    ASSERT_FALSE(levels.empty()) << "no level files in " << ZF_GAME_DIR;
    for (const std::string& level : levels) {
        const std::string name = level.substr(level.rfind('/') + 1);
        for (uint32_t seed : {7u, 1234u, 90210u, 31u, 555u, 2024u, 80386u, 65521u}) {
            ProgressWatch watch;
            RunWorld(level, seed, kSteps, std::ref(watch));
            const auto& still = watch.standStill;
            const auto& slow = watch.noProgress;
            std::printf("%s, seed %u: longest stand-still %u steps, longest walk inside the box %u steps\n",
                        name.c_str(), seed, still.steps, slow.steps);
            EXPECT_LE(still.steps, kLongestStandStill)
                << name << ", seed " << seed << ": player " << still.player << " pressed direction "
                << int(still.direction) << " at (" << still.at.X << ", " << still.at.Y << ") without moving for "
                << still.steps << " steps, up to step " << still.endStep;
            EXPECT_LE(slow.steps, kLongestWithoutProgress)
                << name << ", seed " << seed << ": player " << slow.player << " walked (last direction "
                << int(slow.direction) << ") inside a " << ProgressWatch::kBox << " pixel box for " << slow.steps
                << " steps, up to step " << slow.endStep << " at (" << slow.at.X << ", " << slow.at.Y << ")";
        }
    }
}

}  // namespace
}  // namespace zf
