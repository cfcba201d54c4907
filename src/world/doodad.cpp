/*
 * Builds the level's objects from its file and runs them: still and animated pictures, boxes
 * without a picture, and teleports. LoadLevelFile takes the background, then MakeObject creates
 * and fills the objects one by one; LinkLevelTeleports connects the teleports once they exist.
 * Place derives position and hit box from those settings. During play TDoodad::Collide leaves a
 * request in StepPending or Running, and Update turns it into a frame change. The objects reach
 * their game through CurrentGame, which has to be set before any is built.
 */
#include "world/doodad.h"

#include <stdexcept>
#include <vector>

#include "platform/osfiles.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace zf {

namespace {

// The image name of an object without a picture, and also what a missing Image entry is read as.
const char* const kNoImage = "NIL";
constexpr int kPlaceTries = 10000;

std::string RoomsDir() { return GfxDir + "rooms/"; }

// A name from a level file must stay a plain file name inside the rooms folder.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// The graphic of a rooms-folder file, shared through the game's cache. The
// cache is keyed by the full path, so a room picture and a bullet picture of
// one file name stay apart.
TLGraphic* RoomGraphic(const std::string& name) {
  TRepository& cache = *CurrentGame->Repository;
  const std::string path = RoomsDir() + name;
  int index = cache.IndexOf(path);
  if (index >= 0) return cache.Items(index);
  if (!FileExists(path)) throw std::runtime_error("Level image not found: " + path);
  // Without a Blitter there is no graphic to share, so an uncached picture ends in the exception
  // below rather than in a null frame.
  TLGraphic* graphic = Blitter ? Blitter->LoadGraphic(path) : nullptr;
  if (!graphic) throw std::runtime_error("Level image could not be loaded: " + path);
  cache.Add(path, graphic);
  return graphic;
}

}  // namespace

// ---------------------------------------------------------------------------
// TDoodad

TDoodad::TDoodad(const std::string& ImageName, bool Animated) {
  Frame = 0;
  Kind = okDoodad;
  this->Animated = Animated;
  RandomPlace = false;
  Id = 6;
  HitRect.x = kNoBox;  // no box until it is placed
  if (ImageName != kNoImage) {
    if (!IsPlainFileName(ImageName))
      throw std::runtime_error("Level image name is not a plain file name: " + ImageName);
    std::string base = ImageName;
    // For an animated object CountFrames also cuts base down to its stem, so it has to run before
    // the frame names are built from it.
    const int32_t count = CountFrames(base);
    if (count == 0)
      throw std::runtime_error("Animated doodad has no first frame: " + RoomsDir() + base + "1.png");
    Frames.reserve(count);
    for (int32_t j = 0; j < count; ++j) {
      const std::string key = Animated ? base + std::to_string(j + 1) + ".png" : ImageName;
      Frames.push_back(RoomGraphic(key));
    }
    Rect.w = static_cast<uint16_t>(Frames[0]->Width);
    Rect.h = static_cast<uint16_t>(Frames[0]->Height);
  }
  // Joins the animated objects only once it is whole: a throw above leaves no trace.
  if (Animated) CurrentGame->Animated->Add(this);
}

int32_t TDoodad::CountFrames(std::string& ImageName) const {
  if (!Animated) return 1;
  // The first frame is "<base>1.xxx": the digit 1 before a four-character extension.
  if (ImageName.size() < 5 || ImageName[ImageName.size() - 5] != '1')
    throw std::runtime_error("Creating animated doodad with bad name (no number at end): " +
                             ImageName);
  // "door1.png" has 9 characters, so the cut at position 4 leaves "door". The count then stops at
  // the first gap: with door1, door2 and door4 present it is 2.
  ImageName.erase(ImageName.size() - 5);
  int32_t n = 0;
  while (FileExists(RoomsDir() + ImageName + std::to_string(n + 1) + ".png")) ++n;
  return n;
}

