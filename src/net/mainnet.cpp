/*
 * Converts running game objects into packed records, records into bytes, and bytes back into
 * records, and wraps payloads in frames with a 3-byte header. An object first passes through its
 * ToPacket function, which brings its position from the screen into the design space; PacketToStr
 * then copies as many bytes as HostRecordSize gives for the type byte. Input, quit and ping
 * records skip that lookup and are copied whole by RecordBytes. On the receiving side a beam is
 * scaled back to the screen.
 */
#include "net/mainnet.h"

#include <cstring>
#include <stdexcept>

#include "shell/scaling.h"
#include "world/doodad.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"
#include "world/mainwindow.h"
#include "world/weapon.h"

namespace zf {

// Type 0 stands for both an input and a quit record. This table covers what the host sends, so 0
// gives the 2 bytes of a quit, not the 3 of an input. A result of 0 means the type is unknown and
// must not be used as a step through a payload, since the position would never advance.
size_t HostRecordSize(uint8_t type) {
    switch (type) {
        case ptQuit: return sizeof(TQuitPacket);
        case ptDoodad: return sizeof(TDoodadPacket);
        case ptPopup:
        case ptWeaponPopup:
        case ptShieldPopup: return sizeof(TPopupPacket);
        case ptEffect: return sizeof(TEffectPacket);
        case ptBeam: return sizeof(TBeamPacket);
        case ptPing: return sizeof(TPingPacket);
        case ptPingReport: return sizeof(TPingReportPacket);
        case ptBullet: return sizeof(TBulletPacket);
        case ptPlayer: return sizeof(TPlayerPacket);
        default: return 0;
    }
}

// -------------------------------------------------------------------- frames

std::string EncodeLength(const std::string& data, uint8_t flag) {
    // The limit applies to the payload alone, because the stored length leaves out the header,
    // unlike the length in a lobby message. A payload of 300 bytes starts with 2C 01 and makes a
    // frame of 303 bytes.
    if (data.size() > 65535)
        throw std::runtime_error("lMainNet.EncodeLength: String length too big to get it packed into 2 bytes");
    std::string frame;
    frame.reserve(3 + data.size());
    frame.push_back(static_cast<char>(data.size() & 0xFF));
    frame.push_back(static_cast<char>((data.size() >> 8) & 0xFF));
    frame.push_back(static_cast<char>(flag));
    frame += data;
    return frame;
}

bool IsFrameComplete(const std::string& buffer) {
    // This test has to come first, as GetEncodedLength throws on a buffer of 2 bytes or fewer. A
    // frame with an empty payload is complete at exactly 3 bytes.
    if (buffer.size() < 3) return false;
    return buffer.size() >= 3u + GetEncodedLength(buffer);
}

uint16_t GetEncodedLength(const std::string& buffer) {
    if (buffer.size() <= 2)
        throw std::runtime_error("lMainNet.GetEncodedLength: String too short to contain length + data");
    // The casts to unsigned keep bytes from 0x80 up from being sign-extended: C8 00 reads as 200.
    return static_cast<uint16_t>(static_cast<uint8_t>(buffer[0]) | (static_cast<uint8_t>(buffer[1]) << 8));
}

// The encoded length is not consulted, so bytes of a following frame would stay in the result;
// pass a single frame.
std::string StripFrameHeader(const std::string& frame) { return frame.size() <= 3 ? std::string() : frame.substr(3); }

// ---------------------------------------------------------- records to bytes

std::string PacketToStr(const void* record) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    // Only the object records go this way; quit and ping records have their own.
    const uint8_t type = bytes[0];
    const size_t size = (type == ptQuit || type == ptPing || type == ptPingReport) ? 0 : HostRecordSize(type);
    if (size == 0) throw std::runtime_error("lMainNet.PacketToStr: Got unknown type packet");
    // Nothing but the type byte bounds this copy, so the memory behind the pointer must hold the
    // full record of that type.
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// A record whose type byte does not match its layout would be cut to the
// wrong size: such a record is as unknown as any other.
template <class T>
static std::string TypedToStr(const T& p, bool typeFits) {
    // For example, a 10-byte doodad record marked ptPlayer would make the copy read 21 bytes, past
    // the end of the record.
    if (!typeFits) throw std::runtime_error("lMainNet.PacketToStr: Got unknown type packet");
    return PacketToStr(&p);
}

std::string PacketToStr(const TDoodadPacket& p) { return TypedToStr(p, p.Type == ptDoodad); }
// The three popup types are the consecutive values 100 to 102 and share one layout, so a range
// test is enough.
std::string PacketToStr(const TPopupPacket& p) { return TypedToStr(p, p.Type >= ptPopup && p.Type <= ptShieldPopup); }
std::string PacketToStr(const TEffectPacket& p) { return TypedToStr(p, p.Type == ptEffect); }
std::string PacketToStr(const TBeamPacket& p) { return TypedToStr(p, p.Type == ptBeam); }
std::string PacketToStr(const TBulletPacket& p) { return TypedToStr(p, p.Type == ptBullet); }
std::string PacketToStr(const TPlayerPacket& p) { return TypedToStr(p, p.Type == ptPlayer); }

// These four rely on the type that the record's own initializer sets; it is not checked here.
std::string InputToStr(const TInputPacket& p) { return RecordBytes(p); }
std::string QuitToStr(const TQuitPacket& p) { return RecordBytes(p); }
std::string PingToStr(const TPingPacket& p) { return RecordBytes(p); }
std::string PingReportToStr(const TPingReportPacket& p) { return RecordBytes(p); }

std::string DoodadToStr(const TDoodad* doodad) { return PacketToStr(DoodadToPacket(doodad)); }
std::string PlayerToStr(const TPlayer* player) { return PacketToStr(PlayerToPacket(player)); }

std::string ObjectToStr(const TGameObject* obj) {
    if (!obj) return std::string();
    // Kind decides which downcast is valid, so it must match the object's real class.
    if (obj->Kind == okDoodad) return DoodadToStr(static_cast<const TDoodad*>(obj));
    if (obj->Kind == okPlayer) return PlayerToStr(static_cast<const TPlayer*>(obj));
    return std::string();
}

// ----------------------------------------------- objects and values to records

// A record of layout P with the fields every object record starts with: the
// object's kind, id and place in the design space.
template <class P>
static P ObjectPacket(const TGameObject* obj) {
    P p;
    // The kind is sent as the record type without any mapping, so the object kinds and the record
    // types must keep equal values; otherwise PacketToStr throws.
    p.Type = static_cast<uint8_t>(obj->Kind);
    p.Id = obj->Id;
    p.X = UnscaleX(obj->Rect.x);
    p.Y = UnscaleY(obj->Rect.y);
    return p;
}

TDoodadPacket DoodadToPacket(const TDoodad* d) {
    TDoodadPacket p = ObjectPacket<TDoodadPacket>(d);
    // Only the low 8 bits travel: frame 256 would arrive as 0.
    p.Frame = static_cast<uint8_t>(d->Frame & 0xFF);
    p.Solid = d->Solid ? 1 : 2;
    p.Plane = static_cast<int8_t>(d->Plane);
    return p;
}

TEffectPacket EffectToPacket(const TEffect* e) {
    TEffectPacket p = ObjectPacket<TEffectPacket>(e);
    p.FirstImage = e->FirstImage;
    p.FrameCount = e->FrameCount;
    p.Reverse = e->Reverse ? 1 : 2;
    return p;
}

TPlayerPacket PlayerToPacket(const TPlayer* pl) {
    TPlayerPacket p = ObjectPacket<TPlayerPacket>(pl);
    p.State = pl->State;
    p.Facing = pl->Facing;
    p.AnimFrame = pl->AnimFrame;
    // Here "no" is 0, whereas Solid, Reverse and Add write it as 2.
    p.Walking = pl->Walking ? 1 : 0;
    // One byte serves two meanings, and State tells them apart: below psDying it is the weapon,
    // from psDying on the death side. A reader has to look at State first.
    p.WeaponOrSide = pl->State < psDying ? pl->CurrentWeapon : pl->DeathSide;
    // Without a running game or a scoreboard the score stays at the record's default of 0. The
    // lookup uses the low byte of the id as the player number.
    if (CurrentGame && CurrentGame->ScoreBoard)
        p.Score = CurrentGame->ScoreBoard->GetScore(static_cast<uint8_t>(pl->Id & 0xFF)).Score;
    p.HoldFrame = pl->HoldFrame;
    p.HoldCount = pl->HoldCount;
    // With no weapon in the current slot, Clips and Fired keep their default of 0.
    if (const TWeapon* w = pl->WeaponAt(pl->CurrentWeapon)) {
        p.Clips = w->Clips;
        p.Fired = w->Fired;
    }
    p.Shield = pl->Shield;
    p.Killer = pl->Killer;
    p.KillFrags = pl->KillFrags;
    return p;
}

TPopupPacket PopupToPacket(const TPopup* popup, bool add) {
    TPopupPacket p = ObjectPacket<TPopupPacket>(popup);
    // Only a weapon popup has the Weapon field, so the cast depends on the kind; the others send
    // 255 for none.
    p.Weapon = popup->Kind == okWeaponPopup ? static_cast<const TWeaponPopup*>(popup)->Weapon : 255;
    p.Add = add ? 1 : 2;
    return p;
}

TBulletPacket BulletToPacket(const TBullet* b, bool add) {
    TBulletPacket p = ObjectPacket<TBulletPacket>(b);
    p.Owner = b->OwnerNumber;
    p.Weapon = b->WeaponSlot;
    p.Add = add ? 1 : 2;
    // Rounded before the narrowing below, which on its own would just drop a fraction.
    const TVector v = RoundVector(b->Velocity);
    p.VelX = static_cast<int16_t>(v.X);
    p.VelY = static_cast<int16_t>(v.Y);
    return p;
}

// Takes the point and the rectangle in screen coordinates and stores both in the design space;
// BeamFromPacket does the reverse.
TBeamPacket MakeBeamPacket(uint8_t color, uint8_t direction, const SDL_Rect& rect, int16_t x, int16_t y) {
    TBeamPacket p;
    p.Color = color;
    p.X = UnscaleX(x);
    p.Y = UnscaleY(y);
    p.Direction = direction;
    // UnscaleRect changes its argument in place, hence the copy of the const rectangle.
    SDL_Rect r = rect;
    UnscaleRect(r);
    p.RectX = r.x;
    p.RectY = r.y;
    p.RectW = static_cast<int16_t>(r.w);
    p.RectH = static_cast<int16_t>(r.h);
    return p;
}

TQuitPacket MakeQuitPacket(uint8_t b) {
    TQuitPacket p;
    p.B = b;
    return p;
}

TInputPacket MakeInputPacket(const TPlayerCommand& command) {
    TInputPacket p;
    p.Player = command.Player;
    p.Action = command.Action;
    return p;
}

TPingPacket MakePingPacket(uint32_t ticks) {
    TPingPacket p;
    p.Ticks = ticks;
    return p;
}

TPingReportPacket MakePingReportPacket(uint8_t player, uint16_t ms) {
    TPingReportPacket p;
    p.Player = player;
    p.Ms = ms;
    return p;
}

// ---------------------------------------------------------- bytes to records

bool StrToInput(const std::string& s, size_t pos, TInputPacket& out) { return pos >= 1 && ReadRecord(s, pos - 1, out); }
// Positions count from 1 and ReadRecord's offsets from 0, so the first test keeps position 0 from
// wrapping round. A ping at the front of s has pos 1 and needs 5 bytes. The type byte is copied
// but not compared, so the caller must already know which record stands there.
bool StrToPing(const std::string& s, size_t pos, TPingPacket& out) { return pos >= 1 && ReadRecord(s, pos - 1, out); }
bool StrToPingReport(const std::string& s, size_t pos, TPingReportPacket& out) {
    return pos >= 1 && ReadRecord(s, pos - 1, out);
}

TBeamEffect* BeamFromPacket(const TBeamPacket& packet) {
    // ScalePoint writes to its arguments, and the packet is const, so it works on local copies.
    int16_t x = packet.X, y = packet.Y;
    ScalePoint(x, y);
    SDL_Rect r{};
    r.x = packet.RectX;
    r.y = packet.RectY;
    // The sizes travel as signed 16-bit values. Going back through Uint16 restores large ones:
    // 40000 is sent as -25536 and becomes 40000 again.
    r.w = static_cast<Uint16>(packet.RectW);
    r.h = static_cast<Uint16>(packet.RectH);
    ScaleRect(r);
    return new TBeamEffect(packet.Color, packet.Direction, r, x, y);
}

}  // namespace zf
