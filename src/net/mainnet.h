#pragma once
// The game protocol's codec: frames (a 3-byte header, then records) and the
// fixed-size records host and clients exchange while a network game runs.
// Pure functions; nothing here sends, receives or keeps state.
//
// A frame: payload length L (16 bits, little-endian), a flag byte (1 for the
// host's full state, else 0), then L bytes of records back to back. Every
// record starts with its type byte and has a fixed size per type. Positions,
// velocities and rectangles travel in the 1024 x 768 design space.
#include <SDL/SDL.h>

#include <bit>
#include <cstdint>
#include <string>

#include "world/keylist.h"  // TPlayerCommand

namespace zf {

static_assert(std::endian::native == std::endian::little, "the records are copied as little-endian bytes");

class TGameObject;
class TDoodad;
class TPlayer;
class TPopup;
class TEffect;
class TBullet;
class TBeamEffect;

// Record types (the first byte of every record).
enum : uint8_t {
    ptInput = 0,  // client to host: a key event
    ptQuit = 0,   // host to client: the host closed the game
    ptDoodad = 1,
    ptPopup = 100,
    ptWeaponPopup = 101,
    ptShieldPopup = 102,
    ptEffect = 150,
    ptBeam = 151,
    ptPing = 201,
    ptPingReport = 202,
    ptBullet = 254,
    ptPlayer = 255,
};

#pragma pack(push, 1)
struct TInputPacket {
    uint8_t Type = ptInput;
    uint8_t Player = 0;
    uint8_t Action = 0;  // action 1..6, + 128 when the key went down
};
struct TQuitPacket {
    uint8_t Type = ptQuit;
    uint8_t B = 0;
};
struct TPingPacket {
    uint8_t Type = ptPing;
    uint32_t Ticks = 0;
};
struct TPingReportPacket {
    uint8_t Type = ptPingReport;
    uint8_t Player = 0;
    uint16_t Ms = 0;
};
struct TDoodadPacket {
    uint8_t Type = ptDoodad;
    uint16_t Id = 0;
    int16_t X = 0, Y = 0;
    uint8_t Frame = 0;
    uint8_t Solid = 2;  // 1 solid, 2 not
    int8_t Plane = 0;
};
struct TPopupPacket {
    uint8_t Type = ptPopup;
    uint16_t Id = 0;
    int16_t X = 0, Y = 0;
    uint8_t Weapon = 255;
    uint8_t Add = 1;  // 1 added, 2 removed
};
struct TEffectPacket {
    uint8_t Type = ptEffect;
    uint16_t Id = 0;
    int16_t X = 0, Y = 0;
    uint8_t FirstImage = 0;
    uint8_t FrameCount = 0;
    uint8_t Reverse = 2;  // 1 reverse, 2 not
};
struct TBeamPacket {
    uint8_t Type = ptBeam;
    uint8_t Color = 0;
    int16_t X = 0, Y = 0;
    uint8_t Direction = 0;
    int16_t RectX = 0, RectY = 0, RectW = 0, RectH = 0;
};
struct TBulletPacket {
    uint8_t Type = ptBullet;
    uint16_t Id = 0;
    uint8_t Owner = 0;
    int16_t X = 0, Y = 0;
    uint8_t Weapon = 0;
    uint8_t Add = 1;  // 1 added, 2 removed
    int16_t VelX = 0, VelY = 0;
};
struct TPlayerPacket {
    uint8_t Type = ptPlayer;
    uint16_t Id = 0;
    int16_t X = 0, Y = 0;
    uint8_t State = 1;
    uint8_t Facing = 4;
    uint8_t AnimFrame = 0;
    uint8_t Walking = 0;
    uint8_t WeaponOrSide = 1;  // current weapon while alive, death side while dying
    uint16_t Score = 0;
    uint8_t HoldFrame = 0;
    uint8_t HoldCount = 0;
    uint8_t Clips = 0;
    uint8_t Fired = 0;
    uint8_t Shield = 0;
    uint8_t Killer = 0;
    uint8_t KillFrags = 0;
};
#pragma pack(pop)

static_assert(sizeof(TInputPacket) == 3 && sizeof(TQuitPacket) == 2 && sizeof(TPingPacket) == 5 &&
              sizeof(TPingReportPacket) == 4 && sizeof(TDoodadPacket) == 10 && sizeof(TPopupPacket) == 9 &&
              sizeof(TEffectPacket) == 10 && sizeof(TBeamPacket) == 15 && sizeof(TBulletPacket) == 14 &&
              sizeof(TPlayerPacket) == 21);

// Size of a host-to-client record by its type byte; 0 for a type that is none.
size_t HostRecordSize(uint8_t type);

// ----------------------------------------------------------------- frames
// The frame for a payload; a payload above 65535 bytes raises.
std::string EncodeLength(const std::string& data, uint8_t flag);
// The buffer begins with a whole frame (header and all its payload bytes).
bool IsFrameComplete(const std::string& buffer);
// The payload length in the first two bytes; a buffer of 2 bytes or fewer raises.
uint16_t GetEncodedLength(const std::string& buffer);
// The buffer without its first 3 bytes.
std::string StripFrameHeader(const std::string& frame);
// Cuts complete frames off the front of the buffer and hands each payload
// on, in order, as long as mayCut() allows one more; what remains is an
// incomplete frame or the frames it refused, which wait for the next call.
template <class F, class G>
void CutFrames(std::string& buffer, F&& onPayload, G&& mayCut) {
    while (IsFrameComplete(buffer) && mayCut()) {
        const uint16_t length = GetEncodedLength(buffer);
        std::string payload = buffer.substr(3, length);
        buffer.erase(0, 3u + length);
        onPayload(payload);
    }
}
// Every complete frame.
template <class F>
void CutFrames(std::string& buffer, F&& onPayload) {
    CutFrames(buffer, onPayload, [] { return true; });
}

// --------------------------------------------------------- records to bytes
template <class T>
std::string RecordBytes(const T& packet) {
    return std::string(reinterpret_cast<const char*>(&packet), sizeof packet);
}
// Records of the types 1, 100-102, 150, 151, 254, 255, by their type byte; raises for any other.
std::string PacketToStr(const TDoodadPacket& p);
std::string PacketToStr(const TPopupPacket& p);
std::string PacketToStr(const TEffectPacket& p);
std::string PacketToStr(const TBeamPacket& p);
std::string PacketToStr(const TBulletPacket& p);
std::string PacketToStr(const TPlayerPacket& p);
// The same dispatch for raw record bytes: the record's size by its first byte.
std::string PacketToStr(const void* record);
std::string InputToStr(const TInputPacket& p);
std::string QuitToStr(const TQuitPacket& p);
std::string PingToStr(const TPingPacket& p);
std::string PingReportToStr(const TPingReportPacket& p);
// A level object's or a player's record; empty for every other object.
std::string ObjectToStr(const TGameObject* obj);
std::string DoodadToStr(const TDoodad* doodad);
std::string PlayerToStr(const TPlayer* player);

// ------------------------------------------------ objects and values to records
TDoodadPacket DoodadToPacket(const TDoodad* doodad);
TEffectPacket EffectToPacket(const TEffect* effect);
TPlayerPacket PlayerToPacket(const TPlayer* player);
TPopupPacket PopupToPacket(const TPopup* popup, bool add);
TBulletPacket BulletToPacket(const TBullet* bullet, bool add);
TBeamPacket MakeBeamPacket(uint8_t color, uint8_t direction, const SDL_Rect& rect, int16_t x, int16_t y);
TQuitPacket MakeQuitPacket(uint8_t b);
TInputPacket MakeInputPacket(const TPlayerCommand& command);
TPingPacket MakePingPacket(uint32_t ticks);
TPingReportPacket MakePingReportPacket(uint8_t player, uint16_t ms);

// -------------------------------------------------------- bytes to records
// pos is the position of the type byte counted from 1. True and the record
// when the whole record lies inside s; false, and nothing read, otherwise.
bool StrToInput(const std::string& s, size_t pos, TInputPacket& out);
bool StrToPing(const std::string& s, size_t pos, TPingPacket& out);
bool StrToPingReport(const std::string& s, size_t pos, TPingReportPacket& out);
// Copies a record of type T at the 0-based offset; false when it does not fit.
template <class T>
bool ReadRecord(const std::string& s, size_t offset, T& out) {
    if (offset > s.size() || s.size() - offset < sizeof(T)) return false;
    __builtin_memcpy(&out, s.data() + offset, sizeof(T));
    return true;
}
// A new beam flash from the record, converted to the screen; it joins the
// running game's lists itself.
TBeamEffect* BeamFromPacket(const TBeamPacket& packet);

}  // namespace zf
