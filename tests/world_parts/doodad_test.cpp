// Level file reading, level object boxes, animation styles and teleports.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "world/doodad.h"
#include "world/popups.h"
#include "world_fixture.h"

namespace zf::testing {
namespace {

// Checks level objects from the file to the screen: a test writes a small level and empty picture
// files through its fixture, loads it into a game, places the objects and then looks at boxes,
// layers, frames or effects. The animation and teleport fixtures build on the same base and add
// ready-made levels of one animated object or a row of pads. Loading creates the objects, but box
// checks come after Place, and teleports are linked only once all pads are placed. Time is a clock
// that the tests set by hand, so block times can be checked to the millisecond.
class LevelTest : public WorldTest {
 protected:
  TDoodad* Object(int i) { return game->Doodads.at(i); }
  bool In(const std::unique_ptr<TGameObjectList>& list, const TGameObject* obj) {
    return list->IndexOf(obj) >= 0;
  }
};

TEST_F(LevelTest, ObjectsAreReadScaledAndLayered) {
  // At 800 by 600 a level coordinate shrinks by 800/1024 = 600/768 = 0.78125, which gives the
  // boxes below: ShiftX 64 becomes 50, OfsX 10 becomes 7.8 and rounds to 8, so the first box
  // starts at 400 + 8 = 408.
  Prepare(800, 600);
  blitter->Sizes["wall.png"] = {80, 60};
  Touch("gfx/rooms/wall.png");
  // Number 5 is left out on purpose: the frames are counted up from the first picture and end at
  // the first gap, so torch6 must not be picked up.
  for (int n : {1, 2, 3, 4, 6}) Touch("gfx/rooms/torch" + std::to_string(n) + ".png");
  const std::string file = Level(
      8,
      "<O0 Image=\"wall.png\" X=\"512\" Y=\"384\" OfsX=\"10\" OfsY=\"20\" ShiftX=\"64\" "
      "ShiftY=\"32\" Alpha=\"0\" Blocks=\"False\"/>"
      "<O1 Image=\"wall.png\" Type=\"1\" Animated=\"True\" Plane=\"1\" Alpha=\"256\" ShiftX=\"8\" ShiftY=\"8\"/>"
      "<O2 Image=\"wall.png\" Plane=\"2\" Alpha=\"255\" ShiftX=\"0\" ShiftY=\"50\"/>"
      "<O3 Image=\"NIL\" Plane=\"1\" X=\"100\" Y=\"100\" OfsX=\"128\" OfsY=\"64\"/>"
      "<O4 Image=\"torch1.png\" Animated=\"True\" Plane=\"-1\" AnimStyle=\"3\"/>"
      "<O5 X=\"0\" Y=\"0\"/>"
      "<O6 Image=\"wall.png\" Plane=\"0\" X=\"0\" Y=\"0\" ShiftX=\"4\" ShiftY=\"4\"/>"
      "<O7 Image=\"wall.png\" Type=\"1\" Blocks=\"False\"/>");
  ASSERT_TRUE(LoadLevelFile(*game, file)) << game->EndMessage;
  ASSERT_EQ(game->DoodadCount, 8);
  for (TDoodad* d : game->Doodads) d->Place();

  struct Expect {
    int kind;
    bool solid;
    int plane;
    uint8_t alpha;
    size_t frames;
    SDL_Rect hit;  // after placing
  };
  // The expected alpha runs opposite to the file's value: 0 gives 255 and 255 gives 0. The 256 of
  // object 1 lies outside a byte and must come out as 255, the same as a missing Alpha.
  const Expect table[] = {
      // Corner (512, 384) scales to (400, 300); offsets and box sizes scale as points.
      {okDoodad, false, 0, 255, 1, {408, 316, 50, 25}},
      // A teleport ignores Animated; Blocks missing: solid.
      {okTeleport, true, 1, 255, 1, {0, 0, 6, 6}},
      // ShiftX 0: no box.
      {okDoodad, true, 2, 0, 1, {kNoBox, 0, 0, 0}},
      // No image: back plane whatever Plane says; the offsets are its box.
      {okDoodad, true, -1, 255, 0, {78, 78, 100, 50}},
      // torch1..4 exist, torch5 not: four frames.
      {okDoodad, true, -1, 255, 4, {kNoBox, 0, 0, 0}},
      // Nothing but a corner: an invisible point that still touches what covers it.
      {okDoodad, true, -1, 255, 0, {0, 0, 0, 0}},
      // A box at the left edge is a box.
      {okDoodad, true, 0, 255, 1, {0, 0, 3, 3}},
      {okTeleport, false, 0, 255, 1, {kNoBox, 0, 0, 0}},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE("object " + std::to_string(i));
    const TDoodad* d = Object(i);
    const Expect& e = table[i];
    EXPECT_EQ(d->Id, i + 6);
    EXPECT_EQ(d->Kind, e.kind);
    EXPECT_EQ(d->Solid, e.solid);
    EXPECT_EQ(d->Plane, e.plane);
    EXPECT_EQ(d->Alpha, e.alpha);
    EXPECT_EQ(d->Frames.size(), e.frames);
    EXPECT_EQ(d->HitRect.x, e.hit.x);
    // An x of kNoBox alone marks an object without a box, so the other three numbers are not
    // compared then.
    if (e.hit.x != kNoBox) {
      EXPECT_EQ(d->HitRect.y, e.hit.y);
      EXPECT_EQ(d->HitRect.w, e.hit.w);
      EXPECT_EQ(d->HitRect.h, e.hit.h);
    }
    // Object 2 has plane 2, which matches none of these three lines, so it must be in none of the
    // three layers. The Animated list is separate from the layers: only object 4 belongs there,
    // although object 1 asks for animation too.
    EXPECT_EQ(In(game->BackLayer, d), e.plane == -1);
    EXPECT_EQ(In(game->MiddleLayer, d), e.plane == 0);
    EXPECT_EQ(In(game->FrontLayer, d), e.plane == 1);
    EXPECT_EQ(In(game->Animated, d), i == 4);
  }
  EXPECT_EQ(Object(0)->Rect.w, 80);
  EXPECT_FALSE(Object(1)->Animated);
  // One file, one picture: wall.png, torch1..4 and the background.
  EXPECT_EQ(blitter->Loads, 6);
  // Equal pointers show that objects with the same file name share one picture, so an object must
  // not be treated as its sole owner.
  EXPECT_EQ(Object(0)->Frames[0], Object(2)->Frames[0]);
}

// The names in the data file count from 1 and the arrays from 0: Death3/Way2/Move4 lands in
// Deaths[2].Moves[1][3]. A Y of 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464.
// The level has neither an ObjectCount nor an Objects part, which must load as zero objects and
// not as an error.
TEST_F(LevelTest, DeathTableIsReadEvenWithoutObjects) {
  DataConfig->SetValue("Death3/Way2/Shifts/Move4/X", int32_t{-7});
  DataConfig->SetValue("Death3/Way2/Shifts/Move4/Y", int32_t{70000});  // kept in 16 bits
  DataConfig->SetValue("Death1/Way1/Hold/Frame", int32_t{2});
  DataConfig->SetValue("Death1/Way1/Hold/Time", int32_t{9});
  Touch("gfx/rooms/back.png");
  const std::string file = Write("level2.xml", "<CONFIG><Settings Background=\"back.png\"/></CONFIG>");
  ASSERT_TRUE(LoadLevelFile(*game, file));
  EXPECT_EQ(game->DoodadCount, 0);
  EXPECT_TRUE(game->Doodads.empty());
  EXPECT_EQ(game->Deaths[2].Moves[1][3].X, -7);
  EXPECT_EQ(game->Deaths[2].Moves[1][3].Y, static_cast<int16_t>(70000));
  EXPECT_EQ(game->Deaths[0].Hold[0].Frame, 2);
  EXPECT_EQ(game->Deaths[0].Hold[0].Time, 9);
  EXPECT_NE(game->Background, nullptr);
}

TEST_F(LevelTest, BadLevelsFailWithAClearMessage) {
  Touch("gfx/rooms/wall.png");
  Touch("gfx/rooms/back.png");
  Touch("gfx/rooms/torch1.png");
  struct Case {
    const char* name;
    std::string body;  // whole file; empty: no file at all
    const char* message;
    // Objects finished before the error stay in the game, and DoodadCount must agree with them
    // rather than with the ObjectCount of the file.
    size_t objectsMade;
  };
  const auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s = "<a>" + s + "</a>";
    return s;
  };
  // Two objects are announced and the first is good, so each case built on this head fails at its
  // second object and leaves exactly one behind.
  const std::string head = "<CONFIG><Settings Background=\"back.png\" ObjectCount=\"2\"/><Objects>"
                           "<O0 Image=\"wall.png\"/>";
  const Case cases[] = {
      {"missing file", "", "Level file not found", 0},
      {"not XML", "<CONFIG><Settings", "Level file could not be read", 0},
      {"nested too deep", "<CONFIG><Settings Background=\"back.png\"/>" + nested(100) + "</CONFIG>",
       "Level file could not be read", 0},
      {"no background", "<CONFIG><Settings ObjectCount=\"0\"/></CONFIG>", "no background", 0},
      {"background missing", "<CONFIG><Settings Background=\"gone.png\"/></CONFIG>",
       "Level background not found", 0},
      {"frame without number", head + "<O1 Image=\"torch.png\" Animated=\"True\"/></Objects></CONFIG>",
       "bad name (no number at end)", 1},
      {"name too short", head + "<O1 Image=\"1.pn\" Animated=\"True\"/></Objects></CONFIG>",
       "bad name (no number at end)", 1},
      {"first frame missing", head + "<O1 Image=\"lamp1.png\" Animated=\"True\"/></Objects></CONFIG>",
       "no first frame", 1},
      {"random without image", head + "<O1 Random=\"True\"/></Objects></CONFIG>",
       "cannot be placed at random", 1},
      {"still image missing", head + "<O1 Image=\"gone.png\"/></Objects></CONFIG>",
       "Level image not found", 1},
      {"path in a name", head + "<O1 Image=\"../rooms/wall.png\"/></Objects></CONFIG>",
       "not a plain file name", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh game for each case, because a failed load leaves its finished objects in place and
    // they would be counted again.
    NewGame();
    // The path is made for every case but the file is written only when there is a body, so the
    // first case names a file that does not exist.
    const std::string file = (root / ("bad" + std::to_string(n++) + ".xml")).string();
    if (!c.body.empty()) Write(std::filesystem::path(file).filename().string(), c.body);
    std::string message;
    EXPECT_FALSE(LoadLevelFile(*game, file, message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(game->Doodads.size(), c.objectsMade);
    EXPECT_EQ(game->DoodadCount, c.objectsMade);
    // The short form leaves the reason as the game's end message.
    NewGame();
    EXPECT_FALSE(LoadLevelFile(*game, file));
    EXPECT_NE(game->EndMessage.find(c.message), std::string::npos);
  }
}

TEST_F(LevelTest, RandomPlacementStaysInsideTheFieldAndAvoidsOthers) {
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{640, 480}, std::pair{1280, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Prepare(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    // 400 by 300 design points at any resolution.
    blitter->Sizes["crate.png"] = {ScaleX(400), ScaleY(300)};
    blitter->Sizes["huge.png"] = {ScaleX(1100), ScaleY(800)};
    Touch("gfx/rooms/crate.png");
    Touch("gfx/rooms/huge.png");
    const std::string file = Level(
        3,
        "<O0 Image=\"crate.png\" X=\"0\" Y=\"0\" ShiftX=\"400\" ShiftY=\"300\"/>"
        "<O1 Image=\"crate.png\" Random=\"True\" ShiftX=\"400\" ShiftY=\"300\"/>"
        "<O2 Image=\"huge.png\" Random=\"True\" Plane=\"2\"/>");
    ASSERT_TRUE(LoadLevelFile(*game, file)) << game->EndMessage;
    for (TDoodad* d : game->Doodads) d->Place();
    const TDoodad* fixed = Object(0);
    // Each Place draws a new spot. At 1024 by 768 the crate's corner has a range of 624 by 468 and
    // the fixed box spoils 400 by 300 of it, about 41 percent, so thirty draws without the
    // collision check would almost surely hit it. The huge object has no ShiftX and thus no box,
    // and does not get in the way.
    for (int k = 0; k < 30; ++k) {
      TDoodad* d = Object(1);
      d->Place();
      EXPECT_LE(d->Rect.x + d->Rect.w, w);
      EXPECT_LE(d->Rect.y + d->Rect.h, h);
      EXPECT_FALSE(BoxesOverlap(d->HitRect, fixed->HitRect));
      EXPECT_EQ(d->Position.X, d->Rect.x);
    }
    // Larger than the field: put at the corner, never a negative range.
    EXPECT_EQ(Object(2)->Rect.x, 0);
    EXPECT_EQ(Object(2)->Rect.y, 0);
  }
}

// Four invisible walls leave free exactly the spot that the 10001st draw will
// pick: the object lands there, and the placement is still reported as forced.
TEST_F(LevelTest, APlacementThatUsedUpItsTriesIsReportedEvenOnAFreeLastSpot) {
  blitter->Sizes["crate.png"] = {40, 40};
  Touch("gfx/rooms/crate.png");
  const uint32_t seed = 4242;
  // The test foretells the draws of Place by making them first from the same seed. This holds only
  // while Place draws x before y, once each per try, over the field less the crate's size, here
  // 984 and 728. A change to that order or those ranges in Place has to be made here too.
  RandSeed(seed);
  std::vector<std::pair<int, int>> spots;
  for (int i = 0; i < 10001; ++i) {
    const int x = Random(1024 - 40);
    const int y = Random(768 - 40);
    spots.emplace_back(x, y);
  }
  const auto [lx, ly] = spots.back();
  // Had the last spot come up earlier, the object would have settled there before its tries ran
  // out and no warning would be due.
  ASSERT_EQ(std::count(spots.begin(), spots.end(), spots.back()), 1) << "pick another seed";
  // A wall has no image, so OfsX and OfsY give the size of its box instead of an offset.
  auto wall = [](int i, int x, int y, int w, int h) {
    return "<O" + std::to_string(i) + " X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) +
           "\" OfsX=\"" + std::to_string(w) + "\" OfsY=\"" + std::to_string(h) + "\"/>";
  };
  // The walls keep one pixel clear on each side of the crate. With lx = 500, wall 0 covers x 0 to
  // 498, the crate 500 to 539 and wall 1 starts at 541; a crate one pixel off would lie flush
  // against a wall.
  const std::string file =
      Level(5, wall(0, 0, 0, lx - 1, 768) + wall(1, lx + 41, 0, 1024 - (lx + 41), 768) +
                   wall(2, 0, 0, 1024, ly - 1) + wall(3, 0, ly + 41, 1024, 768 - (ly + 41)) +
                   "<O4 Image=\"crate.png\" Random=\"True\" ShiftX=\"40\" ShiftY=\"40\"/>");
  ASSERT_TRUE(LoadLevelFile(*game, file)) << game->EndMessage;
  for (int i = 0; i < 4; ++i) Object(i)->Place();

  // ConfigDir and LogFile are globals shared with other tests. The log is sent to the test's own
  // folder for this one placement, and both are put back afterwards.
  const std::string configDir = ConfigDir;
  ConfigDir = root.string() + "/";
  StartLog();
  // The seed is set again right before placing, so that nothing drawn since the forecast shifts
  // the sequence. The walls have their boxes by now, which the collision check needs.
  RandSeed(seed);
  Object(4)->Place();
  std::ifstream in(LogFile);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LogFile.clear();
  ConfigDir = configDir;

  EXPECT_EQ(Object(4)->Rect.x, lx);
  EXPECT_EQ(Object(4)->Rect.y, ly);
  EXPECT_EQ(FindCollision(Object(4)).Hit, nullptr);  // the last spot is free...
  EXPECT_NE(log.find("WARNING: Object Placement forced!"), std::string::npos);  // ...and reported
}

// ---------------------------------------------------------------- animations

class AnimationTest : public LevelTest {
 protected:
  // Makes a one-object level with the four pictures fan1 to fan4, so frames run from 0 to 3. A
  // failed load is only noted by EXPECT_TRUE, as the fatal ASSERT macros cannot be used in a
  // function that returns a value.
  TDoodad* Animated(int style, bool repeat, const std::string& extra = "") {
    for (int n = 1; n <= 4; ++n) Touch("gfx/rooms/fan" + std::to_string(n) + ".png");
    const std::string file =
        Level(1, "<O0 Image=\"fan1.png\" Animated=\"True\" ShiftX=\"10\" ShiftY=\"10\" AnimStyle=\"" +
                     std::to_string(style) + "\" RepeatAnim=\"" + (repeat ? "True" : "False") + "\" " +
                     extra + "/>");
    EXPECT_TRUE(LoadLevelFile(*game, file)) << game->EndMessage;
    Object(0)->Place();
    return Object(0);
  }
};

TEST_F(AnimationTest, StylesAdvanceByThemselvesOrByTheirTrigger) {
  // Events per step: '.' a plain step, 'p' a player touch then a step,
  // 'b' a bullet touch then a step, 'P' two player touches then a step.
  struct Case {
    const char* name;
    int style;
    bool repeat;
    const char* events;
    std::vector<int> frames;  // frame after each step
    bool animatedAtEnd;
  };
  // A touch sets a mark rather than adding to a count: 'P' touches twice and still moves one
  // frame. With styles 3 and 4 one touch starts a whole run, and with repeat the run stops on
  // returning to frame 0 until the next touch. Showing the last frame does not yet end styles 1
  // and 2: their sixth step reaches frame 3 and Animated is still true.
  const Case cases[] = {
      {"style 0 runs once", 0, false, "......", {1, 2, 3, 3, 3, 3}, false},
      {"style 0 repeats", 0, true, "......", {1, 2, 3, 0, 1, 2}, true},
      {"style 1 a frame per player touch", 1, false, "p.b.Pp", {1, 1, 1, 1, 2, 3}, true},
      {"style 2 a frame per bullet touch", 2, false, "b.p.bb", {1, 1, 1, 1, 2, 3}, true},
      {"style 3 runs on a touch, back to the start", 3, true, ".p.....", {0, 1, 2, 3, 0, 0, 0}, true},
      {"style 3 without repeat ends for good", 3, false, "p...p.", {1, 2, 3, 3, 3, 3}, false},
      {"style 4 runs on a bullet", 4, true, "pb....", {0, 1, 2, 3, 0, 0}, true},
      {"unknown style never runs", 7, false, "pb..", {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    TDoodad* d = Animated(c.style, c.repeat);
    std::vector<int> frames;
    for (const char* e = c.events; *e; ++e) {
      // 'P' passes this test and the next, which makes its two touches. The second argument of
      // Collide tells a bullet from a player.
      if (*e == 'p' || *e == 'P') d->Collide(nullptr, false);
      if (*e == 'P') d->Collide(nullptr, false);
      if (*e == 'b') d->Collide(nullptr, true);
      d->Update();
      frames.push_back(d->Frame);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(d->Animated, c.animatedAtEnd);
    // Only styles that wait for a trigger mark the object as changed. Style 0 runs by itself, on a
    // client as well, and an unknown style never changes.
    EXPECT_EQ(d->Dirty, c.style != 0 && c.style <= 4);
  }
}

// Both effects must come with the step that shows frame 3, not one step later. Changing Plane is
// not enough: the object also has to leave the middle layer's list and join the back one.
TEST_F(AnimationTest, LastFrameCanEndBlockingAndGoBelow) {
  TDoodad* d = Animated(0, false, "NoBlockOnLastAnim=\"True\" GoBelowOnLastAnim=\"True\"");
  ASSERT_TRUE(In(game->MiddleLayer, d));
  d->Update();
  d->Update();
  EXPECT_TRUE(d->Solid);
  EXPECT_EQ(d->Plane, 0);
  d->Update();  // shows the last frame
  EXPECT_EQ(d->Frame, 3);
  EXPECT_FALSE(d->Solid);
  EXPECT_EQ(d->Plane, -1);
  EXPECT_TRUE(In(game->BackLayer, d));
  EXPECT_FALSE(In(game->MiddleLayer, d));
}

// On a client a touch must not move styles 1 and 3, even though the same touch followed by Update
// would. Their frames are left to the host.
TEST_F(AnimationTest, AClientAnimatesOnlyWhatRunsByItself) {
  for (int style : {0, 1, 3}) {
    SCOPED_TRACE(style);
    NewGame();
    TDoodad* d = Animated(style, true);
    d->Collide(nullptr, false);
    d->UpdateClient();
    EXPECT_EQ(d->Frame, style == 0 ? 1 : 0);
  }
  // A record moved the object: its box follows the corner.
  TDoodad* d = Object(0);
  d->Rect.x = 300;
  d->Rect.y = 200;
  d->AfterNetUpdate();
  EXPECT_EQ(d->Position.X, 300.0f);
  EXPECT_EQ(d->HitRect.x, 300);
  EXPECT_EQ(d->HitRect.y, 200);
  EXPECT_EQ(d->HitRect.w, 10);
}

TEST_F(AnimationTest, DrawShowsTheCurrentFrameAndNothingWithoutImage) {
  TDoodad* d = Animated(0, false);
  d->Update();
  blitter->Blits.clear();
  d->Draw();
  ASSERT_EQ(blitter->Blits.size(), 1u);
  EXPECT_EQ(blitter->Blits[0].Graphic, d->Frames[1]);
  // An object without a picture has an empty frame list, so Draw must leave before it looks up the
  // current frame.
  TDoodad none("NIL", false);
  none.Draw();
  EXPECT_EQ(blitter->Blits.size(), 1u);
}

// ----------------------------------------------------------------- teleports

class TeleportTest : public LevelTest {
 protected:
  // Pad i stands at (100 + 150 * i, 200 + 40 * i), so pad 1 is at (250, 240) and no two share an x
  // or a y. Linking comes last because each pad picks its targets among the others. A failed
  // ASSERT_TRUE ends only this helper, not the test that called it.
  void Pads(int count) {
    Touch("gfx/rooms/pad.png");
    std::string objects;
    for (int i = 0; i < count; ++i)
      objects += "<O" + std::to_string(i) + " Image=\"pad.png\" Type=\"1\" Blocks=\"False\" X=\"" +
                 std::to_string(100 + 150 * i) + "\" Y=\"" + std::to_string(200 + 40 * i) +
                 "\" ShiftX=\"20\" ShiftY=\"20\"/>";
    ASSERT_TRUE(LoadLevelFile(*game, Level(count, objects))) << game->EndMessage;
    for (TDoodad* d : game->Doodads) d->Place();
    LinkLevelTeleports(*game);
  }
  TTeleDoodad* Pad(int i) { return static_cast<TTeleDoodad*>(Object(i)); }
  int EffectsAlive() {
    int n = 0;
    for (int i = 0; i < game->FrontLayer->Count(); ++i)
      if (game->FrontLayer->Items(i)->Kind == okEffect) ++n;
    return n;
  }
};

// A pad skips itself and takes the first three that remain, so pads 3, 4 and 5 all lead to 0, 1
// and 2. Pads 4 and 5 are therefore nobody's target and only send.
TEST_F(TeleportTest, EveryPadKeepsTheFirstThreeOthersInLevelOrder) {
  Pads(6);
  const std::vector<std::vector<int>> expected = {
      {1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("pad " + std::to_string(i));
    ASSERT_EQ(Pad(i)->TargetCount, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Pad(i)->Targets[k], Pad(expected[i][k]));
  }
}

TEST_F(TeleportTest, ALonePadSendsNobody) {
  Pads(1);
  TPlayer* p = AddPlayer(100, 100);
  Pad(0)->Collide(p, false);
  EXPECT_FALSE(p->PlacementDue);
  EXPECT_EQ(EffectsAlive(), 0);
}

TEST_F(TeleportTest, ArrivalIsBlockedForTwoSecondsForThatPlayerOnly) {
  Pads(2);
  TPlayer* a = AddPlayer(10, 10);
  TPlayer* b = AddPlayer(300, 10);
  struct Step {
    const char* what;
    TPlayer* who;
    int pad;
    bool byBullet;
    uint32_t at;  // ms after the first jump
    bool sent;
  };
  // The block sits on the pad of arrival and names one player. The first jump blocks pad 1 for a
  // until 2000, so b may use it at 20 while a may not at 1999; at exactly 2000 it is open again.
  // That jump blocks pad 0 until 4000, so at 5000 only the bullet flag can be what stops the last
  // step.
  const Step steps[] = {
      {"a walks into pad 0", a, 0, false, 0, true},
      {"a walks on at pad 1 at once", a, 1, false, 10, false},
      {"b is not blocked at pad 1", b, 1, false, 20, true},
      {"a still blocked at 1999 ms", a, 1, false, 1999, false},
      {"a goes on at 2000 ms", a, 1, false, 2000, true},
      {"a bullet never teleports", a, 0, true, 5000, false},
  };
  const uint32_t start = now;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    now = start + s.at;
    // Nothing in this loop carries out the requested move, so the request of an earlier jump would
    // still be set and make a refused step look like a sent one.
    s.who->PlacementDue = false;
    s.who->HasPlaceRequest = false;
    const int effects = EffectsAlive();
    Pad(s.pad)->Collide(s.who, s.byBullet);
    EXPECT_EQ(s.who->PlacementDue, s.sent);
    if (s.sent) {
      // With two pads the only possible target is the other one, so no random choice enters the
      // check.
      const TTeleDoodad* target = Pad(1 - s.pad);
      EXPECT_EQ(s.who->PlaceRequest.X, target->Rect.x);
      EXPECT_EQ(s.who->PlaceRequest.Y, target->Rect.y);
      EXPECT_EQ(target->Arrival, s.who);
      EXPECT_EQ(target->BlockUntil, now + 2000);
      // A jump adds two flashes, one where the player leaves and one where he arrives; a refused
      // touch adds none.
      EXPECT_EQ(EffectsAlive(), effects + 2);
    } else {
      EXPECT_EQ(EffectsAlive(), effects);
    }
  }
}

TEST_F(TeleportTest, TheFlashPlaysBackwardsWhereThePlayerLeaves) {
  Pads(2);
  // The player stands away from pad 0, which is at (100, 200), so the check can tell a flash at
  // the player's own corner from one at the pad.
  TPlayer* p = AddPlayer(33, 44);
  Pad(0)->Collide(p, false);
  ASSERT_EQ(EffectsAlive(), 2);
  std::vector<const TGameObject*> effects;
  for (int i = 0; i < game->FrontLayer->Count(); ++i)
    if (game->FrontLayer->Items(i)->Kind == okEffect) effects.push_back(game->FrontLayer->Items(i));
  // The two are told apart by their order in the front layer alone: the leaving flash has to be
  // added before the arriving one.
  const auto* leave = static_cast<const TEffect*>(effects[0]);
  const auto* arrive = static_cast<const TEffect*>(effects[1]);
  EXPECT_TRUE(leave->Reverse);
  EXPECT_EQ(leave->Rect.x, 33);
  EXPECT_EQ(leave->Rect.y, 44);
  EXPECT_FALSE(arrive->Reverse);
  EXPECT_EQ(arrive->Rect.x, Pad(1)->Rect.x);
  EXPECT_EQ(arrive->FirstImage, 2);
  EXPECT_EQ(arrive->FrameCount, 3);
}

}  // namespace
}  // namespace zf::testing
