// The score board with its frag limit, the final score screen, the game panel,
// and the set-up record.
#include <gtest/gtest.h>

#include "shell/texts.h"
#include "world/scoreboard.h"
#include "world_fixture.h"

namespace zf::testing {
namespace {

class ScoreTest : public WorldTest {};

TEST_F(ScoreTest, TheLimitIsReachedByTheFirstScoreAtOrAboveIt) {
  struct Case {
    const char* name;
    uint16_t limit;
    std::vector<uint16_t> scores;  // set one after the other on row 1
    bool reached;
  };
  const Case cases[] = {
      {"below", 10, {9}, false},
      {"exactly", 10, {10}, true},
      {"above", 10, {12}, true},
      {"never cleared", 10, {10, 3}, true},
      {"large scores compare as they are", 299, {300}, true},
      {"large scores below", 301, {300}, false},
      // A limit below 1 counts as 1: the game does not end before a kill.
      {"limit 0 at the start", 0, {}, false},
      {"limit 0 after a kill", 0, {1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScoreBoard board(3, c.limit);
    for (uint16_t s : c.scores) board.SetScore(1, s);
    EXPECT_EQ(board.LimitReached, c.reached);
  }
  TScoreBoard board(2, 500);
  board.SetScore(0, 300);
  EXPECT_EQ(blitter->Rendered.back(), "300");
  EXPECT_EQ(board.GetScore(0).Score, 300);
}

TEST_F(ScoreTest, HeadersReadRightToLeftWithTheColonBesideTheirWord) {
  const std::string word = "\xd7\x9d\xd7\xa9";  // a word as its global holds it
  TextsRightToLeft = true;  // the texts shown run right to left
  for (std::string* t : {&rscores, &rplayer, &rscore, &rping}) *t = word;
  blitter->Rendered.clear();
  { TScoreBoard board(1, 10); }
  const auto& r = blitter->Rendered;
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(r.end() - 4, r.end()), std::vector<std::string>(4, ":" + word));
  ResetTexts();
  LoadTexts();
}

TEST_F(ScoreTest, ScoresSaturateAndIndicesOutsideAreIgnored) {
  TScoreBoard board(2, 65535);
  board.SetScore(0, 65530);
  board.AddScore(0, 10);
  EXPECT_EQ(board.GetScore(0).Score, 65535);
  EXPECT_TRUE(board.LimitReached);
  board.AddScore(1, 255);
  EXPECT_EQ(board.GetScore(1).Score, 255);

  const size_t rendered = blitter->Rendered.size();
  board.SetScore(2, 7);
  board.SetName(5, "x");
  board.SetPing(200, 3);
  board.SetColor(2, TLColor{1, 2, 3, 4});
  board.AddScore(9, 1);
  EXPECT_EQ(blitter->Rendered.size(), rendered);
  EXPECT_EQ(board.GetScore(2).Score, 0);

  for (uint8_t count : {uint8_t{0}, uint8_t{7}}) {
    TScoreBoard none(count, 5);
    EXPECT_EQ(none.Count, 0);
    none.SetScore(0, 9);
    EXPECT_FALSE(none.LimitReached);
  }
}

TEST_F(ScoreTest, RowsKeepTheirCellsAndAnEmptyNameHasNone) {
  TScoreBoard board(2, 10);
  board.SetColor(0, TLColor{255, 0, 0, 0});
  board.SetName(0, "Ann");
  board.SetPing(0, 42);
  EXPECT_NE(board.NameTexts[0], nullptr);
  board.SetName(0, "");
  EXPECT_EQ(board.NameTexts[0], nullptr);
  EXPECT_NE(board.ScoreTexts[0], nullptr);
  EXPECT_NE(board.PingTexts[0], nullptr);
  EXPECT_EQ(board.GetScore(0).Ping, 42);

  board.Visible = false;
  blitter->Blits.clear();
  board.Draw();
  EXPECT_TRUE(blitter->Blits.empty());
  board.Visible = true;
  board.Draw();
  // Picture, title, three headers, then score and ping of row 0, name, score and
  // ping... of row 1 (which has no name).
  const size_t cells = 1 + 4 + 2 + 2;
  EXPECT_EQ(blitter->Blits.size(), cells);
}

TEST_F(ScoreTest, FinalScoresWaitBeforeReadingInput) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Every 1 ms wait lets the hand clock run on; a key goes down at 1000 ms.
  const uint32_t start = now;
  bool pressed = false;
  SetWorldDelay([&](uint32_t ms) {
    now += ms;
    if (!pressed && now - start >= 1000) {
      SDL_Event key{};
      key.type = SDL_KEYDOWN;
      key.key.keysym.sym = SDLK_a;
      SDL_PushEvent(&key);
      pressed = true;
    }
    ASSERT_LT(now - start, 10000u) << "the final scores never closed";
  });
  SDL_Event early{};
  early.type = SDL_KEYDOWN;
  SDL_PushEvent(&early);  // waiting before the table shows: thrown away
  TScoreBoard board(2, 10);
  board.ShowFinal(3000);
  EXPECT_TRUE(board.Visible);
  EXPECT_GE(now - start, 3000u);
  EXPECT_LE(now - start, 3002u);
  SetWorldDelay({});
  SDL_Quit();
}

TEST_F(ScoreTest, PanelSectionsAtEightHundredBySixHundred) {
  Prepare(800, 600);
  blitter->Sizes["gamepanel.png"] = {800, 60};
  blitter->Sizes["displej.png"] = {12, 60};
  for (int i = 0; i < 5; ++i) AddPlayer(static_cast<int16_t>(100 * i), 100, i == 2 ? pkNetRemote : pkAI);
  TGamePanel panel(GfxDir + "rooms/gamepanel.png", GfxDir + "rooms/displej.png");
  EXPECT_EQ(panel.TextX, 16);
  EXPECT_EQ(panel.IconY, 17);
  EXPECT_EQ(panel.FrameRect.y, 540);
  ASSERT_EQ(panel.ClipTexts.size(), 5u);

  TPlayer* p = game->Players[1];
  p->OwnedWeapons |= 1u << 3;
  p->CurrentWeapon = 3;
  TWeapon* w = p->WeaponAt(3);
  w->Clips = 3;
  w->BulletCount = 24;
  w->Fired = 5;
  for (uint8_t i = 0; i < 5; ++i) panel.UpdatePlayer(i);
  panel.UpdatePlayer(5);    // no such player
  panel.UpdatePlayer(255);
  const auto& r = blitter->Rendered;
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[r.size() - 8], "3 x ");  // player 1's two texts among the five pairs
  EXPECT_EQ(r[r.size() - 7], "19");

