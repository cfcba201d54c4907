// The game's sound effects, in the order the game loads them.
#pragma once

#include <vector>

#include "dsp.h"

namespace zf::soundgen {

struct EffectJob {
  const char* file;
  Mono (*make)();
  double lufs;  // loudest 400 ms block after mixing
};

std::vector<EffectJob> EffectJobs();

}  // namespace zf::soundgen
