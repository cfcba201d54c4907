#pragma once
// Pick-ups that come and go on the field, short frame effects, and the rising
// frag numbers over a victim.
#include <cstdint>
#include <vector>

#include "media/blitter.h"
#include "world/gameobject.h"

namespace zf {

class TPlayer;


// A pick-up: bobs in place for 101 steps unless a player walks into it.
class TPopup : public TGameObject {
 public:
  static constexpr int32_t LifeSteps = 100;  // gone in the step after Age passes this
  explicit TPopup(TLGraphic* Graphic);
  // Leaves the pick-up list, Animated and the middle layer.
  ~TPopup() override;

  int32_t Age = 0;
  bool Removed = false;         // taken or expired; no longer reacts
  TLGraphic* Graphic = nullptr;  // shared with the sprite tables
  int32_t Bob = 0;
  int32_t BobRange = 10;

  void Update() override;
  void UpdateClient() override;  // the bobbing
  void Draw() override;
  // A random free place below the top band of 100 design points.
  virtual void Place();
  // The spot X, Y (screen pixels) as given, for picture and collision box.
  void PlaceAt(int16_t X, int16_t Y);
};

// Gives its weapon, or one more magazine of it.
class TWeaponPopup : public TPopup {
 public:
  // Weapon 1..5; any other number leaves the pick-up unplaced with weapon 0.
  explicit TWeaponPopup(uint8_t Weapon);
  // At the host's spot X, Y (screen pixels), without a search: a network
  // client's copy of the host's pick-up.
  TWeaponPopup(uint8_t Weapon, int16_t X, int16_t Y);
  uint8_t Weapon = 0;
  void Collide(TGameObject* Other, bool ByBullet) override;
};

// Gives 100 steps of shield.
class TShieldPopup : public TPopup {
 public:
  static constexpr uint8_t ShieldSteps = 100;
  TShieldPopup();
  // At the host's spot X, Y (screen pixels), without a search.
  TShieldPopup(int16_t X, int16_t Y);
  void Collide(TGameObject* Other, bool ByBullet) override;
};

// A frame animation played once at a point, two steps per frame.
class TEffect : public TGameObject {
 public:
  // Frames EffectImages[FirstImage .. FirstImage + FrameCount - 1]; names past
  // the table are left out. Joins the front layer and Animated.
  TEffect(uint8_t FirstImage, uint8_t FrameCount, int16_t X, int16_t Y, bool Reverse);
  ~TEffect() override;

  std::vector<TLGraphic*> Frames;  // shared, not owned
  int32_t Tick = 0;
  uint8_t FirstImage = 0;
  uint8_t FrameCount = 0;
  bool Reverse = false;

  // The frame drawn at the current tick; -1 when there is none.
  int32_t FrameIndex() const;
  // Effects made and not yet freed.
  static int Live() { return live_; }
  void Update() override;
  void UpdateClient() override { Update(); }
  void Draw() override;

 private:
  inline static int live_ = 0;
};

// The frags of a kill, in the killer's colour with a dark outline, rising and
// fading over 20 steps above the victim.
class TFragFloatie : public TGameObject {
 public:
  static constexpr int32_t LifeSteps = 20;
  TFragFloatie(TPlayer* Player, uint8_t Frags, int32_t Color);
  ~TFragFloatie() override;

  TLGraphic* OutlineText = nullptr;  // owned
  TLGraphic* ColorText = nullptr;    // owned
  int32_t Age = 0;

  // Pixels risen per step: ScaleY(3), at least 1.
  static int32_t RiseStep();
  void Update() override;
  void UpdateClient() override { Update(); }
  void Draw() override;
};

}  // namespace zf
