/*
 * Reads a weapon's settings, turns shots into bullets and moves those bullets until they hit
 * something solid, leave the arena or pass their range. A weapon counts its shots and holds the
 * tick marks that pace firing and reloading; each shot copies the weapon's values into new
 * bullets, which enter the game's lists by themselves. The full update reports hits to the struck
 * objects, while the client update only ends the bullet. A beam head is never drawn: when it dies
 * in the full update, it asks the game for a glowing bar, which lasts until its second update.
 */
#include "world/weapon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "media/blitter.h"
#include "platform/osfiles.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/scoreboard.h"

namespace zf {

namespace {

// Without a DataConfig these readers return the default. A weapon then gets an empty Name, so its
// constructor throws.
std::string ReadText(const std::string& path, const std::string& def) {
    return DataConfig ? DataConfig->GetValue(path, def) : def;
}
int32_t ReadInt(const std::string& path, int32_t def) {
    return DataConfig ? DataConfig->GetValue(path, def) : def;
}
bool ReadBool(const std::string& path, bool def) {
    return DataConfig ? DataConfig->GetValue(path, def) : def;
}

void CheckDeathType(const std::string& key, int32_t value) {
    if (value < 1 || value > kDeathTypeCount)
        throw std::runtime_error("data.xml: " + key + " is " + std::to_string(value) +
                                 ", but death types run from 1 to 5");
}

// The longest reload time whose milliseconds fit the tick arithmetic.
constexpr int32_t kMaxReloadSeconds = std::numeric_limits<int32_t>::max() / 1000;

// The limit is 2147483 seconds: times 1000 that is 2147483000, which still fits an int32_t, so the
// later multiplication cannot overflow.
void CheckReloadTime(const std::string& key, int32_t seconds) {
    if (seconds < 0 || seconds > kMaxReloadSeconds)
        throw std::runtime_error("data.xml: " + key + " is " + std::to_string(seconds) +
                                 ", but reload times run from 0 to " + std::to_string(kMaxReloadSeconds) +
                                 " seconds");
}

// A coordinate of a bullet's box from a whole number of pixels. However far
// the weapon table throws a bullet, its box stays far outside the screen and
// never wraps back onto it through the 16 bits.
Sint16 BoxCoord(float whole) {
    // The tests are negated so that a NaN, which fails every comparison, also ends at a bound
    // instead of reaching the cast, where its result would be undefined.
    if (!(whole > -30000.0f)) return -30000;
    if (!(whole < 30000.0f)) return 30000;
    return static_cast<Sint16>(whole);
}

// Where bullets leave the figure, relative to the centre of its sprite, by facing.
constexpr int16_t kMuzzle[4][2] = {{-50, -23}, {50, 7}, {10, -50}, {-23, 33}};

}  // namespace

int32_t ParseWeaponType(const std::string& text) {
    // Without the unsigned cast, bytes above 127 could be negative and be trimmed as blanks. "
    // Beam " becomes "beam" and gives wtBeam; a text of blanks only becomes empty and gives
    // wtOther.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    std::string t = text.substr(b, e - b);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "bullet") return wtBullet;
    if (t == "beam") return wtBeam;
    return wtOther;
}

// -------------------------------------------------------------------- TWeapon

TWeapon::TWeapon(TPlayer* owner, const TDeathTable& deaths, uint8_t index)
    : Index(index), Deaths(deaths), Owner(owner) {
    // The offsets are scaled once here, so Fire can add them directly to screen positions. The
    // rows follow the facing order left, right, up, down.
    for (int f = 0; f < 4; ++f) {
        Muzzle[f].X = static_cast<float>(ScaleX(kMuzzle[f][0]));
        Muzzle[f].Y = static_cast<float>(ScaleY(kMuzzle[f][1]));
    }
    const std::string key = "Weapon" + std::to_string(index);
    Name = ReadText(key + "/Name", "");
    BulletCount = static_cast<uint8_t>(ReadInt(key + "/BulletCount", 24));
    Automat = ReadBool(key + "/Automat", true);
    Cadency = ReadInt(key + "/Cadency", 120);
    JumpCount = ReadInt(key + "/JumpCount", 0);
    int32_t reloadSeconds = ReadInt(key + "/ReloadTime", 6);
    int32_t aspect = ReadInt(key + "/RandomAspect", 30);
    BulletsPerShot = static_cast<uint8_t>(ReadInt(key + "/BulletsPerShot", 1));
    BulletSpeed = static_cast<float>(ReadInt(key + "/BulletSpeed", 6));
    NormalDeath = static_cast<uint8_t>(ReadInt(key + "/NormalDeath", 1));
    HopCount = static_cast<uint8_t>(ReadInt(key + "/HopCount", 0));
    // The default is NormalDeath, so that key has to be read first; a weapon without a BrutalDeath
    // entry uses the same death for both.
    BrutalDeath = ReadInt(key + "/BrutalDeath", NormalDeath);
    Frags = static_cast<uint8_t>(ReadInt(key + "/Frags", 1));
    WeaponType = ParseWeaponType(ReadText(key + "/Type", "Bullet"));

    CheckDeathType(key + "/NormalDeath", NormalDeath);
    CheckDeathType(key + "/BrutalDeath", BrutalDeath);
    CheckReloadTime(key + "/ReloadTime", reloadSeconds);
    if (Name.empty())
        throw std::runtime_error("data.xml: " + key + " names no bullet picture (" + key + "/Name)");
    // The name is appended to the effects folder, so a separator would lead to another folder, and
    // "." or ".." would name a folder instead of a picture.
    if (Name.find('/') != std::string::npos || Name.find('\\') != std::string::npos || Name == "." ||
        Name == "..")
        throw std::runtime_error("data.xml: " + key + "/Name must be a plain file name: " + Name);

    // The setting is in hundredths of a pixel on a screen 1024 wide: 30 gives 0.3 there and 0.15
    // at a ResX of 512.
    RandomAspect = static_cast<float>(aspect) / 100.0f * static_cast<float>(ResX) / 1024.0f;
    // Deaths is this weapon's own copy, so scaling it in place leaves the caller's table unscaled
    // for the next weapon.
    for (TDeathAnimation& d : Deaths)
        for (auto& side : d.Moves)
            for (TDeathMove& m : side) ScalePoint(m.X, m.Y);

    ReloadTime = reloadSeconds * 1000;
    // Until the magazine first runs empty this is a fixed tick, not a delay counted from now: with
    // 6 seconds, weapon 1 cannot reload before tick 6000.
    ReloadDone = static_cast<uint32_t>(ReloadTime);
    Fired = 0;
    NextShot = 0;

    // One picture per file and game, shared through the game's cache. The cache
    // is keyed by the full path, so a room picture of the same name stays apart.
    const std::string path = GfxDir + "player/effects/" + Name;
    // With no game or no repository the picture stays null, and bullets of this weapon get a box
    // of size 0.
    if (CurrentGame && CurrentGame->Repository) {
        TRepository& repo = *CurrentGame->Repository;
        int i = repo.IndexOf(path);
        if (i < 0 && Blitter) {
            if (!FileExists(path)) throw std::runtime_error("Bullet picture not found: " + path);
            i = repo.Add(path, Blitter->LoadGraphic(path));
        }
        BulletGraphic = repo.Items(i);
    }
}

bool TWeapon::CanFire() const { return Fired < BulletCount && TicksReached(GameTicks(), NextShot); }

// Does nothing while the magazine is empty or the cadence has not run out, so it can be called
// repeatedly while the trigger is held.
void TWeapon::Fire(TPlayer* shooter) {
    if (!CanFire() || !CurrentGame) return;
    // Only a fighter standing on the field shoots.
    if (!shooter->OnField()) return;
    // A weapon that is not automatic clears the trigger, so the next shot needs Firing to be set
    // again.
    if (!Automat) shooter->Firing = false;
    // A Cadency of 120 and a shot at tick 1000 allow the next one at tick 1120.
    NextShot = GameTicks() + static_cast<uint32_t>(Cadency);
    // The facing indexes Muzzle below, so it is forced into 1 to 4.
    const int facing = std::clamp<int>(shooter->Facing, 1, 4);
    for (int n = 0; n < BulletsPerShot; ++n) {
        // The constructor puts the bullet into the game's lists, so the pointer need not be kept
        // here.
        auto* b = new TBullet(this, CurrentGame->NextObjectId());
        PlayShotSound(shooter, WeaponType);
        b->OwnerNumber = static_cast<uint8_t>(shooter->Id);
        b->Owner = shooter;
        b->Speed = BulletSpeed;
        b->BulletType = WeaponType;

        b->Position.X = shooter->Position.X + static_cast<float>(shooter->Rect.w) / 2.0f +
                        Muzzle[facing - 1].X;
        b->Position.Y = shooter->Position.Y + static_cast<float>(shooter->Rect.h) / 2.0f +
                        Muzzle[facing - 1].Y;
        if (facing == paLeft && WeaponType == wtBeam) b->Position.Y -= 5.0f;
        int32_t r1 = Random(10);
        int32_t r2 = Random(10);
        // Subtracting one draw from another lets the spread go to either side of the muzzle.
        b->Position.X = b->Position.X + static_cast<float>(r1) * RandomAspect -
                        static_cast<float>(r2) * RandomAspect;
        r1 = Random(10);
        r2 = Random(10);
        b->Position.Y = b->Position.Y + static_cast<float>(r1) * RandomAspect -
                        static_cast<float>(r2) * RandomAspect;
        b->HitRect.x = BoxCoord(std::trunc(b->Position.X));
        b->HitRect.y = BoxCoord(std::trunc(b->Position.Y));

        // The shooter's speed becomes the length of the velocity, and Advance multiplies it by the
        // bullet's Speed: 2 and 6 give 12 pixels a step.
        const float s = shooter->Speed;
        switch (facing) {
            case paLeft: b->Velocity = {-s, 0.0f}; break;
            case paRight: b->Velocity = {s, 0.0f}; break;
            case paUp: b->Velocity = {0.0f, -s}; break;
            default: b->Velocity = {0.0f, s}; break;
        }
        // The axis across the line of fire is still zero here and gets a small random drift, so
        // shots fan out as they fly.
        if (b->Velocity.X == 0.0f) {
            r1 = Random(10);
            r2 = Random(10);
            b->Velocity.X = static_cast<float>(r1) * RandomAspect - static_cast<float>(r2) * RandomAspect;
        }
        if (b->Velocity.Y == 0.0f) {
            r1 = Random(10);
            r2 = Random(10);
            b->Velocity.Y = static_cast<float>(r1) * RandomAspect - static_cast<float>(r2) * RandomAspect;
        }
        b->NormalDeath = NormalDeath;
        b->BrutalDeath = BrutalDeath;
        b->HopCount = HopCount;
    }
    // One shot costs one round however many bullets it throws: 24 rounds with 3 bullets per shot
    // make 72 bullets.
    ++Fired;
    if (Fired >= BulletCount) ReloadDone = GameTicks() + static_cast<uint32_t>(ReloadTime);
    if (CurrentGame->GamePanel) CurrentGame->GamePanel->UpdatePlayer(static_cast<uint8_t>(shooter->Id));
}

void TWeapon::Reload() {
    // Only weapon 1 has to wait for ReloadDone; the others refill at once. The magazine need not
    // be empty: any call that gets past this line resets the count.
    if (Index == 1 && !TicksReached(GameTicks(), ReloadDone)) return;
    Fired = 0;
    if (CurrentGame && CurrentGame->GamePanel && Owner)
        CurrentGame->GamePanel->UpdatePlayer(static_cast<uint8_t>(Owner->Id));
}

// -------------------------------------------------------------------- TBullet

TBullet::TBullet(TWeapon* weapon, uint16_t id) {
    Kind = okBullet;
    Solid = false;
    Weapon = weapon;
    // The weapon's JumpCount is the bullet's range in steps; 0 means no limit.
    Range = weapon->JumpCount;
    WeaponSlot = weapon->Index;
    Graphic = weapon->BulletGraphic;
    Id = id;
    HitRect.x = 0;
    HitRect.y = 0;
    HitRect.w = static_cast<Uint16>(Graphic ? Graphic->Width : 0);
    HitRect.h = static_cast<Uint16>(Graphic ? Graphic->Height : 0);
    Rect = HitRect;
    PrevRect = HitRect;
    if (CurrentGame) {
        CurrentGame->Bullets->Add(this);
        CurrentGame->BulletIds.Add(this);
    }
    Dirty = true;
}

TBullet::~TBullet() {
    if (CurrentGame) CurrentGame->BulletIds.Remove(this);
}

void TBullet::Advance() {
    // Position keeps the fractions that the whole-pixel box drops, so a drift of 0.3 pixels a step
    // still adds up.
    Position.X += Speed * Velocity.X;
    Position.Y += Speed * Velocity.Y;
    HitRect.x = BoxCoord(std::nearbyintf(Position.X));
    HitRect.y = BoxCoord(std::nearbyintf(Position.Y));
}

bool TBullet::LeftScreen() const {
    // Crossing an edge by one pixel is enough: in an arena 1024 wide, a bullet 10 wide is inside
    // at x 1014 and out at 1015.
    return HitRect.x < 0 || HitRect.y < 0 || HitRect.x + HitRect.w > ArenaWidth() ||
           HitRect.y + HitRect.h > ArenaHeight();
}

void TBullet::Update() {
    if (Dead) return;
    ++Steps;
    PrevRect = HitRect;
    // Steps starts at -1, so the first update only brings it to 0 and the bullet stays at the
    // muzzle for that step.
    if (Steps > 0) {
        Advance();
        TGameObjectList* hits = CollisionsOf(this, BulletType == wtBeam);
        for (int i = 0; i < hits->Count(); ++i) {
            TGameObject* o = hits->Items(i);
            if (o == Owner) continue;
            // Read before Collide, because the hit may change whether the object is solid. Objects
            // that are not solid get the hit too, but the bullet flies on to the next one.
            bool wasSolid = o->Solid;
            o->Collide(this, true);
            if (wasSolid) {
                Die(static_cast<int16_t>(o->HitRect.x + o->HitRect.w / 2),
                    static_cast<int16_t>(o->HitRect.y + o->HitRect.h / 2));
                break;
            }
        }
        // The list is made anew for each call and must be freed here, also after the early break.
        delete hits;
    }
    // With a Range of 3 the bullet makes its fourth move and then dies, as Steps is 4 by then.
    if (!Dead && (LeftScreen() || (Range > 0 && Steps > Range))) {
        // The end point is held within the arena, so a beam's bar stops at the edge.
        int x = std::min<int>(std::max<int>(HitRect.x, 0), ArenaWidth());
        int y = std::min<int>(std::max<int>(HitRect.y, 0), ArenaHeight());
        Die(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    Rect = HitRect;
}

// Follows the same path as Update, but calls neither Collide nor Die, so it deals no hit and
// leaves no bar.
void TBullet::UpdateClient() {
    if (Dead) return;
    ++Steps;
    PrevRect = HitRect;
    if (Steps > 0) {
        Advance();
        TGameObjectList* hits = CollisionsOf(this, BulletType == wtBeam);
        for (int i = 0; i < hits->Count(); ++i)
            if (hits->Items(i)->Solid) {
                Dead = true;
                break;
            }
        delete hits;
    }
    if (!Dead && (LeftScreen() || (Range > 0 && Steps > Range))) Dead = true;
    Rect = HitRect;
}

// Rebuilds the position and hit box from Rect. Speed comes from the owner's weapon in the same
// slot and keeps its value if there is no owner or no such weapon.
void TBullet::AfterNetUpdate() {
    Position.X = static_cast<float>(Rect.x);
    Position.Y = static_cast<float>(Rect.y);
    BulletType = wtBullet;
    HitRect = Rect;
    if (Owner) {
        if (TWeapon* w = Owner->WeaponAt(WeaponSlot)) Speed = w->BulletSpeed;
    }
}

void TBullet::Draw() {
    if (BulletType == wtBeam || Dead || !Graphic || !Blitter) return;
    Rect = HitRect;
    Blitter->Blit(Graphic, Screen, nullptr, &Rect);
}

void TBullet::Die(int16_t atX, int16_t atY) {
    if (Dead) return;
    Dead = true;
    if (BulletType != wtBeam || !CurrentGame) return;
    uint8_t d;
    // The longer axis decides the bar's direction, so the sideways drift does not matter: (-4,
    // 0.6) is left. Equal lengths count as vertical.
    if (std::fabs(Velocity.Y) >= std::fabs(Velocity.X))
        d = Velocity.Y < 0.0f ? paUp : paDown;
    else
        d = Velocity.X < 0.0f ? paLeft : paRight;
    // PrevRect is the box before the last move, so the bar covers the stretch from there to the
    // end point.
    CurrentGame->SpawnBeam(Owner ? Owner->Color : 0, d, PrevRect, atX, atY);
}

// ---------------------------------------------------------------- TBeamEffect

TBeamEffect::TBeamEffect(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX,
                         int16_t toY) {
    Kind = okBeam;
    EndX = toX;
    EndY = toY;
    Solid = false;
    Direction = direction;
    Color = UniformColor(0);
    switch (color) {
        case 0: Color.R = 100; break;
        case 1: Color.G = 100; break;
        case 2: Color.B = 100; break;
        case 3: Color.R = Color.G = 100; break;
        case 4: Color.G = Color.B = 100; break;
        case 5: Color.R = Color.B = 100; break;
        default: break;
    }
    Bar = from;
    // Lengths are unsigned 16-bit, so a negative one would wrap to a huge bar; it becomes 1
    // instead.
    auto clampLen = [](int v) { return static_cast<Uint16>(std::clamp(v, 1, 0xFFFF)); };
    switch (direction) {
        // Only the side along the beam is stretched; the other keeps the head's size. From x 300
        // to 120 the bar starts at 120 and is 180 wide.
        case paLeft:
            Bar.x = std::min(toX, from.x);
            Bar.w = clampLen(from.x - toX);
            break;
        case paRight:
            Bar.x = std::min(toX, from.x);
            Bar.w = clampLen(toX - from.x - from.w);
            break;
        case paUp:
            Bar.y = std::min(toY, from.y);
            Bar.h = clampLen(from.y - toY);
            break;
        case paDown:
            Bar.y = std::min(toY, from.y);
            Bar.h = clampLen(toY - from.y - from.h);
            break;
        default: break;
    }
    Rect = Bar;
    HitRect = Bar;
    if (CurrentGame) {
        CurrentGame->MiddleLayer->Add(this);
        CurrentGame->Animated->Add(this);
    }
    ++live_;
}

TBeamEffect::~TBeamEffect() {
    --live_;
    if (CurrentGame) {
        CurrentGame->Animated->Extract(this);
        CurrentGame->MiddleLayer->Extract(this);
    }
}

void TBeamEffect::Update() {
    ++Age;
    // The first update keeps the bar and the second removes it. Discard comes last, as the object
    // must not be used after it.
    if (Age > 1 && CurrentGame) {
        CurrentGame->MiddleLayer->Extract(this);
        CurrentGame->Discard(this);
    }
}

void TBeamEffect::UpdateClient() { Update(); }

void TBeamEffect::Draw() {
    if (!Blitter) return;
    SDL_Rect r = Bar;
    // Horizontal bars get thinner in height, every other direction in width, so
    // the bands always run out.
    const bool horizontal = Direction == paLeft || Direction == paRight;
    while (r.w > 0 && r.h > 0) {
        Blitter->FillRect(Screen, &r, PackColor(Color.R, Color.G, Color.B));
        // Halves the band around its middle: y 100 and height 16 become y 104 and height 8, then
        // 106 and 4. Each smaller band is painted brighter over the last, which makes the core
        // glow, and the loop ends when halving 1 gives 0.
        if (horizontal) {
            r.y = static_cast<Sint16>(r.y + r.h / 2);
            r.h = static_cast<Uint16>(r.h / 2);
            r.y = static_cast<Sint16>(r.y - r.h / 2);
        } else {
            r.x = static_cast<Sint16>(r.x + r.w / 2);
            r.w = static_cast<Uint16>(r.w / 2);
            r.x = static_cast<Sint16>(r.x - r.w / 2);
        }
        Color = BrightenColor(Color, 50);
    }
}

}  // namespace zf
