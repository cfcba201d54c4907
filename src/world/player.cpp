/*
 * Simulates one fighter: walking, collision, shooting, death and return. On the host or in a local
 * game Update drives him from the held keys; on a client UpdateClient moves him from Walking and
 * Facing, and AfterNetUpdate fits the dependent state to a received one. Position holds the exact
 * place, Rect its rounded form for drawing, and HitRect the smaller box for collisions. Die and
 * Place are the two ends of the cycle: Die empties the keys and starts a countdown, Update waits
 * it out, and Place puts the fighter back on the field.
 */
#include "world/player.h"

#include <algorithm>
#include <cmath>

#include "media/blitter.h"
#include "media/loader.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/scoreboard.h"

namespace zf {

namespace {

void PlaySound(int32_t index) {
    if (SoundList && index >= 0 && index < SoundList->Count())
        PlaySoundEffect(SoundList->GetSound(index));
}

// The sprite tables number their directions 1 left, 2 right, 3 down, 4 up.
int32_t SpriteDirection(uint8_t facing) {
    switch (facing) {
        case paUp: return 4;
        case paDown: return 3;
        case paRight: return 2;
        default: return 1;
    }
}

// The component of a vector that dominates, with its sign.
float Dominant(const TVector& v) { return std::fabs(v.Y) >= std::fabs(v.X) ? v.Y : v.X; }

void UpdatePanel(uint16_t id) {
    if (CurrentGame && CurrentGame->GamePanel) CurrentGame->GamePanel->UpdatePlayer(static_cast<uint8_t>(id));
}

}  // namespace

void PlayShotSound(TPlayer*, int32_t weaponType) {
    if (weaponType == wtBeam) {
        if (SoundList) PlaySound(SoundList->Count() - 1);
        return;
    }
    PlaySound(Random(2));
}

void PlaySpawnSound(TPlayer*) { PlaySound(Random(2) + SoundGiggle0); }
void PlayDeathSound(TPlayer*) { PlaySound(Random(2) + SoundScream0); }

TLColor PlayerTextColor(int32_t color) {
    TLColor c;
    switch (color) {
        case 0: c.R = 255; break;
        case 1: c.G = 255; break;
        case 2: c.B = 255; break;
        case 3: c.R = c.G = 255; break;
        case 4: c.G = c.B = 255; break;
        case 5: c.R = c.B = 255; break;
        default: break;
    }
    return c;
}

// -------------------------------------------------------------------- TPlayer

TPlayer::TPlayer(TPlayerKind kind, const TPlayerKeys& keys, uint8_t number, uint8_t color,
                 const TDeathTable& deaths) {
    // The weapons first: a bad weapon table throws before the player joins any list.
    for (uint8_t i = 1; i <= kWeaponCount; ++i) Weapons[i] = std::make_unique<TWeapon>(this, deaths, i);

    Kind = okPlayer;
    PlaceRequest.X = PlaceRequest.Y = -1;
    CurrentWeapon = 1;
    // Bit n stands for weapon n, so the starting value 2 means weapon 1 alone.
    OwnedWeapons = 1u << 1;
    Shield = 0;
    HitOffset.X = ScaleX(30);
    HitOffset.Y = ScaleY(30);
    HitSize.W = static_cast<uint16_t>(ScaleX(45));
    HitSize.H = static_cast<uint16_t>(ScaleY(50));
    // 16 pixels a step on a screen 1024 wide, 12.5 on one 800 wide.
    Speed = static_cast<float>(ResX) * 16.0f / 1024.0f;
    Id = number;
    if (number < GameSetup.Players.size()) Name = GameSetup.Players[number].Name.str();
    Firing = false;
    Color = color;
    PlayerKind = kind;
    DeathSide = 1;
    PlacementDue = false;
    KeyList = std::make_unique<TKeyList>();
    Keys = keys;
    Rect.x = Rect.y = 0;
    HitRect = Rect;
    HitRect.x = kNoBox;  // nothing to bump into until the player is placed
    Alpha = 255;
    if (CurrentGame && CurrentGame->ScoreBoard) {
        CurrentGame->ScoreBoard->SetColor(number, PlayerTextColor(color));
        CurrentGame->ScoreBoard->SetName(number, Name);
        CurrentGame->ScoreBoard->SetPing(number, Ping);
    }
    Position = {0.0f, 0.0f};
    State = psStanding;
    Facing = paDown;
    LastVelocity = VelocityOfFacing(Facing);
    AnimFrame = 0;
    if (CurrentGame) {
        CurrentGame->Animated->Add(this);
        CurrentGame->MiddleLayer->Add(this);
    }
}

TPlayer::~TPlayer() {
    if (CurrentGame) {
        CurrentGame->Animated->Extract(this);
        CurrentGame->MiddleLayer->Extract(this);
    }
}

TVector TPlayer::VelocityOfFacing(uint8_t facing) const {
    switch (facing) {
        case paLeft: return {-Speed, 0.0f};
        case paRight: return {Speed, 0.0f};
        case paUp: return {0.0f, -Speed};
        default: return {0.0f, Speed};
    }
}

bool TPlayer::OwnsKey(uint16_t key) const {
    for (int i = 0; i < TPlayerKeys::Count; ++i)
        if (Keys.At(i) == key) return true;
    return false;
}

// Changes nothing in the player itself; the command goes through SubmitInput so that local and
// network games share one path. When one key is set for two actions the later test wins: a key for
// both up and fire fires.
void TPlayer::KeyEvent(uint16_t key, bool pressed) {
    if (IsDying() || PlayerKind == pkNetRemote || !OwnsKey(key)) return;
    uint8_t action = 0;
    if (key == Keys.Up) action = paUp;
    if (key == Keys.Down) action = paDown;
    if (key == Keys.Right) action = paRight;
    if (key == Keys.Left) action = paLeft;
    if (key == Keys.Fire) action = paFire;
    if (key == Keys.Change) action = paChange;
    if (!CurrentGame) return;
    CurrentGame->SubmitInput(MakeCommand(CurrentGame->FrameCounter, static_cast<uint8_t>(Id), action, pressed));
}

// Rect at (200, 100) gives, before scaling, a box at (230, 130) of 45 by 50. Call this after a
// change of Rect that the collision tests should see.
void TPlayer::UpdateHitBox() {
    HitRect = Rect;
    HitRect.x = static_cast<Sint16>(HitRect.x + HitOffset.X);
    HitRect.y = static_cast<Sint16>(HitRect.y + HitOffset.Y);
    HitRect.w = HitSize.W;
    HitRect.h = HitSize.H;
}

// The last held key alone decides, so there are no diagonals: left held and then up pressed walks
// up. Velocity is rebuilt in each step, which also ends the stop that ResolveCollision puts on it.
void TPlayer::ReadKeys() {
    if (IsDying()) return;
    uint8_t before = State;
    State = psWalking;
    uint8_t k = KeyList->LastKey();
    Velocity = {0.0f, 0.0f};
    Walking = k >= paLeft && k <= paDown;
    switch (k) {
        case paLeft: Velocity.X = -Speed; break;
        case paRight: Velocity.X = Speed; break;
        case paUp: Velocity.Y = -Speed; break;
        case paDown: Velocity.Y = Speed; break;
        default: break;
    }
    if (Velocity.X == 0.0f && Velocity.Y == 0.0f) State = psStanding;
    if (State != before) Dirty = true;
}

void TPlayer::Update() {
    if (Shield > 0) --Shield;
    if (PlacementDue) Place();
    ReadKeys();

    TWeapon* first = Weapons[1].get();
    if (first->MagazineEmpty()) {
        first->Reload();
        Dirty = true;
    }

    bool moving = Velocity.X != 0.0f || Velocity.Y != 0.0f;
    if (!IsDying() || moving) {
        if (CurrentGame) CurrentGame->ResortLayer = true;
        TVector old = Position;
        uint8_t facingBefore = Facing;
        // The exact float comparison works because ReadKeys assigns Speed or -Speed itself. With
        // no key held nothing matches, and Facing and LastVelocity keep their last values.
        if (Velocity.X == Speed) Facing = paRight;
        if (Velocity.X == -Speed) Facing = paLeft;
        if (Velocity.Y == Speed) Facing = paDown;
        if (Velocity.Y == -Speed) Facing = paUp;
        if (moving) LastVelocity = Velocity;
        if (Facing != facingBefore) Dirty = true;
        Move();
        UpdateHitBox();
        ResolveCollision(old);
    }

    if (IsDying()) {
        // With HoldFrame 3 and HoldCount 2, the step from 2 to 3 is taken back twice, so frame 2
        // shows for two extra steps.
        ++AnimFrame;
        if (AnimFrame == HoldFrame && HoldCount > 0) {
            --AnimFrame;
            --HoldCount;
        }
        if (AnimFrame > 6) {
            // The body stays at frame 6 until RespawnTime. After that Place is only requested and
            // runs in the next Update; until then Draw skips the player.
            if (!TicksReached(GameTicks(), RespawnTime)) {
                --AnimFrame;
            } else {
                AnimFrame = 0;
                HoldCount = 0;
                RespawnTime = 0;
                PlacementDue = true;
                Shield = 25;
                State = psStanding;
                Dirty = true;
            }
        }
    }
    if (State == psStanding) AnimFrame = 0;

    if (Firing && OnField()) {
        if (!WeaponAt(CurrentWeapon)) CurrentWeapon = 1;
        TWeapon* w = Weapons[CurrentWeapon].get();
        w->Fire(this);
        // Clips counts the loaded magazine too: 3 falls to 2 and then 1, and when that last one is
        // empty the weapon's bit is cleared and NextWeapon looks for another.
        if (CurrentWeapon >= 2 && w->MagazineEmpty()) {
            if (w->Clips > 1) {
                --w->Clips;
                w->Fired = 0;
                UpdatePanel(Id);  // the panel shows the fresh magazine at once
            } else {
                OwnedWeapons = static_cast<uint8_t>(OwnedWeapons & ~(1u << CurrentWeapon));
                NextWeapon();
            }
        }
    }
}

// A step that would cross the arena's edge is dropped, not shortened. In an arena 1024 wide, with
// a Rect 100 wide and speed 16, x = 900 moves to 916 since 1016 is below 1024; the next step would
// reach 1032 and is refused.
void TPlayer::Move() {
    ++AnimFrame;
    if (AnimFrame > 6) AnimFrame = 1;
    const float w = static_cast<float>(ArenaWidth()), h = static_cast<float>(ArenaHeight());
    if (Velocity.X > 0.0f && static_cast<float>(Rect.x + Rect.w) + Velocity.X < w)
        Position.X += Velocity.X;
    else if (Velocity.X < 0.0f && Position.X + Velocity.X >= 0.0f)
        Position.X += Velocity.X;
    if (Velocity.Y > 0.0f && static_cast<float>(Rect.y + Rect.h) + Velocity.Y < h)
        Position.Y += Velocity.Y;
    else if (Velocity.Y < 0.0f && Position.Y + Velocity.Y >= 0.0f)
        Position.Y += Velocity.Y;
    // Only the copy is rounded; Position keeps the fraction, so two steps of 12.5 cover 25 pixels.
    Rect.x = static_cast<Sint16>(std::lrintf(Position.X));
    Rect.y = static_cast<Sint16>(std::lrintf(Position.Y));
}

// Expects Position, Rect and HitRect already moved, and the place before the move in old. A solid
// hit takes the move back and allows at most the side-step given by c.Push.
void TPlayer::ResolveCollision(const TVector& old) {
    if (Velocity.X == 0.0f && Velocity.Y == 0.0f) return;
    // Every object the box overlaps counts: non-solid ones (bodies, pick-ups,
    // pads) are touched, and the first solid one blocks, whatever came first.
    std::vector<TGameObject*> touched;
    TCollision c = FindBlocking(this, &touched);
    const bool client = CurrentGame && CurrentGame->IsClient();
    if (!client) {
        for (TGameObject* o : touched) o->Collide(this, false);
        if (c.Hit) c.Hit->Collide(this, false);
    }
    if (!c.Hit || !c.Hit->Solid) return;
    const SDL_Rect blocked = Rect;  // the rectangle of the blocked move
    const auto boxAt = [this](const TVector& at) {
        Rect.x = static_cast<Sint16>(std::lrintf(at.X));
        Rect.y = static_cast<Sint16>(std::lrintf(at.Y));
        UpdateHitBox();
    };
    Position = old;
    const int w = ArenaWidth(), h = ArenaHeight();
    if (static_cast<float>(blocked.x + blocked.w) + c.Push.X < static_cast<float>(w) &&
        static_cast<float>(blocked.x) + c.Push.X > 0.0f)
        Position.X += c.Push.X;
    if (static_cast<float>(blocked.y + blocked.h) + c.Push.Y < static_cast<float>(h) &&
        static_cast<float>(blocked.y) + c.Push.Y > 0.0f)
        Position.Y += c.Push.Y;
    Velocity = {0.0f, 0.0f};
    if (Position.X != old.X || Position.Y != old.Y) {
        // The side-step never carries the box into a solid object that it was
        // clear of before the move: sliding along one wall into the next would
        // leave the player stuck inside it.
        boxAt(old);
        // SolidsUnder is asked once with the box at the old place and once at the new one; a solid
        // already overlapped at the start does not count against the side-step.
        std::vector<TGameObject*> before = SolidsUnder(this);
        boxAt(Position);
        for (TGameObject* o : SolidsUnder(this))
            if (std::find(before.begin(), before.end(), o) == before.end()) {
                Position = old;
                break;
            }
    }
    boxAt(Position);
    // Drawn at the old place for this step; the box carries the side-step.
    Rect.x = static_cast<Sint16>(std::lrintf(old.X));
    // From here Rect and Position may differ; the next Move sets Rect from Position again.
    Rect.y = static_cast<Sint16>(std::lrintf(old.Y));
}

// Only notes the target; a later Update calls Place. Dying before then cancels the request.
void TPlayer::RequestPlacement(int16_t x, int16_t y) {
    PlaceRequest.X = x;
    PlaceRequest.Y = y;
    HasPlaceRequest = true;
    PlacementDue = true;
}

void TPlayer::Place() {
    Dirty = true;
    Solid = true;
    // A requested spot is taken without a collision search and the key list is kept, so the
    // fighter can walk on from there.
    if (HasPlaceRequest) {
        Rect.x = PlaceRequest.X;
        Rect.y = PlaceRequest.Y;
        UpdateHitBox();
        PlaceRequest.X = PlaceRequest.Y = -1;
        HasPlaceRequest = false;
        PlacementDue = false;
        Position = {static_cast<float>(Rect.x), static_cast<float>(Rect.y)};
    } else {
        PlaySpawnSound(this);
        Facing = static_cast<uint8_t>(Random(4) + 1);
        int tries = 0;
        for (;;) {
            ++tries;
            int16_t x = static_cast<int16_t>(Random(925) + 1);
            int16_t y = static_cast<int16_t>(Random(669) + 1);
            ScalePoint(x, y);
            Rect.x = x;
            Rect.y = y;
            Rect.w = static_cast<Uint16>(ScaleX(100));
            Rect.h = static_cast<Uint16>(ScaleY(100));
            UpdateHitBox();
            if (!FindCollision(this).Hit || tries > 10000) break;
        }
        // The 10001st spot is taken as it is, free or not, and always reported.
        if (tries > 10000) Log(llWarning, "Player placement forced!");
        // Move starts from Position, so without this the next step would jump back to the old
        // place.
        Position = {static_cast<float>(Rect.x), static_cast<float>(Rect.y)};
        LastVelocity = VelocityOfFacing(Facing);
        DeathSide = 1;
        State = psStanding;
        AnimFrame = 1;
        PlacementDue = false;
        Alpha = 255;
        FadeSpan = 0;
        KeyList->Clear();
    }
    Placed = true;
    if (CurrentGame) CurrentGame->ResortLayer = true;
}

void TPlayer::Collide(TGameObject* other, bool) {
    if (!IsBullet(other) || IsDying() || !Placed) return;
    auto* b = static_cast<TBullet*>(other);
    // HopCount 2 with Steps 5 gives the normal death; HopCount 0, or 5 with Steps 5, gives the
    // brutal one.
    int32_t deathType = (b->HopCount > 0 && b->HopCount < b->Steps) ? b->NormalDeath : b->BrutalDeath;
    Die(b->OwnerNumber, b, deathType, b->Velocity);
}

// Ignored under a shield or when already dying, so one death scores once. It has to leave no input
// behind, because ApplyInput refuses key releases while the player is dying.
void TPlayer::Die(uint8_t killer, TBullet* bullet, int32_t deathType, const TVector& direction) {
    if (Shield != 0 || IsDying()) return;
    deathType = std::clamp<int32_t>(deathType, 1, kDeathTypeCount);
    Dirty = true;
    Killer = killer;
    KillFrags = (bullet && bullet->Weapon) ? bullet->Weapon->Frags : 1;
    if (CurrentGame) {
        TPlayer* k = CurrentGame->PlayerAt(killer);
        CurrentGame->AddFragFloatie(this, KillFrags, k ? k->Color : Color);
        if (CurrentGame->IsHost() && bullet && bullet->BulletType != wtBeam && CurrentGame->Network())
            CurrentGame->Network()->BroadcastBulletRemoved(bullet);
    }
    OwnedWeapons = 1u << 1;
    for (uint8_t i = 2; i <= kWeaponCount; ++i) Weapons[i]->Clips = 1;
    CurrentWeapon = 1;
    State = static_cast<uint8_t>(deathType + 2);
    Solid = false;
    Firing = false;
    AddScore(killer, KillFrags);

    DeathSide = 1;
    // Only signs are compared: a bullet flying (-20, 0) into a player who last walked (16, 0)
    // gives side 2, one flying (20, 0) gives side 1. LastVelocity serves here because Velocity is
    // zero for a standing player.
    float a = Dominant(direction), b = Dominant(LastVelocity);
    if ((a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f)) DeathSide = 2;
    const TDeathAnimation& anim = Weapons[1]->Deaths[static_cast<size_t>(deathType - 1)];
    const TDeathMove& m = anim.Move(DeathSide, std::clamp<int>(Facing, 1, 4));
    // Rect alone is shifted, not Position; with Velocity at zero Update does not call Move for a
    // body, so the shift lasts.
    Rect.x = static_cast<Sint16>(Rect.x + m.X);
    Rect.y = static_cast<Sint16>(Rect.y + m.Y);
    PlayDeathSound(this);
    // State 3 is death type 1, the one type for which a hold is loaded. The return to life sets
    // HoldCount back to 0, so it does not reach the next death.
    if (State == 3) {
        HoldFrame = static_cast<uint8_t>(anim.Hold[DeathSide - 1].Frame);
        HoldCount = static_cast<uint8_t>(anim.Hold[DeathSide - 1].Time);
    }
    RespawnTime = GameTicks() + 1000;
    FadeSpan = 0;
    // A fighter killed on his way through a teleport stays where he fell: a
    // body carried to the target would come back solid there.
    PlaceRequest.X = PlaceRequest.Y = -1;
    HasPlaceRequest = false;
    PlacementDue = false;
    KeyList->Clear();
    AnimFrame = 1;
    Velocity = {0.0f, 0.0f};
    UpdatePanel(Id);
}

void TPlayer::AddScore(uint8_t number, uint8_t frags) {
    if (!CurrentGame) return;
    if (CurrentGame->ScoreBoard) CurrentGame->ScoreBoard->AddScore(number, frags);
    if (TPlayer* p = CurrentGame->PlayerAt(number)) p->Dirty = true;
}

void TPlayer::NextWeapon() {
    OwnedWeapons |= 1u << 1;  // the first weapon is always there, so the search ends
    do {
        // From weapon 3 with 1 and 3 owned the search goes 4, 5, 1. With weapon 1 alone it comes
        // back to 1.
        CurrentWeapon = static_cast<uint8_t>(CurrentWeapon >= 5 ? 1 : CurrentWeapon + 1);
    } while (!Owns(CurrentWeapon));
    Dirty = true;
    UpdatePanel(Id);
}

void TPlayer::LoadSpriteOffset() {
    static const char* const suffix[5] = {"", "HL", "HR", "VU", "VD"};
    // Facing is the index: weapon 2 facing up (3) reads Weapon2/PlayerXOffVU and
    // Weapon2/PlayerYOffVU. Without a DataConfig both offsets are 0.
    const char* s = suffix[std::clamp<int>(Facing, 1, 4)];
    const std::string key = "Weapon" + std::to_string(CurrentWeapon);
    int32_t x = DataConfig ? DataConfig->GetValue(key + "/PlayerXOff" + s, 0) : 0;
    int32_t y = DataConfig ? DataConfig->GetValue(key + "/PlayerYOff" + s, 0) : 0;
    SpriteOffset.X = ScaleX(static_cast<int16_t>(x));
    SpriteOffset.Y = ScaleY(static_cast<int16_t>(y));
}

void TPlayer::Draw() {
    if (PlacementDue || !Placed || !Blitter) return;
    TLGraphic* g;
    const int32_t dir = SpriteDirection(Facing);
    if (IsDying()) {
        SpriteOffset.X = SpriteOffset.Y = 0;
        g = GetDeathFrame(State - 2, DeathSide, dir, AnimFrame);
    } else {
        LoadSpriteOffset();
        g = GetPlayerFrame(CurrentWeapon, dir, AnimFrame);
    }
    if (!g) return;
    // The size of the frame being drawn becomes the size that Move tests against the right and
    // lower edges.
    Rect.w = static_cast<Uint16>(g->Width);
    Rect.h = static_cast<Uint16>(g->Height);
    const uint32_t now = GameTicks();
    if (IsDying() && AnimFrame >= 6 && !TicksReached(now, RespawnTime)) {
        if (FadeSpan == 0) FadeSpan = RespawnTime - now;
        float left = static_cast<float>(RespawnTime - now);
        // The factor is applied to the already faded Alpha, so the fade speeds up: with a span of
        // 500 and draws at 400 and 300 left, 255 goes to 204 and then 122. The test above keeps
        // RespawnTime - now above 0, so FadeSpan is not 0 here.
        Alpha = static_cast<uint8_t>(std::trunc(left / static_cast<float>(FadeSpan) * static_cast<float>(Alpha)));
    }
    Blitter->SetAlpha(g, Alpha);
    SDL_Rect r = Rect;
    r.x = static_cast<Sint16>(Rect.x + SpriteOffset.X);
    r.y = static_cast<Sint16>(Rect.y + SpriteOffset.Y);
    Blitter->DrawColored(g, Screen, nullptr, &r, Color);
    DrawShield(Rect.x, Rect.y);
}

void TPlayer::DrawShield(int16_t x, int16_t y) {
    // Steady above 25; from 25 down it shows on even counts only, so it flickers as it runs out,
    // and through all of the 25 steps given after a death.
    if (Shield == 0 || (Shield <= 25 && Shield % 2 != 0)) return;
    TLGraphic* g = GetEffectImage(1);
    if (!g || !Blitter) return;
    SDL_Rect r{x, y, static_cast<Uint16>(g->Width), static_cast<Uint16>(g->Height)};
    Blitter->Blit(g, Screen, nullptr, &r);
}

void TPlayer::ClientVelocity() {
    Velocity = {0.0f, 0.0f};
    if (Walking) Velocity = VelocityOfFacing(Facing);
}

void TPlayer::UpdateClient() {
    if (Shield > 0) --Shield;
    ClientVelocity();
    if ((Velocity.X != 0.0f || Velocity.Y != 0.0f) && State == psWalking) {
        if (CurrentGame) CurrentGame->ResortLayer = true;
        TVector old = Position;
        Move();
        UpdateHitBox();
        ResolveCollision(old);
    } else if (IsDying()) {
        ++AnimFrame;
        if (AnimFrame == HoldFrame && HoldCount > 0) {
            --AnimFrame;
            --HoldCount;
        }
        if (AnimFrame > 6) {
            // The body waits at frame 6. State is not touched here, so the countdown's end alone
            // does not bring the player back.
            --AnimFrame;
            if (TicksReached(GameTicks(), RespawnTime)) {
                HoldCount = 0;
                RespawnTime = 0;
            }
        }
    }
}

void TPlayer::AfterNetUpdate() {
    TGameObject::AfterNetUpdate();
    UpdateHitBox();
    Placed = true;
    if (IsDying()) {
        Solid = false;
        // A RespawnTime of 0 means no countdown is running, so further updates during the
        // countdown do not restart it.
        if (RespawnTime == 0) {
            RespawnTime = GameTicks() + 1000;
            FadeSpan = 0;
        }
    } else {
        if (CurrentGame) CurrentGame->ResortLayer = true;
        Solid = true;
        RespawnTime = 0;
        FadeSpan = 0;
        Alpha = 255;
    }
}

}  // namespace zf
