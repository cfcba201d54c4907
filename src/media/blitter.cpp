#include "media/blitter.h"

#include <algorithm>

namespace zf {

TLBlitter* CurrentBlitter = nullptr;
ILMyBlitter* Blitter = nullptr;
TLGraphic* Screen = nullptr;
TLFont* ScreenFont = nullptr;

TLBlitter::TLBlitter() { CurrentBlitter = this; }

TLBlitter::~TLBlitter() {
    // A blitter that is freed (or whose constructor failed) must not stay behind
    // as the current one.
    if (CurrentBlitter == this) CurrentBlitter = nullptr;
}

ILMyBlitter::~ILMyBlitter() {
    if (Blitter == this) Blitter = nullptr;
}

bool TLBlitter::GetFullScreen() { return FullScreen; }
void TLBlitter::SetFullScreen(bool value) { FullScreen = value; }
void TLBlitter::Lock(TLGraphic*) {}
void TLBlitter::Unlock(TLGraphic*) {}
uint8_t TLBlitter::GetAlpha(TLGraphic* g) { return g ? g->Alpha : 0; }
void TLBlitter::SetAlpha(TLGraphic* g, uint8_t alpha) {
    if (g) g->Alpha = alpha;
}

void FreeCurrentBlitter() {
    TLBlitter* b = CurrentBlitter;
    CurrentBlitter = nullptr;
    delete b;
}

namespace {
// Frees the blitter at the very end of the run when the program did not.
struct BlitterAtExit {
    ~BlitterAtExit() { FreeCurrentBlitter(); }
} blitterAtExit;
}  // namespace

TLColor UniformColor(uint8_t value) { return TLColor{value, value, value, value}; }

TLColor BrightenColor(TLColor color, int32_t amount) {
    auto up = [amount](uint8_t c) { return uint8_t(std::clamp<int32_t>(int32_t(c) + amount, 0, 255)); };
    return TLColor{up(color.R), up(color.G), up(color.B), color.A};
}

}  // namespace zf
