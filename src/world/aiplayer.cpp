/*
 * Plays for a TPlayer by submitting press and release commands to CurrentGame, decided anew in
 * each Think call. Think first sees to the weapon, then to being stuck, and only then looks for a
 * target in line, a popup or a player to hunt, in that order. The finders write a direction, which
 * Go or Flee presses. LastDir, LastPos, Unsticking, Blocked and FleeDir carry the outcome over, so
 * one call judges the last by where the player has ended up. TAiList owns the drivers and runs
 * them in the order they were added.
 */
#include "world/aiplayer.h"

#include <algorithm>
#include <cmath>

#include "shell/random.h"
#include "world/keylist.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace zf {

TVector RectCentre(const SDL_Rect& Rect) {
  return TVector{static_cast<float>(Rect.x) + static_cast<float>(Rect.w) / 2.0f,
                 static_cast<float>(Rect.y) + static_cast<float>(Rect.h) / 2.0f};
}

float Distance(const TVector& A, const TVector& B) {
  const float dx = A.X - B.X;
  const float dy = A.Y - B.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------
// TAi

TAi::TAi(TPlayer* Player) : Player(Player) {}

uint16_t TAi::KeyOf(uint8_t Direction) const {
  switch (Direction) {
    case paLeft: return Player->Keys.Left;
    case paRight: return Player->Keys.Right;
    case paUp: return Player->Keys.Up;
    case paDown: return Player->Keys.Down;
    default: return 0;
  }
}

namespace {

// The command the player's own key for an action makes. The driver issues it
// directly, so a key set in which one code serves two actions (or a set that
// was never bound) cannot turn a step into a shot or a weapon change.
void SendAction(TPlayer* player, uint8_t action, bool pressed) {
  // Nothing is submitted for a dying player or for one of kind pkNetRemote, so callers need not
  // test for either.
  if (!player || !CurrentGame || player->IsDying() || player->PlayerKind == pkNetRemote) return;
  CurrentGame->SubmitInput(MakeCommand(CurrentGame->FrameCounter, static_cast<uint8_t>(player->Id),
                                       action, pressed));
}

}  // namespace

void TAi::SetFire(bool Pressed) {
  SendAction(Player, paFire, Pressed);
  // Follows the request, even when SendAction submitted nothing.
  FireHeld = Pressed;
}

void TAi::Press(uint8_t Direction) {
  if (Direction < paLeft || Direction > paDown) return;
  // A direction already in KeyList is not sent again, so holding it over many steps costs one
  // command.
  if (!Player->KeyList->Contains(Direction)) SendAction(Player, Direction, true);
}

void TAi::ReleaseAll() {
  // The held codes are copied out first, so the releases below do not depend on KeyList staying
  // unchanged while they are submitted.
  uint8_t held[4];
  int count = 0;
  for (int i = 0; i < Player->KeyList->Count && count < 4; ++i) {
    const uint8_t code = Player->KeyList->GetKey(i);
    if (code >= paLeft && code <= paDown) held[count++] = code;
  }
  for (int i = 0; i < count; ++i) SendAction(Player, held[i], false);
}

// ---------------------------------------------------------------------------
// TSimpleAi

TSimpleAi::TSimpleAi(TPlayer* Player) : TAi(Player), InLine(std::make_unique<TGameObjectList>(false)) {}

TSimpleAi::~TSimpleAi() = default;

void TSimpleAi::Think() {
  if (!Player) return;
  // 1. A better weapon, or away from an empty one.
  if (MustFlee() || HasHigherWeapon()) Player->NextWeapon();

  // 2. Did not move since it set off, or walked for a second without getting
  // anywhere: step aside until it moves.
  if (WalksOnTheSpot()) {
    // As for a wall, with a new side-step; it lasts until the player is out of
    // the box, since a way that only slides it along a block is no way out.
    Escaping = true;
    EscapeFrom = Player->Position;
    // Zero makes the block below choose a fresh side-step, even if another one was under way.
    Unsticking = 0;
  } else if (Escaping && (!Player->OnField() || !InProgressBox(Player->Position, EscapeFrom))) {
    Escaping = false;
  }
  // Go stored LastPos before the last step, so an equal position means that the press moved
  // nothing. This branch leaves LastPos alone, and stays in force until the player has left that
  // point.
  if (Escaping || SamePoint(LastPos, Player->Position)) {
    if (FireHeld) SetFire(false);
    uint8_t d;
    if (LastDir == 0 || Unsticking == 0) {
      // A new side-step, away from the way that just failed.
      Blocked = static_cast<uint8_t>(LastDir != 0 ? 1u << LastDir : 0u);
      d = Sidestep(LastDir);
    } else {
      // The side-step did not get it anywhere either: try another way.
      d = OtherWay(Unsticking);
    }
    // Released only on a change of direction; a repeated one stays held without a gap.
    if (d != LastDir) ReleaseAll();
    Press(d);
    Unsticking = d;
    LastDir = d;
    return;
  }

  // 3. Shoot, collect, hunt, or stand.
  uint8_t d = 0;
  if (FindTarget(d)) {
    // FindTarget may just have set Outgunned; this call uses it up, so it decides this step only.
    if (MustFlee()) {
      // An earlier flight keeps its direction; a new one goes across the line to the target, e.g.
      // up or down from a target on the left.
      Flee(FleeDir != 0 ? FleeDir : Sidestep(d));
    } else {
      Go(d);
      SetFire(true);
    }
  } else if (FindPopup(d)) {
    if (FireHeld) SetFire(false);
    Go(d);
  } else if (FindEnemy(d)) {
    if (FireHeld) SetFire(false);
    Go(d);
  } else if (LastDir != 0) {
    if (FireHeld) SetFire(false);
    ReleaseAll();
    // A place off the field, so that standing still on purpose is not taken for being stuck at the
    // next call.
    LastPos = TVector{-1000.0f, -1000.0f};
  }
  Unsticking = 0;
}

bool TSimpleAi::WalksOnTheSpot() {
  if (!Player->OnField() || !Player->Walking) {
    WalkedCount = 0;
    return false;
  }
  Walked[static_cast<size_t>(WalkedNext)] = Player->Position;
  WalkedNext = (WalkedNext + 1) % kProgressSteps;
  if (WalkedCount < kProgressSteps) ++WalkedCount;
  // WalkedNext is not reset with the count. That does no harm, because a full count means all the
  // slots have been rewritten since, wherever the ring began.
  if (WalkedCount < kProgressSteps) return false;
  TVector lo = Walked[0], hi = Walked[0];
  for (const TVector& at : Walked) {
    lo.X = std::min(lo.X, at.X);
    lo.Y = std::min(lo.Y, at.Y);
    hi.X = std::max(hi.X, at.X);
    hi.Y = std::max(hi.Y, at.Y);
  }
  // lo and hi are the corners of the area walked, so comparing these two covers all the places
  // kept.
  if (!InProgressBox(hi, lo)) return false;
  WalkedCount = 0;
  return true;
}

bool TSimpleAi::InProgressBox(const TVector& A, const TVector& B) const {
  // The box grows with the resolution: PushSpeed is 4 at a width of 2048, which gives 16 pixels. A
  // difference of exactly 16 is already outside.
  const float box = kProgressBoxSlides * Player->PushSpeed;
  return std::fabs(A.X - B.X) < box && std::fabs(A.Y - B.Y) < box;
}

// Not a plain query: Outgunned is cleared by the call that reports it, so a second call in the
// same step falls through to the ammunition test.
bool TSimpleAi::MustFlee() {
  if (Outgunned) {
    Outgunned = false;
    return true;
  }
  const uint8_t current = Player->CurrentWeapon;
  if (current < 1 || current > kWeaponCount) return false;
  const TWeapon* w = Player->WeaponAt(current);
  if (!w) return false;
  // Weapon 1 is judged by its current load alone. With BulletCount 8, Fired 8 and Clips 1 it
  // counts as empty, while any other weapon still has a clip to go.
  if (current == 1) return w->Fired >= w->BulletCount;
  return w->Clips == 0 && w->Fired >= w->BulletCount;
}

bool TSimpleAi::HasHigherWeapon() const {
  for (int w = Player->CurrentWeapon + 1; w <= kWeaponCount; ++w)
    if (Player->Owns(static_cast<uint8_t>(w))) return true;
  return false;
}

// The strip runs from the edge of the box to the edge of the arena and is narrower than the box.
// For a box at 90,90 of 30 by 30, left gives x 0 to 90 and y 80 to 100, right starts at x 120 with
// y 105 to 120, up covers x 100 to 120, and down x 80 to 100.
SDL_Rect TSimpleAi::FireStrip(const SDL_Rect& Box, uint8_t Direction) {
  const int bx = Box.x, by = Box.y, bw = Box.w, bh = Box.h;
  int x = 0, y = 0, w = 0, h = 0;
  switch (Direction) {
    case paLeft:
      x = 0; w = bx;
      y = by - bh / 3; h = bh - bh / 3;
      break;
    case paRight:
      x = bx + bw; w = ArenaWidth() - (bx + bw);
      y = by + bh / 2; h = bh - bh / 2;
      break;
    case paUp:
      x = bx + bw / 3; w = bw - bw / 3;
      y = 0; h = by;
      break;
    case paDown:
      x = bx - bw / 3; w = bw - bw / 3;
      y = by + bh; h = ArenaHeight() - (by + bh);
      break;
    default:
      break;
  }
  SDL_Rect r;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  // A box beyond the arena edge gives a negative length, which would wrap to a huge one in 16
  // unsigned bits.
  r.w = static_cast<uint16_t>(w > 0 ? w : 0);
  r.h = static_cast<uint16_t>(h > 0 ? h : 0);
  return r;
}

namespace {

// Whether a lies strictly nearer than b to a shooter looking in direction d.
bool Nearer(const TGameObject* a, const TGameObject* b, uint8_t d) {
  // Compares the edges that face the shooter; equal edges are not nearer, so the object found
  // first is kept.
  const SDL_Rect& ra = a->HitRect;
  const SDL_Rect& rb = b->HitRect;
  switch (d) {
    case paLeft: return ra.x + ra.w > rb.x + rb.w;
    case paRight: return ra.x < rb.x;
    case paUp: return ra.y + ra.h > rb.y + rb.h;
    case paDown: return ra.y < rb.y;
    default: return false;
  }
}

bool IsDyingPlayer(const TGameObject* obj) {
  return IsPlayer(obj) && static_cast<const TPlayer*>(obj)->IsDying();
}

}  // namespace

// Works in two passes: the nearest object of each direction first, then the first direction, in
// the order left, right, up, down, whose nearest object is a player. A wall in front of a player
// therefore hides that player.
bool TSimpleAi::FindTarget(uint8_t& Direction) {
  Nearest.fill(nullptr);
  const TGameObjectList& middle = *CurrentGame->MiddleLayer;
  for (uint8_t d = paLeft; d <= paDown; ++d) {
    const SDL_Rect strip = FireStrip(Player->HitRect, d);
    InLine->Clear();
    for (int i = 0; i < middle.Count(); ++i) {
      TGameObject* obj = middle.Items(i);
      if (!obj || !HasBox(obj) || IsDyingPlayer(obj)) continue;
      if (BoxesOverlap(obj->HitRect, strip)) InLine->Add(obj);
    }
    for (int i = InLine->Count() - 1; i >= 0; --i) {
      TGameObject* obj = InLine->Items(i);
      // The strip starts on the edge of the player's own box, and touching counts as overlap, so
      // the player finds itself here.
      if (obj == Player) continue;
      if (!Nearest[d] || Nearer(obj, Nearest[d], d)) Nearest[d] = obj;
    }
  }
  InLine->Clear();
  for (uint8_t d = paLeft; d <= paDown; ++d) {
    if (Nearest[d] && IsPlayer(Nearest[d])) {
      Direction = d;
      if (static_cast<const TPlayer*>(Nearest[d])->Shield > Player->Shield) Outgunned = true;
      return true;
    }
  }
  return false;
}

bool TSimpleAi::FindPopup(uint8_t& Direction) const {
  const TPopupList& popups = *CurrentGame->Popups;
  if (popups.Count() == 0) return false;
  const TVector own = RectCentre(Player->HitRect);
  TGameObject* best = nullptr;
  float bestDistance = 0.0f;
  for (int i = 0; i < popups.Count(); ++i) {
    TGameObject* p = popups.TGameObjectList::Items(i);
    if (!p) continue;
    const float dist = Distance(own, RectCentre(p->HitRect));
    if (!best || bestDistance == 0.0f || dist < bestDistance) {
      best = p;
      bestDistance = dist;
    }
  }
  if (!best) return false;
  Direction = DirectionTo(SubVector(own, RectCentre(best->HitRect)));
  return true;
}

bool TSimpleAi::FindEnemy(uint8_t& Direction) {
  if (MustFlee()) return false;
  const TVector own = RectCentre(Player->HitRect);
  const TPlayer* best = nullptr;
  float bestDistance = 0.0f;
  for (TPlayer* other : CurrentGame->Players) {
    // Only players whose Shield is 0 are hunted; the others are left to FindTarget.
    if (!other || other == Player || other->IsDying() || other->Shield != 0) continue;
    const float dist = Distance(own, RectCentre(other->HitRect));
    if (!best || bestDistance == 0.0f || dist < bestDistance) {
      best = other;
      bestDistance = dist;
    }
  }
  if (!best) return false;
  // Aim for the far side of the target's box on each axis.
  const SDL_Rect& box = best->HitRect;
  TVector goal;
  // From X 200, a box 100 to 130 gives the goal 100; from X 50 it gives 130. The goal thus lies
  // beyond the near edge.
  goal.X = own.X > box.x ? static_cast<float>(box.x) : static_cast<float>(box.x + box.w);
  goal.Y = own.Y > box.y ? static_cast<float>(box.y) : static_cast<float>(box.y + box.h);
  Direction = DirectionTo(SubVector(own, goal));
  return true;
}

// V is own place minus goal, so positive means left or up. The shorter axis is walked first, until
// it is within one step of Speed, which brings the two into line; then the longer one. With Speed
// 4, (30, 80) gives left, (2, 80) up, (80, 30) up and (80, 2) left. A zero vector gives down.
uint8_t TSimpleAi::DirectionTo(const TVector& V) const {
  const float ax = std::fabs(V.X);
  const float ay = std::fabs(V.Y);
  const float s = Player->Speed;
  bool horizontal;
  if (ay > ax && ax > s)
    horizontal = true;
  else if (ay > s)
    horizontal = false;
  else
    horizontal = ay < ax;
  if (horizontal) return V.X >= 0.0f ? paLeft : paRight;
  return V.Y > 0.0f ? paUp : paDown;
}

uint8_t TSimpleAi::Sidestep(uint8_t Direction) {
  switch (Direction) {
    case paLeft:
    case paRight:
      return static_cast<uint8_t>(Random(2) + paUp);
    case paUp:
    case paDown:
      return static_cast<uint8_t>(Random(2) + paLeft);
    default:
      return static_cast<uint8_t>(Random(4) + 1);
  }
}

namespace {

uint8_t Opposite(uint8_t d) {
  switch (d) {
    case paLeft: return paRight;
    case paRight: return paLeft;
    case paUp: return paDown;
    case paDown: return paUp;
    default: return 0;
  }
}

}  // namespace

// Example: stuck going left (1), Blocked is 2 and the side-step is up (3). If that fails, Blocked
// becomes 10 and down is returned; after down it is 26, leaving right. If right fails as well, all
// four bits are set and the search starts afresh.
uint8_t TSimpleAi::OtherWay(uint8_t Tried) {
  Blocked = static_cast<uint8_t>(Blocked | (1u << Tried));
  // First the other side, then whatever is left (the way back).
  const uint8_t other = Opposite(Tried);
  if (!(Blocked & (1u << other))) return other;
  for (uint8_t d = paLeft; d <= paDown; ++d)
    if (!(Blocked & (1u << d))) return d;
  // Walled in all round: start again, across the last try.
  Blocked = 0;
  return Sidestep(Tried);
}

void TSimpleAi::Go(uint8_t Direction) {
  if (LastDir != Direction) ReleaseAll();
  Press(Direction);
  LastDir = Direction;
  // Must be the place before this step's move, since the next Think compares against it.
  LastPos = Player->Position;
  FleeDir = 0;
}

void TSimpleAi::Flee(uint8_t Direction) {
  Go(Direction);
  // Set after Go, which clears FleeDir to end any earlier flight.
  FleeDir = Direction;
}

// ---------------------------------------------------------------------------
// TAiList

void TAiList::Add(std::unique_ptr<TAi> Driver) {
  // Empty pointers are dropped here, which lets ThinkAll call each entry without a test.
  if (Driver) drivers_.push_back(std::move(Driver));
}

TAi* TAiList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return drivers_[Index].get();
}

void TAiList::ThinkAll() {
  // Goes by index and reads the size on each pass, so a driver added during a Think does not
  // invalidate the loop.
  for (std::size_t i = 0; i < drivers_.size(); ++i) drivers_[i]->Think();
}

}  // namespace zf
