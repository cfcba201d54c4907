/*
 * Runs the short-lived objects on the field: pick-ups, frame effects and the frag numbers over a
 * victim. Pick-ups and effects join the lists of CurrentGame in their constructors, so a game must
 * exist by then; frag numbers join none themselves. Update ages an object step by step and at its
 * end hands it to the game through RemovePopup or Discard, while the destructors take it out of
 * the lists. Collide turns a touched pick-up into changes on the player.
 */
#include "world/popups.h"

#include <algorithm>
#include <string>

#include "media/loader.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/scoreboard.h"

namespace zf {

namespace {

constexpr int kPlaceTries = 10000;

void Leave(std::unique_ptr<TGameObjectList>& list, TGameObject* obj) {
  if (list) list->Extract(obj);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pick-ups

TPopup::TPopup(TLGraphic* Graphic) {
  Kind = okPopup;
  BobRange = 10;
  Age = 0;
  this->Graphic = Graphic;
  HitRect.w = static_cast<uint16_t>(Graphic ? Graphic->Width : 0);
  HitRect.h = static_cast<uint16_t>(Graphic ? Graphic->Height : 0);
  Solid = false;
  CurrentGame->Animated->Add(this);
  CurrentGame->MiddleLayer->Add(this);
  CurrentGame->ResortLayer = true;
}

TPopup::~TPopup() {
  if (!CurrentGame) return;
  if (CurrentGame->Popups) CurrentGame->Popups->Extract(this);
  CurrentGame->PopupIds.Remove(this);
  Leave(CurrentGame->Animated, this);
  Leave(CurrentGame->MiddleLayer, this);
}

// Tries random spots until FindCollision reports nothing or a player, so a pick-up may appear on
// top of a player. On a crowded field the 10001st try is kept even if it overlaps, so the loop
// ends. With an arena 800 wide and a box 40 wide, x comes from Random(760).
void TPopup::Place() {
  const int top = ScaleY(100);
  int tries = 0;
  while (true) {
    ++tries;
    const int xRange = ArenaWidth() - HitRect.w;
    const int yRange = ArenaHeight() - HitRect.h - top;
    HitRect.x = static_cast<int16_t>(xRange > 0 ? Random(xRange) : 0);
    HitRect.y = static_cast<int16_t>((yRange > 0 ? Random(yRange) : 0) + top);
    const TCollision c = FindCollision(this);
    if (!c.Hit || IsPlayer(c.Hit) || tries > kPlaceTries) break;
  }
  // UpdateClient later moves Rect alone, so the box that is hit stays where it was placed while
  // the picture bobs.
  Rect = HitRect;
}

void TPopup::PlaceAt(int16_t X, int16_t Y) {
  HitRect.x = X;
  HitRect.y = Y;
  Rect = HitRect;
}

void TPopup::UpdateClient() {
  // Bob climbs to BobRange and then jumps to its negative, so its sign gives the direction: 1 to
  // 10 moves the picture down, -10 to -1 moves it up.
  if (++Bob > BobRange) Bob = -BobRange;
  if (Bob < 0)
    --Rect.y;
  else
    ++Rect.y;
}

void TPopup::Update() {
  if (Removed) return;
  // Ages 0 to 100 give one bobbing step each, and the step that finds Age at 101 removes the
  // pick-up. Removed is set before RemovePopup so that Update and Collide ignore the object from
  // then on.
  if (Age > LifeSteps) {
    Removed = true;
    CurrentGame->RemovePopup(Id);
    return;
  }
  ++Age;
  UpdateClient();
}

void TPopup::Draw() {
  if (!Graphic || !Blitter) return;
  SDL_Rect at = Rect;
  at.w = static_cast<uint16_t>(Graphic->Width);
  at.h = static_cast<uint16_t>(Graphic->Height);
  Blitter->Blit(Graphic, Screen, nullptr, &at);
}

TWeaponPopup::TWeaponPopup(uint8_t Weapon)
    // The icon is looked up only for a weapon that exists.
    : TPopup(Weapon >= 1 && Weapon <= kWeaponCount ? WeaponIcons[Weapon].Big : nullptr) {
  Kind = okWeaponPopup;
  if (Weapon >= 1 && Weapon <= kWeaponCount) {
    this->Weapon = Weapon;
    Place();
  }
}

TWeaponPopup::TWeaponPopup(uint8_t Weapon, int16_t X, int16_t Y)
    : TPopup(Weapon >= 1 && Weapon <= kWeaponCount ? WeaponIcons[Weapon].Big : nullptr) {
  Kind = okWeaponPopup;
  if (Weapon >= 1 && Weapon <= kWeaponCount) this->Weapon = Weapon;
  PlaceAt(X, Y);
}

// A bullet passes without effect. Other contact uses the pick-up up, while the gain needs a player
// and a valid weapon number.
void TWeaponPopup::Collide(TGameObject* Other, bool ByBullet) {
  if (Removed || ByBullet) return;
  Removed = true;
  if (IsPlayer(Other) && Weapon >= 1 && Weapon <= kWeaponCount) {
    auto* player = static_cast<TPlayer*>(Other);
    TWeapon* weapon = player->WeaponAt(Weapon);
    if (player->Owns(Weapon)) {
      // One more magazine; the one in use is not refilled.
      if (weapon->Clips < 255) ++weapon->Clips;
      // The panel shows the magazines left.
      if (CurrentGame->GamePanel) CurrentGame->GamePanel->UpdatePlayer(player->Id);
    } else {
      // Bit n stands for weapon n: taking weapon 3 with OwnedWeapons at 2 gives 2 | 8 = 10, so
      // weapons 1 and 3 are owned.
      player->OwnedWeapons = static_cast<uint8_t>(player->OwnedWeapons | (1u << Weapon));
      weapon->Reload();
    }
    player->Dirty = true;
  }
  CurrentGame->RemovePopup(Id);
}

TShieldPopup::TShieldPopup() : TPopup(PowerupImage) {
  Kind = okShieldPopup;
  Place();
}

TShieldPopup::TShieldPopup(int16_t X, int16_t Y) : TPopup(PowerupImage) {
  Kind = okShieldPopup;
  PlaceAt(X, Y);
}

void TShieldPopup::Collide(TGameObject* Other, bool ByBullet) {
  if (Removed || ByBullet || !IsPlayer(Other)) return;
  auto* player = static_cast<TPlayer*>(Other);
  // The shield is set, not added to: a player with 40 steps left goes back to 100, not to 140.
  player->Shield = ShieldSteps;
  player->Dirty = true;
  Removed = true;
  CurrentGame->RemovePopup(Id);
}

// ---------------------------------------------------------------------------
// Effects

TEffect::TEffect(uint8_t FirstImage, uint8_t FrameCount, int16_t X, int16_t Y, bool Reverse) {
  Kind = okEffect;
  Solid = false;
  this->FirstImage = FirstImage;
  this->FrameCount = FrameCount;
  this->Reverse = Reverse;
  Tick = 0;
  Rect.w = 0;
  Rect.h = 0;
  Frames.assign(FrameCount, nullptr);
  // Frames keeps its full length so that the timing still fits: FirstImage 3 with FrameCount 3
  // loads entries 3 and 4 and leaves the third frame empty. Rect grows to the largest width and
  // height found.
  for (int k = 0; k < FrameCount; ++k) {
    const int index = FirstImage + k;
    // Only the four entries of the effect table exist; others stay empty.
    TLGraphic* frame = index >= 1 && index <= 4 ? EffectImages[index] : nullptr;
    Frames[k] = frame;
    if (frame) {
      Rect.w = std::max<uint16_t>(Rect.w, static_cast<uint16_t>(frame->Width));
      Rect.h = std::max<uint16_t>(Rect.h, static_cast<uint16_t>(frame->Height));
    }
  }
  Rect.x = X;
  Rect.y = Y;
  HitRect = Rect;
  CurrentGame->Animated->Add(this);
  CurrentGame->FrontLayer->Add(this);
  ++live_;
}

TEffect::~TEffect() {
  // Counted down before the CurrentGame check, so Live stays right even when the game has gone
  // first.
  --live_;
  if (!CurrentGame) return;
  Leave(CurrentGame->Animated, this);
  Leave(CurrentGame->FrontLayer, this);
}

// Two ticks share a frame: with FrameCount 4, tick 5 gives 5 / 2 = 2, or 4 - 1 - 2 = 1 when
// Reverse is set.
int32_t TEffect::FrameIndex() const {
  if (FrameCount == 0) return -1;
  int32_t index = Tick / 2;
  if (Reverse) index = FrameCount - 1 - index;
  if (index < 0 || index >= FrameCount) return -1;
  return index;
}

void TEffect::Update() {
  ++Tick;
  // With 4 frames the last tick is 6; the seventh Update reaches 7, steps back to 6 and ends the
  // effect. With FrameCount 0 or 1 the first Update ends it.
  if (Tick > 2 * (static_cast<int32_t>(FrameCount) - 1)) {
    --Tick;
    Leave(CurrentGame->FrontLayer, this);
    CurrentGame->Discard(this);
  }
}

void TEffect::Draw() {
  const int32_t index = FrameIndex();
  if (index < 0 || index >= static_cast<int32_t>(Frames.size()) || !Frames[index] || !Blitter) return;
  TLGraphic* frame = Frames[index];
  SDL_Rect at = Rect;
  at.w = static_cast<uint16_t>(frame->Width);
  at.h = static_cast<uint16_t>(frame->Height);
  Blitter->Blit(frame, Screen, nullptr, &at);
}

// ---------------------------------------------------------------------------
// Frag numbers

TFragFloatie::TFragFloatie(TPlayer* Player, uint8_t Frags, int32_t Color) {
  Kind = okFragFloatie;
  Solid = false;
  Age = 0;
  const std::string text = std::to_string(Frags);
  if (Blitter) {
    const uint16_t size = static_cast<uint16_t>(ResY / 25);
    TLFont* bold = Blitter->LoadFont(GfxDir + "font.ttf", size);
    TLFont* regular = Blitter->LoadFont(GfxDir + "font.ttf", size);
    Blitter->SetFontStyle(bold, FontStyleBold);
    OutlineText = Blitter->RenderText(bold, text, UniformColor(0));
    ColorText = Blitter->RenderText(regular, text, PlayerTextColor(Color));
    Blitter->FreeFont(bold);
    Blitter->FreeFont(regular);
  }
  Rect.w = static_cast<uint16_t>(OutlineText ? OutlineText->Width : 0);
  Rect.h = static_cast<uint16_t>(OutlineText ? OutlineText->Height : 0);
  if (Player) {
    // Centred over the victim's sprite, its middle on the victim's top edge.
    const int32_t x = RoundEven(static_cast<float>(Player->Rect.x) +
                                static_cast<float>(Player->Rect.w) / 2.0f -
                                static_cast<float>(Rect.w) / 2.0f);
    const int32_t y = Player->Rect.y - Rect.h / 2;
    // A victim near the top would put the number above the screen: top edge 5 and text height 30
    // give 5 - 15 = -10, raised to 0.
    Rect.x = static_cast<int16_t>(std::max(0, x));
    Rect.y = static_cast<int16_t>(std::max(0, y));
  }
  HitRect = Rect;
}

TFragFloatie::~TFragFloatie() {
  if (CurrentGame) {
    Leave(CurrentGame->Animated, this);
    Leave(CurrentGame->Floaties, this);
    Leave(CurrentGame->FrontLayer, this);
  }
  if (Blitter) {
    Blitter->FreeGraphic(OutlineText);
    Blitter->FreeGraphic(ColorText);
  }
  OutlineText = nullptr;
  ColorText = nullptr;
}

int32_t TFragFloatie::RiseStep() { return std::max<int32_t>(1, ScaleY(3)); }

void TFragFloatie::Update() {
  Rect.y = static_cast<int16_t>(std::max<int32_t>(0, Rect.y - RiseStep()));
  // Age 0 gives 255, Age 5 gives 15 / 20 * 255 = 191 and Age 20 gives 0, so the number is fully
  // faded in the step that discards it.
  int32_t alpha = RoundEven(static_cast<float>(LifeSteps - Age) / static_cast<float>(LifeSteps) * 255.0f);
  alpha = std::clamp<int32_t>(alpha, 0, 255);
  if (Blitter) {
    if (OutlineText) Blitter->SetAlpha(OutlineText, static_cast<uint8_t>(alpha));
    if (ColorText) Blitter->SetAlpha(ColorText, static_cast<uint8_t>(alpha));
  }
  ++Age;
  if (Age > LifeSteps) {
    Leave(CurrentGame->FrontLayer, this);
    CurrentGame->Discard(this);
  }
}

void TFragFloatie::Draw() {
  if (!Blitter) return;
  for (TLGraphic* text : {OutlineText, ColorText}) {
    if (!text) continue;
    SDL_Rect at = Rect;
    at.w = static_cast<uint16_t>(text->Width);
    at.h = static_cast<uint16_t>(text->Height);
    Blitter->Blit(text, Screen, nullptr, &at);
  }
}

}  // namespace zf