void TDoodad::SetAlpha() {
  // Style 0 runs from the start, the others wait for Collide. This is set ahead of the Blitter
  // test, so it also holds when nothing is drawn. AnimStyle and Alpha must have been read before
  // this call.
  Running = (AnimStyle == 0);
  if (!Blitter) return;
  // The frames come out of the shared cache, so the value is set on pictures that other objects of
  // the same file draw as well.
  for (TLGraphic* frame : Frames) Blitter->SetAlpha(frame, Alpha);
}

void TDoodad::ComputeHitBox() {
  if (!Frames.empty()) {
    Rect.w = static_cast<uint16_t>(Frames[0]->Width);
    Rect.h = static_cast<uint16_t>(Frames[0]->Height);
    // With a picture, Ofs shifts the box from the picture's corner and Shift is its size: Rect at
    // 100,50 with Ofs 10,20 and Shift 30,40 gives a box at 110,70 of 30 by 40.
    HitRect.x = static_cast<int16_t>(Rect.x + OfsX);
    HitRect.y = static_cast<int16_t>(Rect.y + OfsY);
    // A zero (or, from a careless level, negative) size means no box.
    if (ShiftX <= 0 || ShiftY <= 0) {
      HitRect.w = 0;
      HitRect.h = 0;
      // The kNoBox mark in x overwrites the position computed above; it is what says that there is
      // no box.
      HitRect.x = kNoBox;
    } else {
      HitRect.w = static_cast<uint16_t>(ShiftX);
      HitRect.h = static_cast<uint16_t>(ShiftY);
    }
  } else {
    // An object without image: the offsets are its box size; a zero size
    // still touches what covers its corner.
    HitRect.x = Rect.x;
    HitRect.y = Rect.y;
    HitRect.w = static_cast<uint16_t>(OfsX > 0 ? OfsX : 0);
    HitRect.h = static_cast<uint16_t>(OfsY > 0 ? OfsY : 0);
  }
}

void TDoodad::Place() {
  if (RandomPlace) {
    const int w = Frames.empty() ? HitRect.w : Frames[0]->Width;
    const int h = Frames.empty() ? HitRect.h : Frames[0]->Height;
    // The corner is drawn in the design space, with the size in design units,
    // so the object lies inside the field at every resolution.
    const int wd = UnscaleX(static_cast<int16_t>(w));
    const int hd = UnscaleY(static_cast<int16_t>(h));
    int tries = 0;
    bool free = false;
    while (!free && tries <= kPlaceTries) {
      ++tries;
      // The span leaves room for the object's own size: were DesignWidth 800 and wd 100, x would
      // run from 0 to 699. An object as large as the field or larger goes to 0.
      int16_t x = static_cast<int16_t>(wd < DesignWidth ? Random(DesignWidth - wd) : 0);
      int16_t y = static_cast<int16_t>(hd < DesignHeight ? Random(DesignHeight - hd) : 0);
      ScalePoint(x, y);
      Rect.x = x;
      Rect.y = y;
      // The box has to follow each new corner before FindCollision looks, or the search would test
      // the previous place.
      ComputeHitBox();
      free = FindCollision(this).Hit == nullptr;
    }
    // More than 10000 tries: the last position stays, and that is reported
    // even when it happens to be free.
    if (tries > kPlaceTries) Log(llWarning, "Object Placement forced!");
  } else {
    ComputeHitBox();
  }
  Position.X = Rect.x;
  Position.Y = Rect.y;
}

void TDoodad::AfterNetUpdate() {
  TGameObject::AfterNetUpdate();
  // The box is derived from Rect and the offsets, so it is rebuilt after the base class has taken
  // in the update.
  ComputeHitBox();
}

