#pragma once
// A player's held movement actions, and the commands that key events become.
#include <cstdint>
#include <memory>

namespace zf {

// Player actions; 1 to 4 are also the four directions of the game world.
enum TPlayerAction : uint8_t {
    paLeft = 1,
    paRight = 2,
    paUp = 3,
    paDown = 4,
    paFire = 5,
    paChange = 6,
};

constexpr uint8_t kPressedBit = 128;

// One key event of one player.
struct TPlayerCommand {
    uint32_t Frame = 0;  // frame counter when made; informational only
    uint8_t Player = 0;
    uint8_t Action = 0;  // action code, + 128 when the key went down
};

// The consumer (ApplyInput or SendInput) takes ownership.
std::unique_ptr<TPlayerCommand> MakeCommand(uint32_t frame, uint8_t player, uint8_t action,
                                            bool pressed);
inline bool IsPressed(uint8_t actionByte) { return (actionByte & kPressedBit) != 0; }
inline uint8_t ActionOf(uint8_t actionByte) { return actionByte & 0x7F; }

// The ordered list of held movement actions; the last one decides the walking
// direction. At most 50 codes, each at most once.
class TKeyList {
public:
    static constexpr int kCapacity = 50;

    TKeyList() = default;
    void Add(uint8_t code);
    void Remove(uint8_t code);
    bool Contains(uint8_t code) const;
    void Clear() { Count = 0; }
    // Entry index, 0 outside 0 .. Count-1.
    uint8_t GetKey(int index) const;
    // The most recent held code; 0 when empty.
    uint8_t LastKey() const;

    uint8_t Keys[kCapacity] = {};
    uint8_t Count = 0;
};

}  // namespace zf
