#pragma once
// The game's one random generator. Seedable, so tests can pin it.
#include <cstdint>

namespace zf {

// Seeds the generator (start-up seeds it from the tick counter).
void RandSeed(uint32_t seed);
// A uniform integer 0 .. n-1; 0 for n <= 0.
int32_t Random(int32_t n);
// A uniform float in [0, 1).
float RandomFloat();

}  // namespace zf
