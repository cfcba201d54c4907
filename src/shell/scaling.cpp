#include "shell/scaling.h"

#include <cfenv>
#include <cmath>

namespace zf {

uint16_t ResX = 800;
uint16_t ResY = 600;

namespace {

// v * mul / div in single precision, rounded half to even. The product is a
// 32-bit integer, the quotient a float; the result wraps into 16 bits.
inline int16_t Convert(int16_t v, int32_t mul, int32_t div) {
    const int32_t product = static_cast<int32_t>(v) * mul;
    const float q = static_cast<float>(product) / static_cast<float>(div);
    return static_cast<int16_t>(static_cast<int32_t>(std::lrintf(q)));
}

}  // namespace

int16_t ScaleX(int16_t v) { return ResX == DesignWidth ? v : Convert(v, ResX, DesignWidth); }
int16_t ScaleY(int16_t v) { return ResY == DesignHeight ? v : Convert(v, ResY, DesignHeight); }
int16_t UnscaleX(int16_t v) { return ResX == DesignWidth ? v : Convert(v, DesignWidth, ResX); }
int16_t UnscaleY(int16_t v) { return ResY == DesignHeight ? v : Convert(v, DesignHeight, ResY); }

void ScalePoint(int16_t& x, int16_t& y) {
    x = ScaleX(x);
    y = ScaleY(y);
}

void UnscalePoint(int16_t& x, int16_t& y) {
    x = UnscaleX(x);
    y = UnscaleY(y);
}

void ScaleRect(SDL_Rect& r) {
    ScalePoint(r.x, r.y);
    r.w = static_cast<Uint16>(ScaleX(static_cast<int16_t>(r.w)));
    r.h = static_cast<Uint16>(ScaleY(static_cast<int16_t>(r.h)));
}

void UnscaleRect(SDL_Rect& r) {
    UnscalePoint(r.x, r.y);
    r.w = static_cast<Uint16>(UnscaleX(static_cast<int16_t>(r.w)));
    r.h = static_cast<Uint16>(UnscaleY(static_cast<int16_t>(r.h)));
}

TVector MakeVector(int32_t v) { return {static_cast<float>(v), static_cast<float>(v)}; }
TVector MakePoint(float v) { return {v, v}; }
TVector AddVector(TVector a, TVector b) { return {a.X + b.X, a.Y + b.Y}; }
TVector SubVector(TVector a, TVector b) { return {a.X - b.X, a.Y - b.Y}; }

bool SamePoint(TVector a, TVector b) {
    const float dx = a.X > b.X ? a.X - b.X : b.X - a.X;
    const float dy = a.Y > b.Y ? a.Y - b.Y : b.Y - a.Y;
    return dx <= 0.1f && dy <= 0.1f;
}

bool VectorEquals(TVector a, float v) { return a.X == v && a.Y == v; }

TVector RoundVector(TVector v) {
    // truncation toward zero, as a 16-bit number (out-of-range values wrap)
    auto trunc16 = [](float f) -> int16_t {
        if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
        return static_cast<int16_t>(static_cast<int32_t>(f));
    };
    return {static_cast<float>(UnscaleX(trunc16(v.X))), static_cast<float>(UnscaleY(trunc16(v.Y)))};
}

void Delay(uint32_t ms) {
    if (ms == 0) return;
    SDL_Delay(ms);
}

void InitNumerics() {
    // SSE arithmetic is single precision for floats already; keep the default
    // rounding and leave every exception masked.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace zf