  blitter->Blits.clear();
  panel.Draw();
  // The strip, then per drawn section: the piece (from the second on), clips, icon, ammo.
  std::vector<int> sectionX;
  for (const auto& b : blitter->Blits)
    if (b.Graphic == panel.PanelImage) sectionX.push_back(b.X);
  EXPECT_EQ(sectionX, (std::vector<int>{160, 480, 640}));  // the remote player's section stays empty
  EXPECT_EQ(blitter->Blits.size(), 1u + 4 * 3 + 3 + 0);
}

TEST_F(ScoreTest, ThePanelShowsTheNextMagazineAsSoonAsItGoesIn) {
  TPlayer* p = AddPlayer(300, 300);
  p->Placed = true;
  game->GamePanel = new TGamePanel(GfxDir + "rooms/gamepanel.png", GfxDir + "rooms/displej.png");
  p->OwnedWeapons |= 1u << 3;
  p->CurrentWeapon = 3;
  TWeapon* w = p->WeaponAt(3);
  w->Clips = 2;
  w->BulletCount = 2;
  w->Cadency = 0;
  p->Firing = true;
  p->Update();  // the first round
  now += kStepMs;
  p->Update();  // the last round of the magazine: the second one goes in at once
  ASSERT_EQ(w->Clips, 1);
  ASSERT_EQ(w->Fired, 0);
  const auto& r = blitter->Rendered;
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[r.size() - 2], "1 x ");
  EXPECT_EQ(r[r.size() - 1], "2");
}

