/*
 * Keeps a set of codes in the order they were added and builds command records; the first Count
 * entries of Keys are the valid ones.
 */
#include "world/keylist.h"

#include "shell/config.h"  // Log

namespace zf {

std::unique_ptr<TPlayerCommand> MakeCommand(uint32_t frame, uint8_t player, uint8_t action,
                                            bool pressed) {
    auto cmd = std::make_unique<TPlayerCommand>();
    cmd->Frame = frame;
    cmd->Player = player;
    // The pressed flag shares the byte with the action, so action must arrive with that bit clear.
    cmd->Action = pressed ? static_cast<uint8_t>(action | kPressedBit) : action;
    return cmd;
}

void TKeyList::Add(uint8_t code) {
    if (Count >= kCapacity) {
        Log(1, "Keys Pressed exceeded 50");
        return;
    }
    // A repeated code keeps its old place.
    if (Contains(code)) return;
    Keys[Count++] = code;
}

void TKeyList::Remove(uint8_t code) {
    for (int i = 0; i < Count; ++i) {
        if (Keys[i] != code) continue;
        // Closing the gap keeps the order, so after 3, 5, 7 loses 7, LastKey gives 5.
        for (int j = i + 1; j < Count; ++j) Keys[j - 1] = Keys[j];
        --Count;
        return;
    }
}

bool TKeyList::Contains(uint8_t code) const {
    for (int i = 0; i < Count; ++i)
        if (Keys[i] == code) return true;
    return false;
}

uint8_t TKeyList::GetKey(int index) const {
    return (index >= 0 && index < Count) ? Keys[index] : 0;
}

uint8_t TKeyList::LastKey() const { return Count > 0 ? Keys[Count - 1] : 0; }

}  // namespace zf
