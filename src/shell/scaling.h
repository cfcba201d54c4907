#pragma once
// The design space (1024 x 768 points) and the screen (ResX x ResY pixels):
// conversions with their exact rounding, the vector type of the game world,
// and two small utilities.
//
// Rounding: single precision, to nearest with halves to the even neighbour.
// An axis whose screen size equals the design size is passed through as is.
#include <SDL/SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace zf {

constexpr int32_t DesignWidth = 1024;
constexpr int32_t DesignHeight = 768;

// The screen size chosen in the settings (see shell/config.h); always
// positive once the start-up has read the configuration.
extern uint16_t ResX;
extern uint16_t ResY;

int16_t ScaleX(int16_t v);
int16_t ScaleY(int16_t v);
void ScalePoint(int16_t& x, int16_t& y);
// X and W like ScaleX, Y and H like ScaleY (W and H read as signed 16-bit).
void ScaleRect(SDL_Rect& r);

int16_t UnscaleX(int16_t v);
int16_t UnscaleY(int16_t v);
void UnscalePoint(int16_t& x, int16_t& y);
void UnscaleRect(SDL_Rect& r);

// A position, velocity or push in screen pixels.
struct TVector {
    float X = 0.0f;
    float Y = 0.0f;
};

TVector MakeVector(int32_t v);           // (v, v)
TVector MakePoint(float v);              // (v, v)
TVector AddVector(TVector a, TVector b);
TVector SubVector(TVector a, TVector b);
// Each coordinate differs by at most 0.1f.
bool SamePoint(TVector a, TVector b);
// Both coordinates exactly V.
bool VectorEquals(TVector a, float v);
// Screen pixels to design points for the network: each coordinate truncated
// toward zero to 16 bits, then unscaled.
TVector RoundVector(TVector v);

// Round to nearest, halves to even (the run's rounding mode).
inline int32_t RoundEven(float v) { return static_cast<int32_t>(std::lrintf(v)); }

// Clears the variable first, then frees what it held.
template <class T>
void FreeAndNil(T*& p) {
    T* old = p;
    p = nullptr;
    delete old;
}
template <class T>
void FreeAndNil(std::unique_ptr<T>& p) {
    p.reset();  // reset clears the pointer before the destructor runs
}

// Sleeps through SDL; nothing at all for 0.
void Delay(uint32_t ms);

// The numeric environment of the run: round to nearest, exceptions masked.
void InitNumerics();

}  // namespace zf
