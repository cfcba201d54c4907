/*
 * Synthesises drum hits, melodic lines, synth notes, bells and noise sweeps sample by sample and
 * writes them into a caller's Loop through Add, from a given sample position on. A voice typically
 * runs from oscillators or noise through filters and an envelope to gain and pan. Oscillator and
 * filter state lives in locals, so calls share only the Loop and, where one is passed, the
 * caller's Rng. That generator advances with every hit, so changing the order or number of calls
 * changes the noise in later ones. Lengths are mostly several decay times, which lets a tail fade
 * before it is cut.
 */
#include "instruments.h"

#include <algorithm>

namespace zf::soundgen {

void Kick(Loop& out, size_t at, float gain, const KickParams& p) {
  const size_t n = Samples(p.decay * 6.0f);
  Osc osc;
  // Seeded from the position, so a kick at a given place has the same click in each run and takes
  // nothing from a shared Rng.
  Rng rng(at * 7 + 1);
  Svf clickHp;
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    // The pitch falls exponentially: with the defaults it is 170 Hz at the start, about 94 Hz
    // after 30 ms, and then nears 50 Hz.
    float hz = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.pitchTau);
    float body = osc.Sine(hz) * std::min(1.0f, t / 0.0015f) * std::exp(-t / p.decay);
    float click = clickHp.High(rng.Bi(), 2500.0f, 0.7f) * std::exp(-t / 0.003f) * p.click;
    // Dividing by SoftClip(drive) maps an input of 1 back to 1, so drive changes the saturation
    // more than the peak level. drive must not be zero.
    float v = SoftClip(p.drive * (body + click)) / SoftClip(p.drive);
    out.Add(at + k, v * gain, v * gain);
  }
}

void Snare(Loop& out, size_t at, float gain, Rng& rng, const SnareParams& p) {
  const size_t n = Samples(p.noiseDecay * 6.0f);
  Osc a, b;
  Svf bp, hp, air;
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float drop = 1.0f + 0.3f * std::exp(-t / 0.01f);
    float tone = (a.Sine(p.toneHz * drop) + 0.5f * b.Sine(p.toneHz * 1.72f * drop)) *
                 std::exp(-t / 0.045f) * p.tone;
    float nz = air.Low(rng.Bi(), 7500.0f, 0.7f);
    float noise = (bp.Band(nz, p.noiseHz, 0.8f) * (1.0f - p.brightness) +
                   hp.High(nz, 2500.0f, 0.7f) * p.brightness) *
                  std::exp(-t / p.noiseDecay);
    float v = SoftClip(1.3f * (tone + noise * 1.2f)) * std::min(1.0f, t / 0.0008f);
    out.Add(at + k, v * gain, v * gain);
  }
}

void Clap(Loop& out, size_t at, float gain, Rng& rng, float pan) {
  const size_t n = Samples(0.5);
  Svf bp;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float env = 0;
    for (int burst = 0; burst < 3; ++burst) {
      // Bursts start at 0, 9.5 and 19 ms and the tail at 28.5 ms, where the third ends. Taking the
      // maximum rather than the sum keeps env at 1 or below.
      float tb = t - burst * 0.0095f;
      if (tb >= 0 && tb < 0.0095f) env = std::max(env, std::exp(-tb / 0.0035f));
    }
    float tm = t - 0.0285f;
    if (tm >= 0) env = std::max(env, std::exp(-tm / 0.09f));
    float v = bp.Band(rng.Bi(), 1250.0f, 1.4f) * env * 2.2f;
    out.Add(at + k, v * gain * gl, v * gain * gr);
  }
}

namespace {

// Six detuned square waves: the metallic core of hats and cymbals.
struct Metal {
  Osc osc[6];
  float Step(float scale) {
    static const float kHz[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    float s = 0;
    for (int i = 0; i < 6; ++i) s += osc[i].Pulse(kHz[i] * scale, 0.5f);
    return s / 6.0f;
  }
};

}  // namespace

void Hat(Loop& out, size_t at, float gain, Rng& rng, float open, float pan) {
  gain *= 0.85f + 0.3f * rng.Uni();  // no two hits alike
  const float decay = 0.028f + open * 0.3f;
  const size_t n = Samples(decay * 6.0f);
  Metal metal;
  Svf bp, hp, air;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float src = metal.Step(1.7f) * 0.6f + rng.Bi() * 0.55f;
    float v = air.Low(hp.High(bp.Band(src, 8000.0f, 1.2f), 5500.0f, 0.7f), 11000.0f, 0.7f) *
              std::exp(-t / decay) * 2.5f;
    out.Add(at + k, v * gain * gl, v * gain * gr);
  }
}

