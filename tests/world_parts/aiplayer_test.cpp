// The computer player's choices, one world step of thinking at a time.
#include <gtest/gtest.h>

#include "world/aiplayer.h"
#include "world/popups.h"
#include "world_fixture.h"

namespace zf::testing {
namespace {

class AiTest : public WorldTest {
 protected:
  TPlayer* me = nullptr;
  std::unique_ptr<TSimpleAi> ai;

  void SetUp() override {
    WorldTest::SetUp();
    me = AddPlayer(500, 300);  // box (530, 330, 45, 50), centre (552.5, 355)
    ai = std::make_unique<TSimpleAi>(me);
  }
  void TearDown() override {
    ai.reset();
    WorldTest::TearDown();
  }

  uint8_t Walking() const { return me->KeyList->LastKey(); }
  // A pick-up put at a chosen box.
  TPopup* PickUpAt(int16_t x, int16_t y) {
    auto* p = new TShieldPopup();
    game->AddPopup(p);
    p->HitRect.x = x;
    p->HitRect.y = y;
    p->Rect = p->HitRect;
    return p;
  }
  // The driver's player moved on by the world step.
  void Moved(int dx, int dy) {
    MovePlayer(me, static_cast<int16_t>(me->Rect.x + dx), static_cast<int16_t>(me->Rect.y + dy));
  }
};

TEST_F(AiTest, ClimbsToItsBestWeaponOneStepAtATime) {
  me->OwnedWeapons |= (1u << 3) | (1u << 5);
  std::vector<int> held;
  for (int step = 0; step < 3; ++step) {
    ai->Think();
    held.push_back(me->CurrentWeapon);
  }
  EXPECT_EQ(held, (std::vector<int>{3, 5, 5}));
}

TEST_F(AiTest, ShootsAnEnemyInItsLineOfFire) {
  AddPlayer(200, 300);  // left of it, inside the left line
  ai->Think();
  EXPECT_EQ(Walking(), paLeft);
  EXPECT_TRUE(me->Firing);
  EXPECT_TRUE(ai->FireHeld);
  // A weapon that is not automatic lets go of the trigger after each shot; the
  // driver presses it again in the next step.
  me->Firing = false;
  Moved(-16, 0);
  ai->Think();
  EXPECT_TRUE(me->Firing);
}

TEST_F(AiTest, LinesOfFireSeeTheNearestLivingThingOnly) {
  struct Case {
    const char* name;
    bool pickUpBetween;
    bool dyingBetween;
    uint8_t expectWalk;
    bool expectFire;
  };
  const Case cases[] = {
      {"a pick-up between hides the enemy: go for the pick-up", true, false, paUp, false},
      {"a dying player between neither blocks nor is shot", false, true, paLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    me = AddPlayer(500, 300);
    ai = std::make_unique<TSimpleAi>(me);
    AddPlayer(100, 300);  // the enemy, far left in line
    if (c.pickUpBetween) PickUpAt(380, 320);
    if (c.dyingBetween) AddPlayer(300, 300)->State = 4;
    ai->Think();
    EXPECT_EQ(Walking(), c.expectWalk);
    EXPECT_EQ(me->Firing, c.expectFire);
  }
}

TEST_F(AiTest, LeavesTheLineOfABetterShieldedEnemyAndKeepsFleeing) {
  TPlayer* enemy = AddPlayer(200, 300);
  enemy->Shield = 50;
  ai->Think();
  const uint8_t away = Walking();
  EXPECT_TRUE(away == paUp || away == paDown);
  EXPECT_FALSE(me->Firing);
  for (int step = 0; step < 3; ++step) {
    Moved(0, away == paUp ? -2 : 2);  // still in the enemy's line
    ai->Think();
    EXPECT_EQ(Walking(), away);
    EXPECT_EQ(me->KeyList->Count, 1);
  }
}

TEST_F(AiTest, WithAnEmptyFirstWeaponItFleesAndDoesNotHunt) {
  TWeapon* w = me->WeaponAt(1);
  w->Fired = w->BulletCount;
  TPlayer* enemy = AddPlayer(100, 600);  // not in any line
  ai->Think();
  EXPECT_EQ(me->CurrentWeapon, 1);
  EXPECT_EQ(me->KeyList->Count, 0);  // no hunting with an empty gun
  MovePlayer(enemy, 100, 300);  // now in the left line
  ai->Think();
  EXPECT_EQ(me->CurrentWeapon, 1);
  EXPECT_TRUE(Walking() == paUp || Walking() == paDown);
  EXPECT_FALSE(me->Firing);
}

TEST_F(AiTest, StepsAsideWhenItDidNotMove) {
  AddPlayer(100, 600)->Shield = 0;  // someone to hunt: it walks off towards him
  ai->Think();
  const uint8_t first = Walking();
  ASSERT_NE(first, 0);
  ai->Think();  // the world did not move it: a wall
  const uint8_t side = Walking();
  if (first == paLeft || first == paRight)
    EXPECT_TRUE(side == paUp || side == paDown);
  else
    EXPECT_TRUE(side == paLeft || side == paRight);
  EXPECT_EQ(me->KeyList->Count, 1);
  EXPECT_EQ(ai->Unsticking, side);
  // The world never moves it: the side-step is blocked too, then the other
  // side, then the way back; walled in all round, it starts again across the
  // last way it tried.
  const auto opposite = [](uint8_t d) { return static_cast<uint8_t>(d % 2 == 1 ? d + 1 : d - 1); };
  std::vector<uint8_t> tried;
  for (int step = 0; step < 3; ++step) {
    ai->Think();
    tried.push_back(Walking());
    EXPECT_EQ(me->KeyList->Count, 1);
    EXPECT_EQ(ai->Unsticking, Walking());
  }
  EXPECT_EQ(tried[0], opposite(side));
  EXPECT_EQ(tried[1], opposite(first));
  EXPECT_EQ(tried[2] == paLeft || tried[2] == paRight, side == paLeft || side == paRight);
  // Once it moves, it thinks as before: off towards its goal again.
  Moved(0, 16);
  ai->Think();
  EXPECT_EQ(ai->Unsticking, 0);
}

TEST_F(AiTest, StepsAsideWhenItWalksWithoutGettingAnywhere) {
  // The world slides the walking player 2 pixels across its way at every
  // step: to and fro against a small block it goes nowhere, along a block it
  // gets past it.
  struct Case {
    const char* name;
    int slide[2];  // the slides of even and odd steps
    bool stuck;
  };
  const Case cases[] = {
      {"to and fro", {2, -2}, true},
      {"along", {2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    me = AddPlayer(500, 300);
    me->Placed = true;
    ai = std::make_unique<TSimpleAi>(me);
    AddPlayer(100, 600);  // someone to hunt, down there
    ai->Think();
    ASSERT_EQ(Walking(), paDown);
    int sideStepAt = 0;
    for (int step = 1; step <= 40 && sideStepAt == 0; ++step) {
      me->Walking = true;
      Moved(c.slide[step % 2], 0);
      ai->Think();
      if (ai->Unsticking != 0) sideStepAt = step;
      else EXPECT_EQ(Walking(), paDown) << "step " << step;
    }
    if (!c.stuck) {
      EXPECT_EQ(sideStepAt, 0);
      continue;
    }
    // About a second of walking on the spot, then a side-step across the way.
    EXPECT_EQ(sideStepAt, TSimpleAi::kProgressSteps);
    const uint8_t side = Walking();
    EXPECT_TRUE(side == paLeft || side == paRight);
    EXPECT_EQ(me->KeyList->Count, 1);
    // A side-step that only slides it about is no way out: the other side next.
    me->Walking = true;
    Moved(0, 2);
    ai->Think();
    EXPECT_EQ(Walking(), side == paLeft ? paRight : paLeft);
    // Out of the box: off towards its goal again.
    me->Walking = true;
    Moved(side == paLeft ? 16 : -16, 0);
    ai->Think();
    EXPECT_EQ(ai->Unsticking, 0);
    EXPECT_EQ(Walking(), paDown);
  }
}

TEST_F(AiTest, GoesForTheEarlierOfTwoEqualPickUps) {
  PickUpAt(536, 139);  // centre 200 above
  PickUpAt(536, 539);  // centre 200 below
  ai->Think();
  EXPECT_EQ(Walking(), paUp);
}

TEST_F(AiTest, ClosesTheSmallerDistanceFirst) {
  // v = own centre - goal; at 1024 wide one step is 16 pixels.
  struct Case {
    float x, y;
    uint8_t d;
  };
  const Case cases[] = {
      {200, 40, paUp},      // 200 left, 40 up: up first
      {200, 16, paLeft},    // within a step vertically: along the line
      {30, 200, paLeft},    // more than a step sideways: line up first
      {10, 200, paUp},      // within a step sideways: straight up
      {-30, -200, paRight},
      {-5, 5, paUp},
      {0, 0, paDown},
  };
  for (const Case& c : cases) EXPECT_EQ(ai->DirectionTo(TVector{c.x, c.y}), c.d) << c.x << "," << c.y;
}

TEST_F(AiTest, StandsWhenThereIsNothingToDo) {
  AddPlayer(100, 600)->Shield = 30;
  AddPlayer(800, 100)->State = 5;
  me->KeyList->Add(paRight);
  ai->LastDir = paRight;
  ai->Think();
  EXPECT_EQ(me->KeyList->Count, 0);
  EXPECT_FALSE(me->Firing);
  EXPECT_EQ(ai->LastPos.X, -1000.0f);
  ai->Think();  // standing still is not being stuck
  EXPECT_EQ(me->KeyList->Count, 0);
}

TEST_F(AiTest, NeedsNoKeyBindingsOfItsOwn) {
  // All six keys unbound (one code for every action): moving is still moving.
  me->Keys = TPlayerKeys{};
  AddPlayer(200, 300);
  ai->Think();
  EXPECT_EQ(Walking(), paLeft);
  EXPECT_EQ(me->CurrentWeapon, 1);
  EXPECT_TRUE(me->Firing);
}

TEST_F(AiTest, FireStripsReachFromTheBoxToTheScreenEdge) {
  const SDL_Rect box{530, 330, 45, 50};
  struct Case {
    uint8_t d;
    SDL_Rect strip;
  };
  const Case cases[] = {
      {paLeft, {0, 314, 530, 34}},
      {paRight, {575, 355, 449, 25}},
      {paUp, {545, 0, 30, 330}},
      {paDown, {515, 380, 30, 388}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = TSimpleAi::FireStrip(box, c.d);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}),
              std::vector<int>({c.strip.x, c.strip.y, c.strip.w, c.strip.h}))
        << "direction " << static_cast<int>(c.d);
  }
}

TEST_F(AiTest, TheListThinksForEveryDriverInOrder) {
  TPlayer* other = AddPlayer(100, 300);
  TAiList list;
  list.Add(new TSimpleAi(me));
  list.Add(std::make_unique<TSimpleAi>(other));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(2), nullptr);
  list.ThinkAll();
  EXPECT_EQ(Walking(), paLeft);
  EXPECT_EQ(other->KeyList->LastKey(), paRight);
}

}  // namespace
}  // namespace zf::testing
