#pragma once
// Level objects (walls, furniture, decorations, invisible blockers), teleports,
// and the level file that describes them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "world/gameobject.h"
#include "world/weapon.h"  // TDeathTable

namespace zf {

class TMainWindow;
class TPlayer;
class TXMLConfig;

// A level object. Its images come from the rooms folder and are shared through
// the game's graphics cache.
class TDoodad : public TGameObject {
 public:
  // ImageName "NIL" (exactly): no image. Throws std::runtime_error with a clear
  // text when an animated name breaks the frame rule or its first frame is missing.
  TDoodad(const std::string& ImageName, bool Animated);
  ~TDoodad() override = default;

  bool StepPending = false;  // advance one frame at the next step (styles 1 and 2)
  bool Running = false;      // the animation advances every step
  int16_t OfsX = 0, OfsY = 0;      // box offset (box size for an object without image), pixels
  int16_t ShiftX = 0, ShiftY = 0;  // box width and height, pixels
  int32_t Plane = 0;               // -1 back, 0 middle, 1 front, other: no layer
  int32_t Frame = 0;               // frame shown, from 0
  uint8_t Alpha = 255;             // opacity given to the frames
  std::vector<TLGraphic*> Frames;  // none for "NIL"; owned by the game's repository
  bool RandomPlace = false;
  bool Animated = false;  // cleared when a non-repeating animation ends
  int32_t AnimStyle = 0;  // 0 runs by itself; 1/2 a frame per player/bullet touch; 3/4 a run per touch
  bool NoBlockOnLastAnim = false;
  bool GoBelowOnLastAnim = false;
  bool RepeatAnim = false;

  // Frames of an image name; for an animated object also cuts the name down to
  // its base ("torch1.png" -> "torch"). Throws on a name without the frame digit.
  int32_t CountFrames(std::string& ImageName) const;
  // Gives every frame the object's opacity and starts a style-0 animation.
  void SetAlpha();
  // Computes the collision box, drawing a random free place first when RandomPlace.
  void Place();
  // The collision box from the corner, the offsets and the first frame.
  void ComputeHitBox();

  void AfterNetUpdate() override;
  void Update() override;
  void UpdateClient() override;
  void Draw() override;
  void Collide(TGameObject* Other, bool ByBullet) override;
};

// A teleport: a moving player who walks into it is sent to one of its linked
// targets; the player who arrived last is not sent on for 2000 ms.
class TTeleDoodad : public TDoodad {
 public:
  static constexpr int MaxTargets = 3;
  static constexpr uint32_t BlockMs = 2000;

  explicit TTeleDoodad(const std::string& ImageName);

  int32_t TargetCount = 0;
  std::array<TTeleDoodad*, MaxTargets> Targets{};  // Targets[0 .. TargetCount - 1]
  TPlayer* Arrival = nullptr;
  uint32_t BlockUntil = 0;

  // Stores a target while there is room (at most three; later ones are dropped).
  void AddTarget(TTeleDoodad* Target);
  // A uniformly chosen target; False when there is none.
  bool PickTarget(TTeleDoodad*& Target);
  // Marks the player as just arrived here.
  void Arrive(TPlayer* Player);

  void Collide(TGameObject* Other, bool ByBullet) override;
};

// The level file, read into the game: background, level objects (into
// Doodads, their layers, Animated and the graphics cache) and the death table
// from DataConfig. False when the file is missing or unreadable or an object
// cannot be made; Message then says why (and is logged). Objects made so far
// stay with the game, which frees them.
bool LoadLevelFile(TMainWindow& game, const std::string& LevelFile, std::string& Message);
// The same; on failure the reason goes to game.EndMessage.
bool LoadLevelFile(TMainWindow& game, const std::string& LevelFile);
// Links every teleport with the others in level order, three targets at most each
// (the first three in level order).
void LinkLevelTeleports(TMainWindow& game);
// Reads "Death<d>/Way<w>/Shifts/Move<k>/X|Y" and "Death<d>/Way<w>/Hold/Frame|Time"
// (d 1..5, w 1..2, k 1..4; missing keys read 0) into the table.
void ReadDeathTable(const TXMLConfig& Data, TDeathTable& Table);

}  // namespace zf