void Crash(Loop& out, size_t at, float gain, Rng& rng, float pan) {
  // Five times the 0.7 s decay used below, so change the two together.
  const size_t n = Samples(3.5);
  Metal metal;
  Svf hp, bp;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float src = metal.Step(2.3f) * 0.5f + rng.Bi() * 0.7f;
    float body = hp.High(src, 4200.0f, 0.7f) + 0.3f * bp.Band(src, 6000.0f, 2.0f);
    float env = std::exp(-t / 0.7f) * std::min(1.0f, t / 0.002f);
    float v = body * env * 1.4f;
    out.Add(at + k, v * gain * gl, v * gain * gr);
  }
}

void Tom(Loop& out, size_t at, float gain, float hz, float pan) {
  const size_t n = Samples(0.8);
  Osc osc;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float f = hz * (1.0f + 0.6f * std::exp(-t / 0.03f));
    float v = SoftClip(1.4f * osc.Sine(f) * std::exp(-t / 0.16f) * std::min(1.0f, t / 0.001f));
    out.Add(at + k, v * gain * gl, v * gain * gr);
  }
}

void Shaker(Loop& out, size_t at, float gain, Rng& rng, float pan) {
  gain *= 0.8f + 0.4f * rng.Uni();
  const size_t n = Samples(0.09);
  Svf hp;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float env = t < 0.025f ? t / 0.025f : std::exp(-(t - 0.025f) / 0.018f);
    float v = hp.High(rng.Bi(), 7000.0f, 0.8f) * env;
    out.Add(at + k, v * gain * gl, v * gain * gr);
  }
}

