/*
 * Serves milliseconds from a replaceable source, built on first use so that static initialisation
 * order cannot matter, or from SDL while it is empty.
 */
#include "world/clock.h"

#include <SDL/SDL.h>

#include <utility>

namespace zf {

namespace {
std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

uint32_t GameTicks() {
  auto& source = TickSource();
  return source ? source() : SDL_GetTicks();
}

void SetGameTickSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

}  // namespace zf
