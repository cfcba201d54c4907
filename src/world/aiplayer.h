#pragma once
// The computer player: a driver that presses and releases its player's own
// keys, once per world step, exactly as a person at the keyboard would.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/gameobject.h"

namespace zf {

class TPlayer;

// The centre of a box, as floats.
TVector RectCentre(const SDL_Rect& Rect);
// The distance between two points.
float Distance(const TVector& A, const TVector& B);

class TAi {
 public:
  explicit TAi(TPlayer* Player);
  virtual ~TAi() = default;
  TAi(const TAi&) = delete;
  TAi& operator=(const TAi&) = delete;

  bool FireHeld = false;
  TPlayer* Player = nullptr;  // not owned
  int32_t Level = 1;          // skill level; nothing reads it yet

  virtual void SetLevel(int32_t NewLevel) { Level = NewLevel; }
  virtual void Think() = 0;

  // Key events through the player's own keys.
  void SetFire(bool Pressed);
  void Press(uint8_t Direction);  // 1 left, 2 right, 3 up, 4 down
  void ReleaseAll();
  // The player's key of a direction 1..4; 0 for anything else.
  uint16_t KeyOf(uint8_t Direction) const;
};

class TSimpleAi : public TAi {
 public:
  explicit TSimpleAi(TPlayer* Player);
  ~TSimpleAi() override;

  std::unique_ptr<TGameObjectList> InLine;     // referring: the objects in the line being examined
  std::array<TGameObject*, 5> Nearest{};       // [1..4] by direction; [0] unused
  uint8_t LastDir = 0;
  TVector LastPos{};
  uint8_t Unsticking = 0;
  uint8_t Blocked = 0;  // bit d: direction d did not move the player while it stood stuck
  uint8_t FleeDir = 0;
  bool Outgunned = false;

  // Walking without getting anywhere: a player that slides to and fro against
  // a small block never stands on the same point, yet goes nowhere. The last
  // kProgressSteps places of its player at the end of a step in which it
  // walked; when they all fit in a box of kProgressBoxSlides slides (8 pixels
  // at 1024 wide), it counts as stuck and steps aside, one way after the
  // other, until it is out of the box around the place where it found itself
  // stuck.
  static constexpr int kProgressSteps = 18;  // about a second of 55 ms steps
  static constexpr float kProgressBoxSlides = 4.0f;
  std::array<TVector, kProgressSteps> Walked{};
  int WalkedCount = 0;  // places kept, up to kProgressSteps
  int WalkedNext = 0;   // where the next one goes
  bool Escaping = false;  // stepping aside out of the box around EscapeFrom
  TVector EscapeFrom{};

  void Think() override;

  // The single decisions, open for tests.
  bool MustFlee();
  bool HasHigherWeapon() const;
  bool FindTarget(uint8_t& Direction);
  bool FindPopup(uint8_t& Direction) const;
  bool FindEnemy(uint8_t& Direction);
  // Keeps the player's place of this step; true when it walked for
  // kProgressSteps steps without leaving the box (the places are then forgotten).
  bool WalksOnTheSpot();
  // Whether A lies within the box of WalksOnTheSpot around B.
  bool InProgressBox(const TVector& A, const TVector& B) const;
  uint8_t DirectionTo(const TVector& V) const;
  static uint8_t Sidestep(uint8_t Direction);
  // The next way to try when the side-step Tried did not move the player either.
  uint8_t OtherWay(uint8_t Tried);
  static SDL_Rect FireStrip(const SDL_Rect& Box, uint8_t Direction);
  void Go(uint8_t Direction);
  void Flee(uint8_t Direction);
};

// The game's drivers, owned, in player-number order.
class TAiList {
 public:
  void Add(std::unique_ptr<TAi> Driver);
  void Add(TAi* Driver) { Add(std::unique_ptr<TAi>(Driver)); }
  TAi* Items(int Index) const;  // null outside the list
  int Count() const { return static_cast<int>(drivers_.size()); }
  void Clear() { drivers_.clear(); }
  void ThinkAll();

 private:
  std::vector<std::unique_ptr<TAi>> drivers_;
};

}  // namespace zf