void Line(Loop& out, std::vector<LineNote> notes, float gain, const LineParams& p) {
  if (notes.empty()) return;
  // Sorting by start lets the loop below walk forward with a single index. notes is a copy, so the
  // caller's list keeps its order and lengths.
  std::sort(notes.begin(), notes.end(),
            [](const LineNote& a, const LineNote& b) { return a.start < b.start; });
  // A slide ties into the next note: the gate stays open until it starts.
  for (size_t i = 0; i + 1 < notes.size(); ++i)
    if (notes[i].slide) notes[i].length = std::max(notes[i].length, notes[i + 1].start - notes[i].start);
  Osc saw, saw2, sq, sub;
  Svf f1, f2;
  OnePole smooth;
  float gl, gr;
  PanGains(p.pan, gl, gr);
  const size_t rel = Samples(p.release * 6.0f);
  float pitch = notes[0].note;
  size_t idx = 0;
  size_t trigger = notes[0].start;  // where the envelopes last started
  size_t noteStart = notes[0].start;
  float ampBase = 0;                // amplitude when the envelope retriggered
  float amp = 0;
  const size_t end = notes.back().start + notes.back().length + rel;
  for (size_t i = notes[0].start; i < end; ++i) {
    // A while, not an if: notes sharing a start sample are all stepped through, and the last of
    // them sounds.
    while (idx + 1 < notes.size() && i >= notes[idx + 1].start) {
      bool legato = notes[idx].slide && notes[idx].start + notes[idx].length >= notes[idx + 1].start;
      ++idx;
      noteStart = notes[idx].start;
      // A legato step leaves trigger alone, so the envelopes run on, while noteStart still moves
      // and restarts the vibrato delay.
      if (!legato) {
        trigger = i;
        ampBase = amp;
      }
    }
    const LineNote& cur = notes[idx];
    const float target = cur.note;
    // Glide only while sliding; otherwise jump to the new pitch.
    bool sliding = idx > 0 && notes[idx - 1].slide && trigger < noteStart;
    // glide is a time constant: at 0.05 s, 2205 samples cover about 63 % of the gap, so a 12
    // semitone slide has moved some 7.6.
    if (sliding)
      pitch += (target - pitch) * (1.0f - std::exp(-1.0f / (p.glide * kSr)));
    else
      pitch = target;
    float te = static_cast<float>(i - trigger) / kSr;
    float tn = static_cast<float>(i - noteStart) / kSr;
    bool gate = i < cur.start + cur.length;
    float vib = 0;
    if (p.vibratoDepth > 0 && tn > p.vibratoDelay)
      vib = p.vibratoDepth * std::min(1.0f, (tn - p.vibratoDelay) * 3.0f) *
            std::sin(2.0f * kPi * p.vibratoRate * tn);
    float hz = MidiHz(pitch + vib);
    float s = p.saw * saw.Saw(hz);
    // s holds the saw alone here, so the 0.6 scaling must come before square and sub are added.
    if (p.detune > 0) s = 0.6f * s + 0.6f * p.saw * saw2.Saw(hz * std::exp2(p.detune / 12.0f));
    s += p.square * sq.Pulse(hz, p.pulseWidth) + p.sub * sub.Sine(hz * 0.5f);
    // Envelopes: attack from the level the voice had, so retriggers never click.
    float target1 = 1.0f + 0.5f * cur.accent;
    float env;
    if (te < p.attack)
      env = ampBase + (target1 - ampBase) * (te / p.attack);
    else
      env = target1 * (p.sustain + (1.0f - p.sustain) * std::exp(-(te - p.attack) / p.decay));
    // The release starts from the level the decay had reached at gate end, worked out afresh from
    // atGate. The max covers a gate shorter than the attack, which releases from the peak.
    if (!gate) {
      float tr = static_cast<float>(i - (cur.start + cur.length)) / kSr;
      float atGate = static_cast<float>(cur.start + cur.length - trigger) / kSr;
      float held = target1 * (p.sustain + (1.0f - p.sustain) * std::exp(-std::max(0.0f, atGate - p.attack) / p.decay));
      env = held * std::exp(-tr / p.release);
    }
    // The 250 Hz one-pole has a time constant near 0.6 ms and rounds off steps in env. amp keeps
    // the smoothed value, which the next trigger starts from.
    env = smooth.Low(env, 250.0f);
    amp = env;
    float fenv = std::exp(-te / (p.envDecay * (1.0f + cur.accent)));
    // With the defaults a plain note opens at 400 + 2000 = 2400 Hz; accent 1 opens at 400 + 4400 =
    // 4800 Hz and closes half as fast.
    float cutoff = p.cutoff + p.envAmount * (1.0f + 1.2f * cur.accent) * fenv;
    float y = f2.Low(f1.Low(s, cutoff, p.q), cutoff * 1.5f, 0.6f);
    y = SoftClip(y * p.drive) * (p.drive > 1.0f ? 1.0f / SoftClip(p.drive) : 1.0f);
    float v = y * env * gain;
    out.Add(i, v * gl, v * gr);
  }
}

void SynthNote(Loop& out, size_t at, size_t length, float note, float gain, float pan,
               const SynthParams& p, uint64_t seed) {
  Rng rng(seed);
  const int nv = std::max(1, p.voices);
  std::vector<Osc> saws(static_cast<size_t>(nv));
  std::vector<float> ratios(static_cast<size_t>(nv)), pans(static_cast<size_t>(nv));
  for (int v = 0; v < nv; ++v) {
    // Spreads the voices evenly from -1 to 1: three voices get -1, 0 and 1, which at detune 0.12
    // is 0.06 semitones either way. A single voice is handled apart to avoid 0 / 0.
    float spread = nv == 1 ? 0.0f : (static_cast<float>(v) / static_cast<float>(nv - 1)) * 2.0f - 1.0f;
    ratios[static_cast<size_t>(v)] = std::exp2(spread * p.detune * 0.5f / 12.0f);
    pans[static_cast<size_t>(v)] = pan + spread * p.width;
    saws[static_cast<size_t>(v)].phase = rng.Uni();  // free-running phases
  }
  Osc pulse, sine;
  Svf fl, fr, hl, hr;
  const float gateSec = static_cast<float>(length) / kSr;
  const size_t n = length + Samples(p.release * 7.0f);
  const float base = MidiHz(note);
  std::vector<float> gls(static_cast<size_t>(nv)), grs(static_cast<size_t>(nv));
  for (int v = 0; v < nv; ++v) PanGains(pans[static_cast<size_t>(v)], gls[static_cast<size_t>(v)], grs[static_cast<size_t>(v)]);
  // Voices with unrelated phases add in power, so four are scaled by 0.5 each to keep roughly the
  // loudness of one.
  const float norm = 1.0f / std::sqrt(static_cast<float>(nv));
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float vib = p.vibratoDepth > 0 ? std::exp2(p.vibratoDepth / 12.0f * std::sin(2.0f * kPi * p.vibratoRate * t) * std::min(1.0f, t * 2.0f)) : 1.0f;
    float hz = base * vib;
    float sl = 0, sr = 0;
    if (p.saw > 0)
      for (int v = 0; v < nv; ++v) {
        float x = saws[static_cast<size_t>(v)].Saw(hz * ratios[static_cast<size_t>(v)]) * p.saw * norm;
        sl += x * gls[static_cast<size_t>(v)];
        sr += x * grs[static_cast<size_t>(v)];
      }
    float c = 0;
    if (p.pulse > 0) c += p.pulse * pulse.Pulse(hz, p.pulseWidth);
    if (p.sine > 0) c += p.sine * sine.Sine(hz);
    if (p.noise > 0) c += p.noise * rng.Bi();
    // The pulse, sine and noise go equally to both sides; pan and width act through the saw gains
    // alone.
    sl += c;
    sr += c;
    float fenv = Adsr(t, gateSec, p.fAttack, p.fDecay, p.fSustain, p.release);
    float cutoff = p.cutoff + p.envAmount * fenv;
    float yl = fl.Low(sl, cutoff, p.q), yr = fr.Low(sr, cutoff, p.q);
    if (p.highPass > 0) {
      yl = hl.High(yl, p.highPass, 0.7f);
      yr = hr.High(yr, p.highPass, 0.7f);
    }
    float env = Adsr(t, gateSec, p.attack, p.decay, p.sustain, p.release) * gain;
    out.Add(at + k, yl * env, yr * env);
  }
}

