// Buses, send effects and the final level stage shared by the music and the
// sound effects.
#pragma once

#include <functional>
#include <vector>

#include "dsp.h"

namespace zf::soundgen {

// A stereo loop: whatever is written past the end continues at the start, so a
// note or an echo that rings over the loop point is heard after the jump.
struct Loop : Stereo {
  explicit Loop(size_t n) : Stereo(n) {}
  void Add(size_t i, float vl, float vr) {
    i %= size();
    l[i] += vl;
    r[i] += vr;
  }
  void AddPanned(size_t i, float v, float pan) {
    float gl, gr;
    PanGains(pan, gl, gr);
    Add(i, v * gl, v * gr);
  }
  void Mix(const Stereo& other, float gain);
};

// Runs an effect with memory over a loop as if the loop had been playing
// forever: the effect first hears the last `preroll` samples, then the loop.
void ProcessCircular(Stereo& buf, size_t preroll, const std::function<void(Stereo&)>& effect);

// Plate-like reverb (comb and all-pass network); returns only the wet signal.
struct ReverbParams {
  float room = 0.8f;     // 0..1: decay
  float damp = 0.4f;     // 0..1: high-frequency loss
  float width = 1.0f;
  float lowCut = 150.0f;  // Hz, keeps the low end dry
};
Stereo Reverb(const Stereo& in, const ReverbParams& p);

// Ping-pong echo; returns only the wet signal.
Stereo PingPong(const Stereo& in, size_t delaySamples, float feedback, float toneHz);

// Ducks the signal after each trigger (the kick) and lets it swell back.
void Duck(Stereo& buf, const std::vector<size_t>& triggers, float depth, float releaseSec);

// A low-pass whose cutoff follows a curve over the loop (time in seconds).
void SweepLowPass(Stereo& buf, const std::function<float(float)>& cutoffAt, float q);
void HighPass(Stereo& buf, float cutoff);

// Scales to the target loudness (integrated for music, loudest block for short
// effects) and keeps the peaks under the ceiling with a soft knee.
void Normalize(std::vector<std::vector<float>*> channels, double targetLufs, bool shortSound,
               float ceiling = 0.89f);

}  // namespace zf::soundgen
