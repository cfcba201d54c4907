#pragma once
// One fighter in the arena.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "world/gamesetup.h"  // TPlayerKind
#include "world/gameobject.h"
#include "world/keylist.h"
#include "world/weapon.h"

namespace zf {

// Player states: 1 standing, 2 walking, 3..7 dying (death type + 2).
enum : uint8_t { psStanding = 1, psWalking = 2, psDying = 3 };

class TPlayer : public TGameObject {
public:
    // Joins CurrentGame's animated objects and middle layer; not yet placed.
    TPlayer(TPlayerKind kind, const TPlayerKeys& keys, uint8_t number, uint8_t color,
            const TDeathTable& deaths);
    ~TPlayer() override;

    void KeyEvent(uint16_t key, bool pressed);
    void AfterNetUpdate() override;
    void Update() override;
    void UpdateClient() override;
    void Draw() override;
    void Collide(TGameObject* other, bool byBullet) override;

    void Place();
    // A teleport asks for the player to be put at a point at its next step.
    void RequestPlacement(int16_t x, int16_t y);
    void NextWeapon();
    void Die(uint8_t killer, TBullet* bullet, int32_t deathType, const TVector& direction);
    static void AddScore(uint8_t number, uint8_t frags);
    void UpdateHitBox();
    bool OwnsKey(uint16_t key) const;
    bool IsDying() const { return State >= psDying; }
    // On the field and able to act: alive, placed, and not waiting for a new
    // random place after a respawn (a teleport's request keeps it on the field).
    bool OnField() const { return !IsDying() && Placed && !(PlacementDue && !HasPlaceRequest); }
    bool Owns(uint8_t weapon) const { return weapon >= 1 && weapon <= 5 && (OwnedWeapons & (1u << weapon)); }
    TWeapon* WeaponAt(uint8_t index) const { return index >= 1 && index <= 5 ? Weapons[index].get() : nullptr; }

    void LoadSpriteOffset();
    void ReadKeys();
    void ClientVelocity();
    void Move();
    void ResolveCollision(const TVector& old);
    void DrawShield(int16_t x, int16_t y);

    struct {
        int16_t X = 0, Y = 0;
    } HitOffset, SpriteOffset;
    struct {
        uint16_t H = 0, W = 0;
    } HitSize;
    std::string Name;
    struct {
        int16_t X = -1, Y = -1;
    } PlaceRequest;
    bool HasPlaceRequest = false;  // a teleport asked for a place
    bool Walking = false;
    TVector LastVelocity{};
    uint8_t Killer = 0;
    uint8_t KillFrags = 0;
    std::unique_ptr<TKeyList> KeyList;
    uint8_t CurrentWeapon = 1;
    uint8_t HoldCount = 0;
    uint32_t RespawnTime = 0;
    uint32_t FadeSpan = 0;
    uint8_t HoldFrame = 0;
    uint8_t DeathSide = 1;
    uint8_t OwnedWeapons = 1u << 1;  // bit n: weapon n is owned
    uint8_t Facing = paDown;
    uint8_t Shield = 0;
    uint8_t AnimFrame = 0;
    uint8_t State = psStanding;
    uint8_t Alpha = 255;
    bool Firing = false;
    bool PlacementDue = false;
    bool Placed = false;  // has been put on the field at least once
    TPlayerKeys Keys;
    std::array<std::unique_ptr<TWeapon>, 6> Weapons;  // [1..5]; [0] unused
    int32_t Color = 0;
    TPlayerKind PlayerKind{};
    uint16_t Ping = 0;

private:
    TVector VelocityOfFacing(uint8_t facing) const;
};

// Sounds of a player; the player argument is informational only.
void PlayShotSound(TPlayer* player, int32_t weaponType);
void PlaySpawnSound(TPlayer* player);
void PlayDeathSound(TPlayer* player);

// Text colour of a player colour index: 255 in its channels.
TLColor PlayerTextColor(int32_t color);

}  // namespace zf
