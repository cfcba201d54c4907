// Small signal-processing kit for the sound generator: oscillators, filters,
// envelopes, noise and the buffer types every effect and track is built from.
// Everything is plain arithmetic on fixed seeds, so a run gives the same samples
// every time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zf::soundgen {

constexpr int kRate = 44100;
constexpr float kSr = static_cast<float>(kRate);
constexpr double kTwoPi = 6.283185307179586;
constexpr float kPi = 3.14159265f;

inline size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }
inline float MidiHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float DbGain(float db) { return std::pow(10.0f, db / 20.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// xorshift64*: our own generator, so the noise never depends on a library's choice.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {
    if (s_ == 0) s_ = 1;
  }
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ULL;
  }
  float Uni() { return static_cast<float>(Next() >> 40) / 16777216.0f; }  // [0, 1)
  float Bi() { return Uni() * 2.0f - 1.0f; }                                // [-1, 1)
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t s_;
};

// Band-limited step correction for saw and pulse waves.
inline float PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

// One oscillator; the frequency may change on every sample.
struct Osc {
  double phase = 0.0;  // 0..1

  void Advance(float hz) {
    phase += hz / kSr;
    phase -= std::floor(phase);
  }
  float Sine(float hz) {
    float v = static_cast<float>(std::sin(kTwoPi * phase));
    Advance(hz);
    return v;
  }
  float Saw(float hz) {
    double dt = std::min(0.5, std::abs(static_cast<double>(hz)) / kRate);
    float v = static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
    Advance(hz);
    return v;
  }
  float Pulse(float hz, float width) {
    double dt = std::min(0.5, std::abs(static_cast<double>(hz)) / kRate);
    double w = std::clamp(static_cast<double>(width), 0.05, 0.95);
    float v = phase < w ? 1.0f : -1.0f;
    v += PolyBlep(phase, dt);
    double t2 = phase - w;
    if (t2 < 0) t2 += 1.0;
    v -= PolyBlep(t2, dt);
    Advance(hz);
    return v;
  }
  float Tri(float hz) {
    float v = static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    Advance(hz);
    return v;
  }
};

// State-variable filter (trapezoidal), stable under fast cutoff sweeps.
struct Svf {
  float ic1 = 0.0f, ic2 = 0.0f;
  float lp = 0.0f, bp = 0.0f, hp = 0.0f;

  // q: 0.5 (soft) .. 20 (ringing).
  void Step(float x, float cutoff, float q) {
    float fc = std::clamp(cutoff, 10.0f, kSr * 0.45f);
    float g = std::tan(kPi * fc / kSr);
    float k = 1.0f / std::max(q, 0.3f);
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
  float Low(float x, float cutoff, float q) { Step(x, cutoff, q); return lp; }
  float Band(float x, float cutoff, float q) { Step(x, cutoff, q); return bp; }
  float High(float x, float cutoff, float q) { Step(x, cutoff, q); return hp; }
};

// One-pole smoother / tone control.
struct OnePole {
  float z = 0.0f;
  float Low(float x, float cutoff) {
    float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kSr);
    z += a * (x - z);
    return z;
  }
  float High(float x, float cutoff) { return x - Low(x, cutoff); }
};

// Attack, then exponential fall to the sustain level, then exponential release
// once the gate closes. Times in seconds.
inline float Adsr(float t, float gate, float a, float d, float s, float r) {
  auto held = [&](float tt) {
    if (tt < a) return tt / a;
    return s + (1.0f - s) * std::exp(-(tt - a) / d);
  };
  if (t < gate) return held(t);
  return held(gate) * std::exp(-(t - gate) / r);
}

// Attack then a single exponential decay.
inline float Pluck(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

inline float SoftClip(float x) { return std::tanh(x); }

struct Mono {
  std::vector<float> s;
  explicit Mono(size_t n = 0) : s(n, 0.0f) {}
  size_t size() const { return s.size(); }
};

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
};

// Constant-power pan: -1 left .. +1 right.
inline void PanGains(float pan, float& gl, float& gr) {
  float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
  gl = std::cos(a) * 1.41421356f;
  gr = std::sin(a) * 1.41421356f;
}

}  // namespace zf::soundgen
