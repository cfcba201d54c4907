// Firing cadence and magazines, bullet flight and hits, beams.
#include "world_fixture.h"

#include <stdlib.h>

#include <cmath>

#include "media/gameblitter.h"

namespace zf::test {
namespace {

// Follows a shot from the weapon table to the end of its flight. A player's weapons read
// DataConfig when the player is made, so a test with its own table loads it before AddPlayer. Fire
// puts bullets into game->Bullets, and each Step moves them and advances the test clock now by
// kStepMs, 55 ms, which makes cadence and reload times exact. ShotSteps finds the steps that fired
// by watching the weapon's Fired count, while several flight tests build a TBullet by hand and
// call Update without stepping the world.
class WeaponTest : public WorldTest {
protected:
    // Shots fired by a player holding fire over `steps` world steps.
    std::vector<int> ShotSteps(TPlayer* p, uint8_t weapon, int steps) {
        p->OwnedWeapons |= static_cast<uint8_t>(1u << weapon);
        p->CurrentWeapon = weapon;
        std::vector<int> shots;
        // Fire is still held when this returns; a caller that wants a fresh press has to release
        // it first.
        Press(p, paFire);
        for (int i = 1; i <= steps; ++i) {
            uint8_t before = p->Weapons[weapon]->Fired;
            Step();
            // Any difference counts, not just a rise: a new magazine sets Fired back to 0.
            if (p->Weapons[weapon]->Fired != before) shots.push_back(i);
        }
        return shots;
    }
};

TEST_F(WeaponTest, TheWeaponTableFillsInItsDefaults) {
    // The name has no default and must be given; the other attributes may be left out.
    DataConfig->LoadFromString(R"(<CONFIG><Weapon1 Name="a.png"/><Weapon2 Name="a.png"/>
        <Weapon3 Name="a.png"/><Weapon4 Name="a.png"/><Weapon5 Name="a.png" Type="laser"/></CONFIG>)");
    TPlayer* p = AddPlayer(300, 300);
    const TWeapon& w = *p->Weapons[1];
    EXPECT_EQ(w.BulletCount, 24);
    EXPECT_EQ(w.Cadency, 120);
    EXPECT_TRUE(w.Automat);
    EXPECT_EQ(w.ReloadTime, 6000);
    EXPECT_EQ(w.Frags, 1);
    EXPECT_EQ(w.NormalDeath, 1);
    EXPECT_EQ(w.BrutalDeath, 1);
    EXPECT_EQ(w.JumpCount, 0);
    EXPECT_FLOAT_EQ(w.BulletSpeed, 6);
    EXPECT_FLOAT_EQ(w.RandomAspect, 0.3f);
    EXPECT_EQ(w.WeaponType, wtBullet);
    // A type name such as laser ends as wtOther, not as an error. The next line shows that case
    // and surrounding blanks do not matter.
    EXPECT_EQ(p->Weapons[5]->WeaponType, wtOther);
    EXPECT_EQ(ParseWeaponType(" Beam \t"), wtBeam);
}

// Reload times are given in seconds and kept as 32-bit milliseconds: 2147484 x 1000 = 2147484000
// is above 2147483647, so 2147483 is the largest accepted. Negative times are refused as well, and
// a picture name may not contain a path.
TEST_F(WeaponTest, ABadWeaponTableIsReportedWhenThePlayerIsMade) {
    struct Case {
        const char* attrs;
        const char* mentions;
    } cases[] = {
        {R"(Name="a.png" NormalDeath="6")", "Weapon1/NormalDeath"},
        {R"(Name="a.png" BrutalDeath="0")", "Weapon1/BrutalDeath"},
        {R"(Name="")", "Weapon1/Name"},
        {R"(BulletCount="3")", "Weapon1/Name"},
        {R"(Name="../../etc/passwd")", "plain file name"},
        // reload times whose milliseconds do not fit
        {R"(Name="a.png" ReloadTime="2147484")", "Weapon1/ReloadTime is 2147484"},
        {R"(Name="a.png" ReloadTime="2147483647")", "Weapon1/ReloadTime"},
        {R"(Name="a.png" ReloadTime="-1")", "Weapon1/ReloadTime"},
        {R"(Name="a.png" ReloadTime="-2147484")", "Weapon1/ReloadTime"},
    };
    for (const Case& c : cases) {
        // Loading accepts the table as it is; the values are checked only when the player builds
        // its weapons.
        DataConfig->LoadFromString(std::string("<CONFIG><Weapon1 ") + c.attrs + "/></CONFIG>");
        try {
            AddPlayer(300, 300);
            // Reached only if nothing was thrown; without it a value that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.attrs << " was accepted";
        } catch (const std::runtime_error& e) {
            // The message has to name the element and attribute, or the rule broken, so that the
            // entry can be found in the table.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST_F(WeaponTest, ExtremeWeaponTableValuesStayWithinTheirRanges) {
    // The largest values every field takes, and the first weapon at the
    // longest and shortest reload times there are.
    DataConfig->LoadFromString(R"(<CONFIG>
        <Weapon1 Name="a.png" ReloadTime="2147483" Cadency="2147483647" JumpCount="2147483647"
                 RandomAspect="2147483647" BulletSpeed="2147483647" HopCount="2147483647"/>
        <Weapon2 Name="a.png" ReloadTime="0" Cadency="-2147483648" RandomAspect="-2147483648"
                 BulletSpeed="-2147483648" BulletsPerShot="3"/>
        <Weapon3 Name="a.png"/><Weapon4 Name="a.png"/><Weapon5 Name="a.png"/></CONFIG>)");
    TPlayer* p = AddPlayer(300, 300);
    EXPECT_EQ(p->Weapons[1]->ReloadTime, 2147483000);
    EXPECT_EQ(p->Weapons[2]->ReloadTime, 0);
    // Shots thrown far off the screen by the spread stay off it, in every
    // step, whatever their speed; none wraps back onto the field.
    for (uint8_t w : {uint8_t{1}, uint8_t{2}}) {
        p->OwnedWeapons |= static_cast<uint8_t>(1u << w);
        p->CurrentWeapon = w;
        for (int shot = 0; shot < 10; ++shot) {
            // Clears the cadence wait and the magazine, so that even the longest Cadency lets all
            // ten shots out.
            p->Weapons[w]->NextShot = 0;
            p->Weapons[w]->Fired = 0;
            TBullet* b = FireOne(p, w);
            ASSERT_NE(b, nullptr);
            for (int step = 0; step < 3 && !b->Dead; ++step) {
                // Position is a float but the box has 16-bit coordinates. Cut down to 16 bits, a
                // bullet at x = 65836 would show up at 65836 - 65536 = 300, in the middle of the
                // field, and hit things there.
                const bool far = std::fabs(b->Position.X) > 5000.0f || std::fabs(b->Position.Y) > 5000.0f;
                const bool onField = b->HitRect.x >= 0 && b->HitRect.x < 1024 && b->HitRect.y >= 0 &&
                                     b->HitRect.y < 768;
                EXPECT_FALSE(far && onField) << "weapon " << int(w) << " shot " << shot << " at ("
                                             << b->Position.X << ", " << b->Position.Y << ") has its box at ("
                                             << b->HitRect.x << ", " << b->HitRect.y << ")";
                b->Update();
            }
        }
    }
    Step(3);  // the bullets die off the screen and go
}

TEST_F(WeaponTest, BulletPicturesAreCachedUnderTheirFullPath) {
    // A room picture of the same file name is cached under its own path.
    TLGraphic room, shot;
    game->Repository->Add(GfxDir + "rooms/shot.png", &room);
    game->Repository->Add(GfxDir + "player/effects/shot.png", &shot);
    // The bare file name leads to the wrong picture, so a lookup without the folder would return
    // room.
    game->Repository->Add("shot.png", &room);
    TPlayer* p = AddPlayer(300, 300);
    // Made after the entries are in, since the constructor already looks the picture up.
    TWeapon w(p, game->Deaths, 1);
    EXPECT_EQ(w.BulletGraphic, &shot);
}

TEST_F(WeaponTest, CadenceDecidesTheStepsThatFire) {
    TPlayer* p = AddPlayer(300, 300);
    // Two steps are 110 ms, too short for 120, and three are 165. The wait counts from the actual
    // shot, not from the time it was due: otherwise the third shot, due 240 ms after the first,
    // would come at step 6 (275 ms) and not at step 7.
    EXPECT_EQ(ShotSteps(p, 1, 7), (std::vector<int>{1, 4, 7}));  // 120 ms: every third step
    TPlayer* q = AddPlayer(300, 500);
    EXPECT_EQ(ShotSteps(q, 2, 3), (std::vector<int>{1, 2, 3}));  // 0 ms: every step
}

TEST_F(WeaponTest, ANonAutomaticWeaponFiresOncePerPress) {
    TPlayer* p = AddPlayer(300, 300);
    p->Weapons[3]->Clips = 2;
    EXPECT_EQ(ShotSteps(p, 3, 4), (std::vector<int>{1}));  // holding the key gives one shot
    // The release readies the weapon again; without it the next press would count as the same
    // hold.
    Press(p, paFire, false);
    Press(p, paFire);
    Step();
    EXPECT_EQ(p->Weapons[3]->Fired, 0);  // the second round emptied it; the next magazine went in
    EXPECT_EQ(p->Weapons[3]->Clips, 1);
}

TEST_F(WeaponTest, TheFirstWeaponReloadsSixSecondsAfterItsLastRound) {
    TPlayer* p = AddPlayer(300, 300);
    TWeapon& w = *p->Weapons[1];
    for (int i = 0; i < 24; ++i) {
        // 200 ms is longer than the cadence of 120, so none of the 24 calls is refused.
        now += 200;
        w.Fire(p);
    }
    EXPECT_TRUE(w.MagazineEmpty());
    EXPECT_FALSE(w.CanFire());
    const uint32_t emptied = now;
    // Step adds kStepMs before the check, so the world sees exactly 5999 ms here and 6000 below:
    // the reload is due at the full time, not after it.
    now = emptied + 5999 - kStepMs;
    Step();
    EXPECT_TRUE(w.MagazineEmpty());
    now = emptied + 6000 - kStepMs;
    Step();
    EXPECT_EQ(w.Fired, 0);
}

TEST_F(WeaponTest, OneShotOfSeveralBulletsUsesOneRound) {
    TPlayer* p = AddPlayer(300, 300);
    p->OwnedWeapons |= 1u << 2;
    p->Weapons[2]->Fire(p);
    EXPECT_EQ(game->Bullets->Count(), 3);
    EXPECT_EQ(p->Weapons[2]->Fired, 1);
}

TEST_F(WeaponTest, AnEmptyPickedUpWeaponTakesTheNextMagazineThenIsDropped) {
    TPlayer* p = AddPlayer(300, 300);
    p->OwnedWeapons |= (1u << 3) | (1u << 4);
    p->CurrentWeapon = 3;
    // Clips includes the magazine in the weapon: two magazines of two rounds give four taps before
    // it is dropped.
    p->Weapons[3]->Clips = 2;
    // The release at the end makes each tap a new press, which a non-automatic weapon needs.
    auto tap = [&] {
        Press(p, paFire);
        Step();
        Press(p, paFire, false);
    };
    tap();
    tap();  // the magazine of two rounds is empty: the second one goes in
    EXPECT_EQ(p->Weapons[3]->Clips, 1);
    EXPECT_EQ(p->Weapons[3]->Fired, 0);
    EXPECT_EQ(p->CurrentWeapon, 3);
    tap();
    tap();  // used up: dropped, the next owned weapon is taken
    EXPECT_FALSE(p->Owns(3));
    EXPECT_EQ(p->CurrentWeapon, 4);
}

TEST_F(WeaponTest, ABulletWaitsAtTheMuzzleForOneStepThenFlies) {
    TPlayer* p = AddPlayer(100, 300, paRight);
    Press(p, paFire);
    Step();
    // Keeps the count at one bullet during the following steps.
    Press(p, paFire, false);
    ASSERT_EQ(game->Bullets->Count(), 1);
    TBullet* b = game->Bullets->Items(0);
    // Centre of the sprite plus the right muzzle (50, 7).
    EXPECT_EQ(b->HitRect.x, 100 + 50 + 50);
    EXPECT_EQ(b->HitRect.y, 300 + 50 + 7);
    // Uses up the wait: the box is still at 200 afterwards, and the flight starts with the next
    // step.
    Step();
    EXPECT_EQ(b->HitRect.x, 200);
    Step();
    EXPECT_EQ(b->HitRect.x, 200 + 96);  // bullet speed 6 x walking speed 16
}

TEST_F(WeaponTest, RangeAndScreenEdgesEndAFlight) {
    TPlayer* p = AddPlayer(100, 100, paRight);
    struct Case {
        const char* what;
        uint8_t weapon;
        int startX;
        int moves;  // moves made, the one it dies in included
        float speed = 6;
    } cases[] = {
        {"range 2 dies after its third move", 4, 200, 3},
        {"no range flies to the edge", 1, 200, 9},  // 200 + 96k + 8 > 1024 first at k = 9
        {"touching the right edge exactly flies on", 1, 1016 - 96, 2},
        {"far too fast for the screen: gone at once, never wrapped back", 1, 200, 1, 4096.5f},
    };
    // A bullet dies once its right edge is beyond 1024: from 920 the first move ends at 1016 + 8 =
    // 1024 and it flies on, the second takes it out. In the last case one move is 4096.5 x 16 =
    // 65544 pixels, to 65744; wrapped to 16 bits that would be 208, back on the field, so the edge
    // test must not rely on a wrapped box.
    for (const Case& c : cases) {
        auto* b = new TBullet(p->Weapons[c.weapon].get(), 1);
        b->Owner = p;
        b->Speed = c.speed;
        b->Velocity = {16, 0};
        b->Position = {static_cast<float>(c.startX), 500};
        b->HitRect.x = static_cast<Sint16>(c.startX);
        b->HitRect.y = 500;
        // With Steps at 0 the wait at the muzzle is over, and the first Update already moves the
        // bullet.
        b->Steps = 0;
        int moves = 0;
        // The limit turns a bullet that never dies into a failed count, not an endless loop.
        while (!b->Dead && moves < 50) {
            b->Update();
            ++moves;
        }
        EXPECT_EQ(moves, c.moves) << c.what;
    }
}

TEST_F(WeaponTest, ABulletTouchesWhatItPassesAndStopsAtTheFirstSolidThing) {
    TPlayer* p = AddPlayer(0, 450, paRight);
    Box* pickup = AddBox(300, 480, 20, 40, false, false);
    Box* wall = AddBox(340, 440, 2, 120, true, true);  // thin, between two positions
    Box* behind = AddBox(500, 440, 20, 120, true, true);
    auto* b = new TBullet(p->Weapons[1].get(), 1);
    b->Owner = p;
    b->Speed = 6;
    b->Velocity = {16, 0};
    b->Position = {250, 500};
    b->HitRect.x = 250;
    b->HitRect.y = 500;
    b->Steps = 0;
    // The move ends with the box at 346 to 354, clear of the wall at 340 to 342, so only the swept
    // path can find it. The pick-up is not solid: it is told of the hit and the bullet goes on to
    // the wall.
    b->Update();  // 250 -> 346: crosses the pick-up and the thin wall
    EXPECT_EQ(pickup->touches, 1);
    EXPECT_TRUE(pickup->lastByBullet);
    EXPECT_EQ(wall->touches, 1);
    EXPECT_EQ(behind->touches, 0);
    EXPECT_TRUE(b->Dead);
}

TEST_F(WeaponTest, ABulletKillsTheFirstPlayerOnItsWayAndStopsThere) {
    TPlayer* shooter = AddPlayer(0, 300, paRight);
    TPlayer* victim = AddPlayer(300, 300);
    TPlayer* second = AddPlayer(500, 300);
    shooter->Weapons[1]->Fire(shooter);
    // The muzzle is at x = 100. After one step of waiting the bullet reaches 196, 292 and 388, so
    // the fourth step crosses the victim's box, which starts at 330; six steps leave some room.
    for (int i = 0; i < 6 && !victim->IsDying(); ++i) Step();
    EXPECT_TRUE(victim->IsDying());
    EXPECT_EQ(victim->AnimFrame, 2);  // died in the bullet pass, stepped once in the same step
    EXPECT_FALSE(second->IsDying());
    Step();
    EXPECT_EQ(game->Bullets->Count(), 0);  // the dead bullet went at the next bullet pass
    EXPECT_EQ(game->MiddleLayer->Items(0), victim);  // a dying player is drawn beneath the rest
}

// Going right or down, the head's own size is taken off the length: 500 - 100 - 20 = 380. Going
// left or up the bar covers the whole way from the start, 500 - 100 = 400. In the last case 110 -
// 100 - 20 = -10 is raised to 1.
TEST_F(WeaponTest, BeamBarsRunFromTheStartBoxToTheEndPoint) {
    struct Case {
        uint8_t dir;
        SDL_Rect from;
        int16_t toX, toY;
        SDL_Rect bar;
    } cases[] = {
        {paRight, {100, 200, 20, 10}, 500, 205, {100, 200, 380, 10}},
        {paLeft, {500, 200, 20, 10}, 100, 205, {100, 200, 400, 10}},
        {paUp, {300, 500, 10, 20}, 305, 100, {300, 100, 10, 400}},
        {paDown, {300, 100, 10, 20}, 305, 500, {300, 100, 10, 380}},
        {paRight, {100, 200, 20, 10}, 110, 205, {100, 200, 1, 10}},  // at least 1
    };
    for (const Case& c : cases) {
        // The constructor enters the beam in the game's lists, and the game frees it, so there is
        // no delete here.
        auto* beam = new TBeamEffect(2, c.dir, c.from, c.toX, c.toY);
        EXPECT_EQ(beam->Bar.x, c.bar.x);
        EXPECT_EQ(beam->Bar.y, c.bar.y);
        EXPECT_EQ(beam->Bar.w, c.bar.w) << int(c.dir);
        EXPECT_EQ(beam->Bar.h, c.bar.h) << int(c.dir);
        EXPECT_EQ(beam->Color.B, 100);
    }
}

TEST_F(WeaponTest, ABeamStopsAtAWallAndItsBarLivesTwoSteps) {
    TPlayer* p = AddPlayer(100, 300, paRight);
    AddBox(800, 250, 20, 200);
    p->OwnedWeapons |= 1u << 5;
    p->Weapons[5]->Fire(p);
    Step(2);  // first step at the muzzle, then one move of 640 px reaches the wall
    // The player and the bar; the wall is in the back layer.
    ASSERT_EQ(game->MiddleLayer->Count(), 2);
    // The layer is kept in drawing order, so the bar is found by its kind and not by a fixed
    // index.
    auto* beam = static_cast<TBeamEffect*>(game->MiddleLayer->Items(1)->Kind == okBeam
                                              ? game->MiddleLayer->Items(1)
                                              : game->MiddleLayer->Items(0));
    ASSERT_EQ(beam->Kind, okBeam);
    EXPECT_EQ(beam->Bar.x, 200);                   // the head's start box
    EXPECT_EQ(beam->Bar.x + beam->Bar.w, 810 - 8);  // the wall's centre minus the head's width
    Step();
    EXPECT_EQ(game->MiddleLayer->IndexOf(beam), -1);
}

// A real 2-D blitter on the dummy video driver that counts its fills.
class CountingBlitter : public TLMyBlitterSDL {
public:
    using TLMyBlitterSDL::TLMyBlitterSDL;
    // Counts the call and still draws, so the real fill code runs too.
    void FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) override {
        ++fills;
        TLMyBlitterSDL::FillRect(target, rect, color);
    }
    // Counts the request only; the display mode stays as it is.
    bool ToggleFullScreen(TLGraphic*&) override {
        ++toggles;
        return false;
    }
    int fills = 0;
    int toggles = 0;
};

TEST_F(WeaponTest, BeamDrawingEndsForEveryDirectionAndAltEnterTogglesWithEitherAlt) {
    // Has to come before SDL_Init, which reads the variable. The 0 keeps a driver that is already
    // set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    TLGraphic* screen = nullptr;
    auto* blitter = new CountingBlitter(screen, 1024, 768, 32, 0);
    Blitter = blitter;
    Screen = screen;
    // Goes beyond the four directions on purpose: whatever the value, Draw has to fill something
    // and come to an end, and the upper limit catches a loop that runs on too long.
    for (uint8_t dir = 0; dir <= 6; ++dir) {
        TBeamEffect beam(1, dir, {100, 100, 16, 16}, 400, 400);
        blitter->fills = 0;
        beam.Draw();
        EXPECT_GT(blitter->fills, 0) << int(dir);
        EXPECT_LE(blitter->fills, 17) << int(dir);
    }

    struct Case {
        SDLMod mod;
        SDLKey key;
        bool toggles;
    } cases[] = {
        {KMOD_LALT, SDLK_RETURN, true},
        {KMOD_RALT, SDLK_KP_ENTER, true},
        {SDLMod(KMOD_LALT | KMOD_NUM | KMOD_CAPS), SDLK_RETURN, true},
        {KMOD_NONE, SDLK_RETURN, false},
        {SDLMod(KMOD_LALT | KMOD_LCTRL), SDLK_RETURN, false},
    };
    // Either Alt and either Enter key will do, and the lock keys are ignored, but Ctrl held as
    // well makes it a different combination.
    for (const Case& c : cases) {
        blitter->toggles = 0;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = c.mod;
        game->HandleEvent(e);
        EXPECT_EQ(blitter->toggles, c.toggles ? 1 : 0) << int(c.mod);
    }
    // The globals are cleared first so that nothing later reaches the deleted objects. The screen
    // is freed through the blitter, so it goes while the blitter still exists, and SDL shuts down
    // last.
    Blitter = nullptr;
    Screen = nullptr;
    blitter->FreeGraphic(screen);
    delete blitter;
    SDL_Quit();
}

}  // namespace
}  // namespace zf::test
