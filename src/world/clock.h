#pragma once
// The world's millisecond clock. Cadence, reloading, respawning and the
// teleport block all read it; tests replace it to run time by hand.
#include <cstdint>
#include <functional>

namespace zf {

// The tick count in milliseconds (SDL's counter unless a test set a source).
uint32_t GameTicks();
// Replaces the clock; an empty function goes back to SDL's counter.
void SetGameTickSource(std::function<uint32_t()> source);

}  // namespace zf