void TDoodad::Update() {
  // An object moves on either continuously (Running) or by one frame per request (StepPending).
  if (!Animated || (!Running && !StepPending) || Frames.empty()) return;
  StepPending = false;
  // Raised only for the styles driven by touch; UpdateClient steps style 0 by itself.
  Dirty = (AnimStyle != 0);
  const int32_t last = static_cast<int32_t>(Frames.size()) - 1;
  if (Frame >= last) {
    if (RepeatAnim) {
      Frame = 0;
      // Back at frame 0, a run started by a touch stops and waits for the next one, while style 0
      // goes on.
      Running = (AnimStyle == 0);
    } else {
      // Ends the animation for good, since Update and Collide both return early from now on. With
      // three frames and style 3, a touch leads to frames 1 and 2, and the third Update comes
      // here; the last frame stays in view.
      Animated = false;
    }
  } else {
    ++Frame;
  }
  // Tested after the step, so the effects come in the same Update that reaches the last frame. A
  // single-frame animation is there on its first Update.
  if (Frame >= last) {
    if (NoBlockOnLastAnim) Solid = false;
    if (GoBelowOnLastAnim) {
      CurrentGame->SetObjectLayer(this, -1);
      Plane = -1;
    }
  }
}

void TDoodad::UpdateClient() {
  // The touch-driven styles are not stepped here.
  if (AnimStyle == 0) Update();
}

void TDoodad::Draw() {
  if (Frames.empty() || !Blitter) return;
  int32_t index = Frame;
  if (index < 0) index = 0;
  if (index >= static_cast<int32_t>(Frames.size())) index = static_cast<int32_t>(Frames.size()) - 1;
  TLGraphic* frame = Frames[index];
  // A copy is passed on, so neither this frame's own size nor anything written through the pointer
  // reaches Rect.
  SDL_Rect at = Rect;
  at.w = static_cast<uint16_t>(frame->Width);
  at.h = static_cast<uint16_t>(frame->Height);
  Blitter->Blit(frame, Screen, nullptr, &at);
}