void Bell(Loop& out, size_t at, float note, float gain, float pan, float decay, float ratio,
          float index) {
  const size_t n = Samples(decay * 5.0f);
  Osc mod, partial;
  // Kept by hand because Osc::Sine takes no phase offset, and m must be added inside the sine.
  double carrier = 0.0;
  float gl, gr;
  PanGains(pan, gl, gr);
  const float hz = MidiHz(note);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    float m = mod.Sine(hz * ratio) * index * std::exp(-t / (decay * 0.3f));
    float v = static_cast<float>(std::sin(kTwoPi * carrier + m));
    carrier += hz / kSr;
    carrier -= std::floor(carrier);
    // The octave partial also passes through the main decay below, so its time constant is decay /
    // (2.5 + 1), about 0.29 of decay.
    v += 0.25f * partial.Sine(hz * 2.0f) * std::exp(-t / (decay * 0.4f));
    v *= std::exp(-t / decay) * std::min(1.0f, t / 0.002f) * gain;
    out.Add(at + k, v * gl, v * gr);
  }
}

void Drip(Loop& out, size_t at, float hz, float gain, float pan) {
  const size_t n = Samples(0.12);
  Osc osc;
  float gl, gr;
  PanGains(pan, gl, gr);
  for (size_t k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kSr;
    // From hz the pitch climbs towards 2.2 times hz: a 1000 Hz drop is at about 1760 Hz after 12
    // ms.
    float f = hz * (1.0f + 1.2f * (1.0f - std::exp(-t / 0.012f)));
    float env = std::min(1.0f, t / 0.0015f) * std::exp(-t / 0.028f);
    float v = osc.Sine(f) * env * gain;
    out.Add(at + k, v * gl, v * gr);
  }
}

void Riser(Loop& out, size_t at, size_t length, float gain, float lowHz, float highHz, Rng& rng) {
  Svf bl, br;
  for (size_t k = 0; k < length; ++k) {
    float x = static_cast<float>(k) / static_cast<float>(length);
    // Equal steps in x are equal musical intervals: a sweep from 200 to 3200 Hz passes 800 Hz
    // halfway. Both ends must be above zero.
    float hz = lowHz * std::pow(highHz / lowHz, x);
    float env = x * x * gain;
    float l = bl.Band(rng.Bi(), hz, 3.0f), r = br.Band(rng.Bi(), hz * 1.02f, 3.0f);
    out.Add(at + k, l * env * 2.0f, r * env * 2.0f);
  }
}

std::vector<float> Chord(float root, std::initializer_list<int> intervals) {
  std::vector<float> v;
  for (int i : intervals) v.push_back(root + static_cast<float>(i));
  return v;
}

}  // namespace zf::soundgen