TEST_F(ScoreTest, TheGameOwnsNoTextTwiceAndFreesEveryOne) {
  const int before = blitter->LiveGraphics;
  {
    TScoreBoard board(3, 10);
    for (uint8_t i = 0; i < 3; ++i) {
      board.SetColor(i, TLColor{0, 255, 0, 0});
      board.SetName(i, "p" + std::to_string(i));
      board.SetScore(i, 4);
    }
  }
  EXPECT_EQ(blitter->LiveGraphics, before);
}

// ------------------------------------------------------------- set-up record

TEST(GameSetupTest, NamesKeepAtMost255BytesOfWholeCharacters) {
  struct Case {
    std::string given;
    size_t keptBytes;
  };
  const std::string e = "\xC3\xA9";       // 2 bytes
  const std::string euro = "\xE2\x82\xAC";  // 3 bytes
  const Case cases[] = {
      {std::string(300, 'a'), 255},
      {std::string(255, 'a'), 255},
      {"", 0},
      {std::string(254, 'a') + e, 254},           // the character across the cut goes
      {std::string(253, 'a') + e + "z", 255},     // ends on a whole character
      {std::string(253, 'a') + euro, 253},
      {std::string(252, 'a') + euro + "zz", 255},
  };
  for (const Case& c : cases) {
    TPlayerSetup entry;
    entry.Name = c.given;
    EXPECT_EQ(entry.Name.size(), c.keptBytes);
    EXPECT_EQ(entry.Name.str(), c.given.substr(0, c.keptBytes));
  }
  TGameSetup setup;
  setup.Players[0].Name = "Zorba";
  const std::string& name = setup.Players[0].Name;
  EXPECT_EQ(name, "Zorba");
}

TEST(GameSetupTest, KeysByPositionFollowTheRecordOrder) {
  TPlayerKeys keys;
  for (int i = 0; i < TPlayerKeys::Count; ++i) keys.Set(i, static_cast<uint16_t>(100 + i));
  keys.Set(6, 1);  // no seventh key
  EXPECT_EQ(keys.Up, 100);
  EXPECT_EQ(keys.Down, 101);
  EXPECT_EQ(keys.Right, 102);
  EXPECT_EQ(keys.Left, 103);
  EXPECT_EQ(keys.Change, 104);
  EXPECT_EQ(keys.Fire, 105);
  EXPECT_EQ(keys.At(-1), 0);
  EXPECT_EQ(keys.At(6), 0);
}

// Every ping table repeats most pings: the same ping again is drawn already,
// a new one is rendered.
TEST_F(ScoreTest, TheSamePingAgainRendersNothing) {
  TScoreBoard board(2, 10);
  board.SetPing(1, 42);
  const size_t rendered = blitter->Rendered.size();
  board.SetPing(1, 42);
  board.SetPing(0, 0);
  EXPECT_EQ(blitter->Rendered.size(), rendered);
  board.SetPing(1, 43);
  ASSERT_EQ(blitter->Rendered.size(), rendered + 1);
  EXPECT_EQ(blitter->Rendered.back(), "43");
  EXPECT_EQ(board.GetScore(1).Ping, 43);
}

// A host's player records repeat the score and the magazines many times a
// second: the texts already drawn stay, a change is rendered.
TEST_F(ScoreTest, TheSameScoreAndMagazinesAgainRenderNothing) {
  TScoreBoard board(2, 10);
  board.SetScore(1, 7);
  TPlayer* p = AddPlayer(300, 300);
  game->GamePanel = new TGamePanel(GfxDir + "rooms/gamepanel.png", GfxDir + "rooms/displej.png");
  game->GamePanel->UpdatePlayer(p->Id);
  const size_t rendered = blitter->Rendered.size();
  board.SetScore(1, 7);
  game->GamePanel->UpdatePlayer(p->Id);
  EXPECT_EQ(blitter->Rendered.size(), rendered);
  board.SetScore(1, 8);
  p->WeaponAt(p->CurrentWeapon)->Clips += 1;
  game->GamePanel->UpdatePlayer(p->Id);
  EXPECT_EQ(blitter->Rendered.size(), rendered + 3);
  EXPECT_EQ(board.GetScore(1).Score, 8);
  // The limit still counts a score that is there already.
  board.FragLimit = 8;
  board.SetScore(1, 8);
  EXPECT_TRUE(board.LimitReached);
}

}  // namespace
}  // namespace zf::testing
