// Every level the game ships loads, with boxes where its pictures are. (Whole
// games of computer players on them are played by the full-game tests.)
#include <gtest/gtest.h>

#include <SDL/SDL_image.h>

#include <filesystem>

#include "platform/osfiles.h"
#include "world/doodad.h"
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

}  // namespace
}  // namespace zf::testing
