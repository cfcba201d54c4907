// The band: synthesised drums, a monophonic bass/lead line with glide, poly
// synth notes for chords and stabs, bells, water drips and noise sweeps. Each
// writes into a Loop at a sample position.
#pragma once

#include <cstdint>
#include <vector>

#include "mix.h"

namespace zf::soundgen {

struct KickParams {
  float startHz = 170.0f, endHz = 50.0f, pitchTau = 0.03f;
  float decay = 0.25f, click = 0.4f, drive = 1.6f;
};
void Kick(Loop& out, size_t at, float gain, const KickParams& p = {});

struct SnareParams {
  float toneHz = 190.0f, tone = 0.5f, noiseDecay = 0.13f, noiseHz = 1800.0f, brightness = 0.6f;
};
void Snare(Loop& out, size_t at, float gain, Rng& rng, const SnareParams& p = {});
void Clap(Loop& out, size_t at, float gain, Rng& rng, float pan = 0.0f);
// open: 0 closed .. 1 fully open.
void Hat(Loop& out, size_t at, float gain, Rng& rng, float open, float pan = 0.15f);
void Crash(Loop& out, size_t at, float gain, Rng& rng, float pan = -0.2f);
void Tom(Loop& out, size_t at, float gain, float hz, float pan);
void Shaker(Loop& out, size_t at, float gain, Rng& rng, float pan);

// One note of a line: times in samples, pitch in MIDI numbers.
struct LineNote {
  size_t start = 0, length = 0;
  float note = 0;
  float accent = 0;   // 0..1
  bool slide = false; // glide from this note into the next one, no retrigger
};

struct LineParams {
  float saw = 1.0f, square = 0.0f, sub = 0.0f, pulseWidth = 0.5f, detune = 0.0f;
  float cutoff = 400.0f, envAmount = 2000.0f, envDecay = 0.12f, q = 2.0f;
  float attack = 0.003f, decay = 0.3f, sustain = 0.6f, release = 0.03f;
  float glide = 0.05f, drive = 1.0f;
  float vibratoDepth = 0.0f, vibratoRate = 5.5f, vibratoDelay = 0.25f;  // depth in semitones
  float pan = 0.0f;
};
// Renders the notes as one continuous voice (they must not overlap).
void Line(Loop& out, std::vector<LineNote> notes, float gain, const LineParams& p);

struct SynthParams {
  int voices = 1;         // detuned saws
  float detune = 0.12f;   // semitones spread over the voices
  float saw = 1.0f, pulse = 0.0f, pulseWidth = 0.5f, sine = 0.0f, noise = 0.0f;
  float cutoff = 2000.0f, envAmount = 0.0f, q = 0.9f;
  float fAttack = 0.005f, fDecay = 0.2f, fSustain = 0.0f;
  float attack = 0.005f, decay = 0.3f, sustain = 0.7f, release = 0.2f;
  float vibratoDepth = 0.0f, vibratoRate = 5.0f;
  float width = 0.6f;     // stereo spread of the voices
  float highPass = 0.0f;
};
void SynthNote(Loop& out, size_t at, size_t length, float note, float gain, float pan,
               const SynthParams& p, uint64_t seed);

// Two-operator FM bell or mallet.
void Bell(Loop& out, size_t at, float note, float gain, float pan, float decay, float ratio,
          float index);
// A water drop: a short sine whose pitch shoots up as the bubble closes.
void Drip(Loop& out, size_t at, float hz, float gain, float pan);
// Noise through a band-pass that rises from lowHz to highHz over the length.
void Riser(Loop& out, size_t at, size_t length, float gain, float lowHz, float highHz, Rng& rng);

// Chord helpers: pitches of a chord on a root (MIDI), from interval lists.
std::vector<float> Chord(float root, std::initializer_list<int> intervals);

}  // namespace zf::soundgen
