// Every level the game ships: it loads, and five computer players fight on it
// to the frag limit, the same way twice from one seed.
#include <gtest/gtest.h>

#include <SDL/SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "platform/osfiles.h"
#include "world/aiplayer.h"
#include "world/doodad.h"
#include "world/scoreboard.h"
#include "world_fixture.h"

namespace zf::testing {
namespace {

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> levels;
  const std::filesystem::path dir = ZF_GAME_DIR;
  for (int n = 1; n <= 25; ++n) {
    const auto file = dir / ("level" + std::to_string(n) + ".xml");
    if (std::filesystem::exists(file)) levels.push_back(file.string());
  }
  return levels;
}

// The real pictures' sizes, so that the levels are laid out as in the game.
class SizedBlitter : public FakeBlitter {
 public:
  TLGraphic* LoadGraphic(const std::string& fileName) override {
    ++Loads;
    if (SDL_Surface* s = IMG_Load(fileName.c_str())) {
      TLGraphic* g = Make(s->w, s->h);
      SDL_FreeSurface(s);
      return g;
    }
    return Make(40, 40);
  }
};

class ShippedLevelTest : public WorldTest {
 protected:
  void SetUp() override {
    levels = ShippedLevels();
    if (levels.empty()) GTEST_SKIP() << "no level files in " << ZF_GAME_DIR;
    WorldTest::SetUp();
    blitter = std::make_unique<SizedBlitter>();
    Blitter = blitter.get();
    GfxDir = std::string(ZF_GAME_DIR) + "/data/gfx/";
    const std::string data = GfxDir + "../data.xml";
    if (FileExists(data)) DataConfig = std::make_unique<TXMLConfig>(data);
  }

  struct Outcome {
    bool reached = false;
    uint32_t steps = 0;
    std::vector<uint16_t> scores;
    bool operator==(const Outcome&) const = default;
  };

  // A local game of five computer players, stepped by hand at 55 ms a step.
  Outcome Play(const std::string& level, uint16_t fragLimit, uint32_t maxSteps) {
    game.reset();
    RandSeed(4711);
    game = std::make_unique<TMainWindow>();
    TGameSetup setup;
    setup.PlayerCount = 5;
    setup.NetMode = nmLocal;
    setup.FragLimit = fragLimit;
    for (int i = 0; i < 5; ++i) {
      setup.Players[i].Kind = pkAI;
      setup.Players[i].Color = static_cast<uint8_t>(i);
      setup.Players[i].Name = "Bot " + std::to_string(i + 1);
    }
    Outcome out;
    EXPECT_TRUE(game->StartGame(level, setup)) << game->EndMessage;
    if (!game->ScoreBoard) return out;
    game->PlaceObjects();
    game->LinkTeleports();
    while (!game->ScoreBoard->LimitReached && out.steps < maxSteps) {
      now += kStepMs;
      game->UpdateWorld();
      game->AiList->ThinkAll();
      ++out.steps;
    }
    out.reached = game->ScoreBoard->LimitReached;
    for (uint8_t i = 0; i < 5; ++i) out.scores.push_back(game->ScoreBoard->GetScore(i).Score);
    return out;
  }

  std::vector<std::string> levels;
};

TEST_F(ShippedLevelTest, EveryLevelLoads) {
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    NewGame();
    std::string message;
    ASSERT_TRUE(LoadLevelFile(*game, level, message)) << message;
    EXPECT_EQ(game->Doodads.size(), game->DoodadCount);
    int teleports = 0;
    for (TDoodad* d : game->Doodads) {
      if (d->Kind == okTeleport) ++teleports;
      d->Place();
      // A box lies where its picture is (an author's offset slip shows here).
      if (HasBox(d) && !d->Frames.empty()) {
        EXPECT_TRUE(BoxesOverlap(d->HitRect, d->Rect)) << "object " << d->Id - 6;
      }
    }
    EXPECT_NE(teleports, 1) << "a lone teleport sends nobody anywhere";
  }
}

TEST_F(ShippedLevelTest, FiveComputerPlayersReachTheFragLimitOnEveryLevel) {
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    // 20 frags in at most an hour of game time.
    const Outcome out = Play(level, 20, 65000);
    EXPECT_TRUE(out.reached) << "after " << out.steps << " steps";
    EXPECT_EQ(*std::max_element(out.scores.begin(), out.scores.end()) >= 20, out.reached);
  }
}

TEST_F(ShippedLevelTest, OneSeedGivesOneGame) {
  const Outcome first = Play(levels.front(), 10, 30000);
  const Outcome second = Play(levels.front(), 10, 30000);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace zf::testing
