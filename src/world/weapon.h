#pragma once
// Weapons (the weapon table of "data.xml"), bullets and beam heads, and the
// glowing bar a beam leaves where it stops.
#include <array>
#include <cstdint>
#include <string>

#include "media/blitter.h"  // TLColor, TLGraphic
#include "world/gameobject.h"

namespace zf {

class TPlayer;

// One death animation: the sprite shift per side (1 front, 2 back) and facing
// (1 left, 2 right, 3 up, 4 down), and per side a frame held for some steps.
struct TDeathMove {
    int16_t X = 0;
    int16_t Y = 0;
};
struct TDeathHold {
    int32_t Frame = 0;
    int32_t Time = 0;
};
struct TDeathAnimation {
    TDeathMove Moves[2][4];  // [side - 1][facing - 1]
    TDeathHold Hold[2];      // [side - 1]
    const TDeathMove& Move(int side, int facing) const { return Moves[side - 1][facing - 1]; }
};
// Death types 1 to 5 at index 0 to 4.
using TDeathTable = std::array<TDeathAnimation, 5>;

constexpr int kWeaponCount = 5;
constexpr int kDeathTypeCount = 5;

// Weapon types of the "/Type" key.
enum : int32_t { wtOther = 0, wtBullet = 1, wtBeam = 2 };

// Reads the "/Type" text: trimmed and lowered, "bullet" 1, "beam" 2, else 0.
int32_t ParseWeaponType(const std::string& text);

class TWeapon {
public:
    // Reads weapon Index (1..5) of the weapon table in DataConfig. A death type
    // outside 1..5 or an empty bullet picture name raises std::runtime_error.
    TWeapon(TPlayer* owner, const TDeathTable& deaths, uint8_t index);

    bool CanFire() const;
    void Fire(TPlayer* shooter);
    void Reload();
    bool MagazineEmpty() const { return Fired >= BulletCount; }

    uint8_t Index = 0;
    TDeathTable Deaths{};  // shifts scaled to the screen
    float BulletSpeed = 6.0f;
    uint32_t ReloadDone = 0;
    TPlayer* Owner = nullptr;
    int32_t NormalDeath = 1;
    int32_t BrutalDeath = 1;
    uint8_t HopCount = 0;
    int32_t Cadency = 120;
    uint32_t NextShot = 0;
    int32_t ReloadTime = 6000;
    int32_t JumpCount = 0;
    bool Automat = true;
    int32_t WeaponType = wtBullet;
    TLGraphic* BulletGraphic = nullptr;  // shared through the game's repository
    std::string Name;
    float RandomAspect = 0.0f;
    TVector Muzzle[4]{};  // by facing - 1
    uint8_t Clips = 1;
    uint8_t BulletCount = 24;
    uint8_t Frags = 1;
    uint8_t Fired = 0;
    uint8_t BulletsPerShot = 1;
};

class TBullet : public TGameObject {
public:
    // Joins CurrentGame's bullet list (and its index by id, which it leaves
    // when it is freed).
    TBullet(TWeapon* weapon, uint16_t id);
    ~TBullet() override;

    void AfterNetUpdate() override;
    void Update() override;
    void UpdateClient() override;
    void Draw() override;
    // Stops the bullet at a point; a beam head leaves its bar.
    void Die(int16_t atX, int16_t atY);

    TWeapon* Weapon = nullptr;
    uint8_t WeaponSlot = 0;
    uint8_t OwnerNumber = 0;
    int32_t Range = 0;
    int32_t NormalDeath = 1;
    int32_t BrutalDeath = 1;
    int32_t Steps = -1;
    uint8_t HopCount = 0;
    bool Dead = false;
    TLGraphic* Graphic = nullptr;
    int32_t BulletType = wtBullet;
    TPlayer* Owner = nullptr;

private:
    bool LeftScreen() const;
    void Advance();
};

class TBeamEffect : public TGameObject {
public:
    // Direction 1 left, 2 right, 3 up, 4 down; joins the middle layer and the
    // animated objects of CurrentGame.
    TBeamEffect(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX, int16_t toY);
    ~TBeamEffect() override;

    void Update() override;
    void UpdateClient() override;
    void Draw() override;
    // Beam flashes made and not yet freed.
    static int Live() { return live_; }

    SDL_Rect Bar{};
    TLColor Color{};
    int32_t Age = 0;
    int16_t EndX = 0;
    int16_t EndY = 0;
    uint8_t Direction = 0;

private:
    inline static int live_ = 0;
};

}  // namespace zf
