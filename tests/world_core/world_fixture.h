/*
 * Tests built on WorldTest drive the world by hand: SetUp installs the clock hooks and the weapon
 * table, the test adds players and boxes, and Step moves time and runs the world. Everything
 * shares the counter `now`. A delay asked for through the hook adds to it at once instead of
 * sleeping, so runs take no real time. The game holds plain pointers to the boxes and to `bullet`,
 * both owned by the fixture, so it has to go first.
 */
#pragma once
// A small world without a screen: a game with its lists, a fake clock, a
// pinned random generator and a weapon table of our own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/weapon.h"

namespace zf::test {

// An object with a box that counts the touches it gets.
class Box : public TGameObject {
public:
    Box(int x, int y, int w, int h, bool solid = true) {
        Kind = okDoodad;
        // Positions are narrowed to signed 16 bits and sizes to unsigned 16 bits, so a negative
        // width would wrap to a large one.
        HitRect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                   static_cast<Uint16>(h)};
        Rect = HitRect;
        Solid = solid;
    }
    void Draw() override {}
    void Collide(TGameObject* other, bool byBullet) override {
        ++touches;
        lastByBullet = byBullet;
    }
    int touches = 0;
    bool lastByBullet = false;
};

inline const char* kWeaponTable = R"(<?xml version="1.0"?>
<CONFIG>
  <Weapon1 Name="shot.png" BulletCount="24" Cadency="120" ReloadTime="6" RandomAspect="0"/>
  <Weapon2 Name="shot.png" BulletCount="5" Cadency="0" RandomAspect="0" BulletsPerShot="3" Frags="2"/>
  <Weapon3 Name="shot.png" BulletCount="2" Cadency="0" RandomAspect="0" Automat="False"/>
  <Weapon4 Name="shot.png" BulletCount="10" RandomAspect="0" JumpCount="2" HopCount="5" NormalDeath="2" BrutalDeath="4"/>
  <Weapon5 Name="ray.png" Type=" Beam " BulletSpeed="40" RandomAspect="0" Frags="3"/>
</CONFIG>)";

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResX = 1024;
        ResY = 768;
        RandSeed(12345);
        SetGameTickSource([this] { return now; });
        SetWorldDelay([this](uint32_t ms) { now += ms; });
        // Loaded before the game is built, so that whatever is read from DataConfig from here on
        // comes from kWeaponTable.
        DataConfig = std::make_unique<TXMLConfig>();
        DataConfig->LoadFromString(kWeaponTable);
        game = std::make_unique<TMainWindow>();
        game->PlayerCount = 0;
        bullet.Width = 8;
        bullet.Height = 8;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would free `owned` before `game`; the
        // explicit reset turns that round.
        game.reset();
        // Both hooks capture `this`, so they must not outlive the fixture.
        SetGameTickSource({});
        SetWorldDelay({});
        DataConfig.reset();
    }

    // A placed, standing player at a sprite corner, facing `facing`.
    TPlayer* AddPlayer(int x, int y, uint8_t facing = paRight, TPlayerKind kind = pkLocal) {
        TPlayerKeys keys;
        // Ten codes apart, so players never share a key: the first gets 100 to 105, the second 110
        // to 115.
        const uint16_t base = static_cast<uint16_t>(100 + 10 * game->Players.size());
        keys.Up = base;
        keys.Down = base + 1;
        keys.Right = base + 2;
        keys.Left = base + 3;
        keys.Change = base + 4;
        keys.Fire = base + 5;
        // The list size before the push serves as the number, so the first player gets 0, its
        // index in Players.
        auto* p = new TPlayer(kind, keys, static_cast<uint8_t>(game->Players.size()),
                              static_cast<uint8_t>(game->Players.size()), game->Deaths);
        game->Players.push_back(p);
        game->PlayerCount = static_cast<int32_t>(game->Players.size());
        p->RequestPlacement(static_cast<int16_t>(x), static_cast<int16_t>(y));
        p->Place();
        // The size is forced after placement, and UpdateHitBox has to follow so that it works from
        // the 100 by 100 rectangle.
        p->Rect.w = 100;
        p->Rect.h = 100;
        p->UpdateHitBox();
        p->Facing = facing;
        // Weapons are counted from 1 here; all five share the fixture's one graphic.
        for (int i = 1; i <= 5; ++i) p->Weapons[i]->BulletGraphic = &bullet;
        return p;
    }
    Box* AddBox(int x, int y, int w, int h, bool solid = true, bool back = true) {
        auto* b = new Box(x, y, w, h, solid);
        owned.emplace_back(b);
        (back ? game->BackLayer : game->MiddleLayer)->Add(b);
        return b;
    }
    void Press(TPlayer* p, uint8_t action, bool down = true) {
        game->ApplyInput(MakeCommand(0, static_cast<uint8_t>(p->Id), action, down));
    }
    // One world step, 55 ms later.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Time moves first, so the update already sees the new tick; Step(3) adds 165 ms in
            // three updates.
            now += kStepMs;
            game->UpdateWorld();
        }
    }
    TBullet* FireOne(TPlayer* p, uint8_t weapon = 1) {
        p->Weapons[weapon]->Fire(p);
        // Gives the last bullet in the list, whichever shot it came from, and null only when the
        // list is empty.
        return game->Bullets->Count() ? game->Bullets->Items(game->Bullets->Count() - 1) : nullptr;
    }

    uint32_t now = 100000;
    TLGraphic bullet;
    std::unique_ptr<TMainWindow> game;
    std::vector<std::unique_ptr<Box>> owned;  // outlive the game: TearDown frees the game first
};

}  // namespace zf::test