// Styles 1 and 2 ask for one frame per touch, 3 and 4 start a run; the odd ones answer to bodies,
// the even ones to bullets. Several touches before the next Update still make one step.
void TDoodad::Collide(TGameObject* Other, bool ByBullet) {
  if (!Animated) return;
  switch (AnimStyle) {
    case 1:
      if (!ByBullet) StepPending = true;
      break;
    case 2:
      if (ByBullet) StepPending = true;
      break;
    case 3:
      if (!ByBullet) Running = true;
      break;
    case 4:
      if (ByBullet) Running = true;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// TTeleDoodad

TTeleDoodad::TTeleDoodad(const std::string& ImageName) : TDoodad(ImageName, false) {
  // LinkLevelTeleports relies on this kind when it casts a TDoodad to TTeleDoodad.
  Kind = okTeleport;
  Solid = false;
}

void TTeleDoodad::AddTarget(TTeleDoodad* Target) {
  // A target beyond MaxTargets is ignored, which keeps TargetCount within the array. The targets
  // are not owned.
  if (!Target || TargetCount >= MaxTargets) return;
  Targets[TargetCount++] = Target;
}

bool TTeleDoodad::PickTarget(TTeleDoodad*& Target) {
  // Target is left as it was when there is nothing to pick from.
  if (TargetCount <= 0) return false;
  Target = Targets[Random(TargetCount)];
  return true;
}

void TTeleDoodad::Arrive(TPlayer* Player) {
  // One arrival is remembered at a time: a newer one takes the place of the former, whose block
  // ends with it.
  Arrival = Player;
  // The sum may wrap past 32 bits, so Collide looks at the sign of the difference. With BlockUntil
  // wrapped to 5 and a clock of 4294967290, the difference is -11 and the block still holds.
  BlockUntil = GameTicks() + BlockMs;
}

void TTeleDoodad::Collide(TGameObject* Other, bool ByBullet) {
  if (!ByBullet && IsPlayer(Other)) {
    auto* player = static_cast<TPlayer*>(Other);
    // The player who arrived here last is not sent on until the block ends.
    const bool blocked =
        player == Arrival && static_cast<int32_t>(GameTicks() - BlockUntil) < 0;
    TTeleDoodad* target = nullptr;
    if (!blocked && PickTarget(target)) {
      // The block is set on the target before the player is sent there; otherwise touching the
      // target on arrival would send the player on at once.
      target->Arrive(player);
      player->RequestPlacement(target->Rect.x, target->Rect.y);
      CurrentGame->SpawnEffect(2, 3, static_cast<uint16_t>(player->Rect.x),
                               static_cast<uint16_t>(player->Rect.y), true);
      CurrentGame->SpawnEffect(2, 3, static_cast<uint16_t>(target->Rect.x),
                               static_cast<uint16_t>(target->Rect.y), false);
    }
  }
  TDoodad::Collide(Other, ByBullet);
}

// ---------------------------------------------------------------------------
// The level file

void ReadDeathTable(const TXMLConfig& Data, TDeathTable& Table) {
  // File numbers start at 1 and table indexes at 0: "Death2/Way1/Shifts/Move3/X" goes to
  // Table[1].Moves[0][2].X. Missing entries become 0.
  for (int d = 1; d <= 5; ++d) {
    TDeathAnimation& anim = Table[d - 1];
    for (int w = 1; w <= 2; ++w) {
      const std::string way = "Death" + std::to_string(d) + "/Way" + std::to_string(w);
      for (int k = 1; k <= 4; ++k) {
        const std::string move = way + "/Shifts/Move" + std::to_string(k);
        anim.Moves[w - 1][k - 1].X = static_cast<int16_t>(Data.GetValue(move + "/X", int32_t{0}));
        anim.Moves[w - 1][k - 1].Y = static_cast<int16_t>(Data.GetValue(move + "/Y", int32_t{0}));
      }
      anim.Hold[w - 1].Frame = Data.GetValue(way + "/Hold/Frame", int32_t{0});
      anim.Hold[w - 1].Time = Data.GetValue(way + "/Hold/Time", int32_t{0});
    }
  }
}

namespace {

TDoodad* MakeObject(TMainWindow& game, const TXMLConfig& level, int i) {
  const std::string key = "Objects/O" + std::to_string(i) + "/";
  const std::string name = level.GetValue(key + "Image", kNoImage);
  const auto type = static_cast<uint8_t>(level.GetValue(key + "Type", int32_t{0}));
  const bool randomPlace = level.GetValue(key + "Random", false);
  if (randomPlace && name == kNoImage)
    throw std::runtime_error("Level object " + std::to_string(i) +
                             " has no image and cannot be placed at random");

  TDoodad* d = type == 1 ? new TTeleDoodad(name)
                         : new TDoodad(name, level.GetValue(key + "Animated", false));
  // Handed to the game right after construction, so an object whose constructor throws never gets
  // into the list, and one that fails later is still held by the game.
  game.Doodads.push_back(d);

  d->Id = static_cast<uint16_t>(i + 6);
  d->Solid = level.GetValue(key + "Blocks", true);
  d->RandomPlace = randomPlace;
  int16_t x = static_cast<int16_t>(level.GetValue(key + "X", int32_t{0}));
  int16_t y = static_cast<int16_t>(level.GetValue(key + "Y", int32_t{0}));
  d->Plane = level.GetValue(key + "Plane", int32_t{0});
  d->OfsX = static_cast<int16_t>(level.GetValue(key + "OfsX", int32_t{0}));
  d->OfsY = static_cast<int16_t>(level.GetValue(key + "OfsY", int32_t{0}));
  d->ShiftX = static_cast<int16_t>(level.GetValue(key + "ShiftX", int32_t{0}));
  d->ShiftY = static_cast<int16_t>(level.GetValue(key + "ShiftY", int32_t{0}));
  // The file gives transparency, Alpha is opacity: 0 becomes 255 and 55 becomes 200. The mask
  // keeps the value within a byte.
  d->Alpha = static_cast<uint8_t>(255 - (level.GetValue(key + "Alpha", int32_t{0}) & 255));
  d->AnimStyle = level.GetValue(key + "AnimStyle", int32_t{0});
  d->NoBlockOnLastAnim = level.GetValue(key + "NoBlockOnLastAnim", false);
  d->GoBelowOnLastAnim = level.GetValue(key + "GoBelowOnLastAnim", false);
  d->RepeatAnim = level.GetValue(key + "RepeatAnim", false);

  ScalePoint(x, y);
  d->Rect.x = x;
  d->Rect.y = y;
  // Offsets and sizes are in design units like the position and must be scaled too, or the box
  // would not fit the picture at other resolutions.
  ScalePoint(d->OfsX, d->OfsY);
  ScalePoint(d->ShiftX, d->ShiftY);
  // An object without a picture goes to plane -1 whatever the file says; this has to precede
  // SetObjectLayer.
  if (name == kNoImage) d->Plane = -1;
  game.SetObjectLayer(d, d->Plane);
  d->SetAlpha();
  return d;
}

}  // namespace

// Returns false with the reason in Message instead of throwing; Message is untouched on success.
// Objects built before the failure stay in game.Doodads.
bool LoadLevelFile(TMainWindow& game, const std::string& LevelFile, std::string& Message) {
  // The objects reach their game through CurrentGame, which the game set.
  bool ok = false;
  try {
    if (!FileExists(LevelFile)) throw std::runtime_error("Level file not found: " + LevelFile);
    std::unique_ptr<TXMLConfig> level;
    try {
      level = std::make_unique<TXMLConfig>(LevelFile);
    } catch (const std::exception& e) {
      throw std::runtime_error("Level file could not be read: " + LevelFile + ": " + e.what());
    }

    const std::string background = level->GetValue("Settings/Background", "");
    if (!IsPlainFileName(background))
      throw std::runtime_error("Level file names no background image: " + LevelFile);
    const std::string backgroundPath = RoomsDir() + background;
    if (!FileExists(backgroundPath))
      throw std::runtime_error("Level background not found: " + backgroundPath);
    // The old background is released only after the new file is known to exist, so a level naming
    // a missing one leaves it in place.
    if (game.Background && Blitter) Blitter->FreeGraphic(game.Background);
    game.Background = Blitter ? Blitter->LoadGraphic(backgroundPath) : nullptr;
    if (!game.Background)
      throw std::runtime_error("Level background could not be loaded: " + backgroundPath);

    const auto count = static_cast<uint8_t>(level->GetValue("Settings/ObjectCount", int32_t{0}));
    game.Doodads.reserve(count);
    for (int i = 0; i < count; ++i) MakeObject(game, *level, i);
    game.DoodadCount = count;

    if (DataConfig) ReadDeathTable(*DataConfig, game.Deaths);
    ok = true;
  } catch (const std::exception& e) {
    // Brings the count in line with the objects actually made before the failure.
    game.DoodadCount = static_cast<uint8_t>(game.Doodads.size());
    Message = e.what();
    Log(llError, Message);
  }
  return ok;
}

bool LoadLevelFile(TMainWindow& game, const std::string& LevelFile) {
  std::string message;
  const bool ok = LoadLevelFile(game, LevelFile, message);
  // The reason for a failed load becomes the game's EndMessage; a successful load leaves that
  // alone.
  if (!ok) game.EndMessage = message;
  return ok;
}

// Links each pair of teleports both ways and none to itself: of A, B and C, A gets B and C, B gets
// A and C, C gets A and B. It is meant for one call after loading, since a second would enter the
// same targets again.
void LinkLevelTeleports(TMainWindow& game) {
  std::vector<TTeleDoodad*> seen;
  for (TDoodad* d : game.Doodads) {
    if (!d || d->Kind != okTeleport) continue;
    auto* t = static_cast<TTeleDoodad*>(d);
    for (TTeleDoodad* s : seen) {
      s->AddTarget(t);
      t->AddTarget(s);
    }
    seen.push_back(t);
  }
}

}  // namespace zf
