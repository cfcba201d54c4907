// Pick-ups, effects and frag numbers.
#include <gtest/gtest.h>

#include "world/popups.h"
#include "world_fixture.h"

namespace zf::testing {
namespace {

// Runs pick-ups, effects and frag numbers through their lives by calling Update, Draw and Collide
// directly, without a world step. Objects that are finished go into the game's Trash and stay
// readable there until EndStep empties it, so the tests look at an object first and at the lists
// afterwards. The fake blitter records what is drawn, and its list is cleared before a Draw that
// is to be checked.
class PopupTest : public WorldTest {
 protected:
  // A pick-up as the game makes one: it places itself, then joins the field.
  template <class T, class... Args>
  T* Spawn(Args... args) {
    T* p = new T(args...);
    // From here on the game owns the pick-up. It leaves through RemovePopup, its own timeout or a
    // player's touch; a test must not delete it.
    game->AddPopup(p);
    return p;
  }
  // The end of a world step: the trash is emptied.
  void EndStep() { game->Trash->Clear(); }
};

TEST_F(PopupTest, APickUpBobsAndGoesInItsHundredAndSecondStep) {
  auto* p = Spawn<TShieldPopup>();
  const int16_t y0 = p->Rect.y;
  const SDL_Rect hit = p->HitRect;
  // Step n is stored at index n - 1. So drift[9] is step 10 at the lowest point, drift[19] is step
  // 20 back at the start, and drift[30] is step 31, eleven further down.
  std::vector<int> drift;
  for (int step = 1; step <= 101; ++step) {
    p->Update();
    drift.push_back(p->Rect.y - y0);
    EXPECT_FALSE(p->Removed) << "step " << step;
  }
  // Sinks 10 in the first 10 steps, then rises for ten steps and sinks for eleven.
  EXPECT_EQ(drift[9], 10);
  EXPECT_EQ(drift[10], 9);
  EXPECT_EQ(drift[19], 0);
  EXPECT_EQ(drift[30], 11);
  // Only the picture bobs. The hit box keeps its place, so the chance to pick it up does not
  // change with the step.
  EXPECT_EQ(p->HitRect.x, hit.x);
  EXPECT_EQ(p->HitRect.y, hit.y);
  p->Update();  // step 102
  EXPECT_TRUE(p->Removed);
  EXPECT_TRUE(game->Trash->Contains(p));
  EndStep();
  // After the trash is emptied, p serves only as an address to look for in the lists.
  EXPECT_EQ(game->PopupCount(), 0);
  EXPECT_FALSE(game->MiddleLayer->Contains(p));
  EXPECT_FALSE(game->Animated->Contains(p));
}

TEST_F(PopupTest, PickUpsGiveWhatTheyCarryOnce) {
  struct Case {
    const char* name;
    int weapon;          // 0: a shield pick-up
    bool ownsWeapon;     // the player already has that weapon
    int shieldBefore;
    bool byBullet;
    int clipsAfter;      // of that weapon
    bool ownsAfter;
    int shieldAfter;
  };
  // A weapon has one magazine even before the player owns it, as the bullet case shows. A new
  // weapon therefore ends with 1, and an owned one with 1 + 1 = 2.
  const Case cases[] = {
      {"new weapon joins with one magazine", 3, false, 0, false, 1, true, 0},
      {"owned weapon gets one more magazine", 3, true, 0, false, 2, true, 0},
      {"shield is set to 100, not added", 0, false, 40, false, 0, false, 100},
      {"a bullet leaves a weapon in place", 4, false, 0, true, 1, false, 0},
      {"a bullet leaves a shield in place", 0, false, 5, true, 0, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame();
    TPlayer* p = AddPlayer(100, 100);
    p->Shield = static_cast<uint8_t>(c.shieldBefore);
    if (c.ownsWeapon) p->OwnedWeapons |= static_cast<uint8_t>(1u << c.weapon);
    TPopup* pick = c.weapon ? static_cast<TPopup*>(Spawn<TWeaponPopup>(static_cast<uint8_t>(c.weapon)))
                            : Spawn<TShieldPopup>();
    TWeapon* w = c.weapon ? p->WeaponAt(static_cast<uint8_t>(c.weapon)) : nullptr;
    // Five shots fired make the two outcomes visible: a new weapon goes back to 0, while an owned
    // or untouched one keeps 5.
    if (w) w->Fired = 5;
    pick->Collide(p, c.byBullet);
    EXPECT_EQ(pick->Removed, !c.byBullet);
    EXPECT_EQ(game->Trash->Contains(pick), !c.byBullet);
    if (w) {
      EXPECT_EQ(w->Clips, c.clipsAfter);
      EXPECT_EQ(p->Owns(static_cast<uint8_t>(c.weapon)), c.ownsAfter);
      // A new weapon comes loaded; a further magazine leaves the one in use alone.
      EXPECT_EQ(w->Fired, c.ownsAfter && !c.ownsWeapon ? 0 : 5);
      EXPECT_EQ(p->CurrentWeapon, 1);
    }
    EXPECT_EQ(p->Shield, c.shieldAfter);
  }
}

TEST_F(PopupTest, TheSecondPlayerInTheSameStepGetsNothing) {
  TPlayer* a = AddPlayer(100, 100);
  TPlayer* b = AddPlayer(300, 100);
  auto* pick = Spawn<TWeaponPopup>(uint8_t{5});
  pick->Collide(a, false);
  // The pick-up is already in the trash but still exists until the end of the step, so a second
  // player can touch it. Collide must then give nothing.
  pick->Collide(b, false);
  EXPECT_TRUE(a->Owns(5));
  EXPECT_FALSE(b->Owns(5));
  auto* shield = Spawn<TShieldPopup>();
  shield->Collide(b, false);
  shield->Collide(a, false);
  EXPECT_EQ(b->Shield, 100);
  EXPECT_EQ(a->Shield, 0);
}

TEST_F(PopupTest, AWeaponThatDoesNotExistIsNeitherLookedUpNorPlaced) {
  for (uint8_t weapon : {uint8_t{0}, uint8_t{6}, uint8_t{200}}) {
    SCOPED_TRACE(static_cast<int>(weapon));
    // This one does not join the game, so the test owns it and deletes it below.
    auto* pick = new TWeaponPopup(weapon);
    EXPECT_EQ(pick->Weapon, 0);
    EXPECT_EQ(pick->Graphic, nullptr);
    TPlayer* p = AddPlayer(0, 0);
    pick->Collide(p, false);  // nothing to give, nothing broken
    EXPECT_EQ(p->OwnedWeapons, 1u << 1);
    pick->Draw();
    delete pick;
  }
}

TEST_F(PopupTest, PickUpsLandBelowTheTopBandAndOffLevelObjects) {
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    Prepare(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    SCOPED_TRACE(w);
    for (int i = 0; i < 200; ++i) {
      auto* pick = Spawn<TWeaponPopup>(static_cast<uint8_t>(2 + i % 4));
      EXPECT_GE(pick->HitRect.y, ScaleY(100));
      EXPECT_LE(pick->HitRect.x + pick->HitRect.w, w);
      EXPECT_LE(pick->HitRect.y + pick->HitRect.h, h);
      // Removing it and emptying the trash in each round keeps 200 pick-ups from piling up on the
      // field.
      game->RemovePopup(pick->Id);
      EndStep();
    }
  }
}

TEST_F(PopupTest, ARemovedPickUpIsFreedOnceWhenTheGameEndsFirst) {
  auto* a = Spawn<TShieldPopup>();
  Spawn<TWeaponPopup>(uint8_t{2});
  // At the reset below, this pick-up is in the trash and the other is still on the field. Both
  // have to be freed, each once.
  game->RemovePopup(a->Id);
  game->RemovePopup(a->Id);  // twice in one step
  EXPECT_EQ(game->Trash->Count(), 1);
  game.reset();  // no end of step: the sanitizers see any second free
  EXPECT_EQ(CurrentGame, nullptr);
}

// ------------------------------------------------------------------- effects

TEST_F(PopupTest, EffectsPlayTwoStepsPerFrame) {
  struct Case {
    uint8_t first, count;
    bool reverse;
    std::vector<int> frames;  // drawn frame per tick, until it is gone
  };
  // The frame is tick / 2, or count - 1 - tick / 2 in reverse. An effect lasts 2 * count - 1
  // ticks: three frames give 5, one frame gives 1. With count 0 it still exists for one tick, with
  // frame -1.
  const Case cases[] = {
      {2, 3, false, {0, 0, 1, 1, 2}},
      {2, 3, true, {2, 2, 1, 1, 0}},
      {1, 1, false, {0}},
      {2, 0, false, {-1}},  // no frames: draws nothing, gone at its first step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.count) * 10 + c.reverse);
    TEffect* e = game->SpawnEffect(c.first, c.count, 40, 50, c.reverse);
    ASSERT_TRUE(game->FrontLayer->Contains(e));
    std::vector<int> frames;
    for (int tick = 0; !game->Trash->Contains(e); ++tick) {
      ASSERT_LT(tick, 20);
      blitter->Blits.clear();
      e->Draw();
      frames.push_back(e->FrameIndex());
      if (e->FrameIndex() >= 0) {
        ASSERT_EQ(blitter->Blits.size(), 1u);
        EXPECT_EQ(blitter->Blits[0].Graphic, EffectImages[c.first + e->FrameIndex()]);
        EXPECT_EQ(blitter->Blits[0].X, 40);
      } else {
        EXPECT_TRUE(blitter->Blits.empty());
      }
      e->Update();
    }
    EXPECT_EQ(frames, c.frames);
    // It has left the front layer while still waiting in the trash, so a finished effect is not
    // drawn again in that step.
    EXPECT_FALSE(game->FrontLayer->Contains(e));
    EndStep();
    EXPECT_FALSE(game->Animated->Contains(e));
  }
}

TEST_F(PopupTest, EffectFramesPastTheTableAreLeftOut) {
  TEffect* e = game->SpawnEffect(3, 4, 0, 0, false);  // 3, 4 and two that do not exist
  EXPECT_EQ(e->Rect.w, 34);
  // Tick 6 is frame 6 / 2 = 3, which asks for image 3 + 3 = 6, past the end of the table.
  e->Tick = 6;
  blitter->Blits.clear();
  e->Draw();
  EXPECT_TRUE(blitter->Blits.empty());
}

// --------------------------------------------------------------- frag numbers

TEST_F(PopupTest, FragNumbersRiseByTheScreenScaleAndFade) {
  struct Case {
    uint16_t w, h;
    int rise;
  };
  // The rises match 3 pixels scaled to the screen and rounded: at 800 by 600 that is 2.34, so 2,
  // and at 640 by 480 it is 1.875, also 2.
  for (const Case& c : {Case{1024, 768, 3}, Case{800, 600, 2}, Case{1280, 1024, 4}, Case{640, 480, 2}}) {
    SCOPED_TRACE(c.h);
    Prepare(c.w, c.h);
    // Twenty steps rise by at most 4 * 20 = 80 pixels, so a start near 400 keeps the number clear
    // of the top edge, where it would stop.
    TPlayer* victim = AddPlayer(200, 400);
    auto* f = new TFragFloatie(victim, 3, 2);
    game->FrontLayer->Add(f);
    game->Animated->Add(f);
    game->Floaties->Add(f);
    const int16_t y0 = f->Rect.y;
    EXPECT_EQ(f->Rect.y, 400 - f->Rect.h / 2);
    std::vector<int> alphas;
    for (int step = 0; step < 20; ++step) {
      f->Update();
      alphas.push_back(f->OutlineText->Alpha);
      EXPECT_EQ(f->Rect.y, y0 - c.rise * (step + 1));
    }
    EXPECT_EQ(alphas.front(), 255);
    // The alpha falls by a twentieth of 255 per step: 255 * 19 / 20 = 242.25 gives 242, and the
    // last step, 255 / 20 = 12.75, gives 13. The 21st Update removes the number.
    EXPECT_EQ(alphas[1], 242);
    EXPECT_EQ(alphas.back(), 13);
    EXPECT_FALSE(game->Trash->Contains(f));
    f->Update();
    EXPECT_TRUE(game->Trash->Contains(f));
    EndStep();
    EXPECT_FALSE(game->Floaties->Contains(f));
  }
}

TEST_F(PopupTest, FragNumbersStayOnTheScreen) {
  TPlayer* victim = AddPlayer(-60, 5);  // sprite sticking out at the top left
  auto* f = new TFragFloatie(victim, 12, 0);
  game->FrontLayer->Add(f);
  game->Animated->Add(f);
  game->Floaties->Add(f);
  EXPECT_EQ(f->Rect.x, 0);
  EXPECT_EQ(f->Rect.y, 0);
  f->Update();
  EXPECT_EQ(f->Rect.y, 0);
  ASSERT_NE(f->ColorText, nullptr);
  EXPECT_EQ(blitter->Rendered.back(), "12");
  blitter->Blits.clear();
  f->Draw();
  ASSERT_EQ(blitter->Blits.size(), 2u);
  EXPECT_EQ(blitter->Blits[0].Graphic, f->OutlineText);  // the outline goes under
  EXPECT_EQ(blitter->Blits[1].Graphic, f->ColorText);
}

}  // namespace
}  // namespace zf::testing
