// The sound effects: two shots, the beam, a reload click, the voices of the
// fighters (giggles when they come in, screams when they go) and the menu's
// tick, clunk and error buzz.
#include "sfx.h"

#include <array>

namespace zf::soundgen {

namespace {

// Three formant band-passes over a buzzy source make the cartoon voices.
struct Formants {
  Svf f1, f2, f3;
  float Step(float x, float a, float b, float c) {
    return f1.Band(x, a, 7.0f) + 0.6f * f2.Band(x, b, 9.0f) + 0.25f * f3.Band(x, c, 10.0f);
  }
};

struct Vowel {
  float f1, f2, f3;
};
constexpr Vowel kI{320, 2400, 3100}, kE{480, 2000, 2700}, kA{780, 1200, 2550}, kO{480, 850, 2400},
    kU{330, 750, 2300};

Vowel Mix(Vowel a, Vowel b, float x) {
  return {Lerp(a.f1, b.f1, x), Lerp(a.f2, b.f2, x), Lerp(a.f3, b.f3, x)};
}

Mono Make(double seconds) { return Mono(Samples(seconds)); }

float T(size_t k) { return static_cast<float>(k) / kSr; }

// A short fade at the very end so no file stops on a click.
void FadeTail(Mono& m, double seconds) {
  size_t n = std::min(m.size(), Samples(seconds));
  for (size_t k = 0; k < n; ++k) m.s[m.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(n);
}

// The two shots share the game's every non-beam weapon at random, so they are
// two takes of one punchy bang: a bright crack over a thump, and a rounder,
// boomier one.
Mono PistolShot() {
  Mono m = Make(0.3);
  Rng rng(11);
  Svf crack, snap, tail;
  Osc thump;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float nz = rng.Bi();
    float v = crack.Band(nz, 2600.0f, 0.9f) * std::exp(-t / 0.014f) * 1.4f;
    v += snap.High(nz, 5200.0f, 0.7f) * std::exp(-t / 0.004f) * 0.9f;
    v += thump.Sine(62.0f + 150.0f * std::exp(-t / 0.016f)) * std::exp(-t / 0.055f) * 0.9f;
    v += tail.Low(nz, 250.0f + 1200.0f * std::exp(-t / 0.09f), 0.8f) * std::exp(-t / 0.08f) * 0.5f;
    m.s[k] = SoftClip(2.2f * v) * std::min(1.0f, t / 0.0005f);
  }
  FadeTail(m, 0.04);
  return m;
}

Mono HeavyShot() {
  Mono m = Make(0.34);
  Rng rng(23);
  Svf blast, crack, rumble;
  Osc thump;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float nz = rng.Bi();
    float v = blast.Low(nz, 300.0f + 3200.0f * std::exp(-t / 0.04f), 1.1f) * std::exp(-t / 0.06f) * 1.6f;
    v += crack.Band(nz, 1500.0f, 1.2f) * std::exp(-t / 0.007f) * 1.2f;
    v += thump.Sine(48.0f + 120.0f * std::exp(-t / 0.025f)) * std::exp(-t / 0.08f) * 1.1f;
    v += rumble.Low(nz, 380.0f, 0.7f) * std::exp(-t / 0.1f) * 0.8f;
    m.s[k] = SoftClip(2.6f * v) * std::min(1.0f, t / 0.0005f);
  }
  FadeTail(m, 0.05);
  return m;
}

Mono BeamZap() {
  Mono m = Make(0.62);
  Rng rng(37);
  Osc a, b, c, fm;
  Svf band, low;
  float crackle = 0;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float rise = std::min(t / 0.38f, 1.0f);
    float hz = 140.0f * std::pow(13.0f, rise * (2.0f - rise));  // quick start, eases at the top
    float mod = fm.Sine(hz * 2.01f) * 0.35f;
    float src = a.Saw(hz * (1.0f + mod * 0.05f)) + b.Saw(hz * 1.009f) * 0.8f +
                c.Pulse(hz * 0.5f, 0.3f) * 0.5f;
    float y = band.Band(src, hz * 2.2f, 3.5f) * 1.5f + low.Low(src, 3000.0f, 0.7f) * 0.4f;
    if (rng.Uni() < 0.004f) crackle = 1.0f;
    crackle *= 0.985f;
    y += rng.Bi() * crackle * 0.5f;
    float buzz = 0.72f + 0.28f * std::sin(2.0f * kPi * 48.0f * t);
    float env = std::min(1.0f, t / 0.012f) * (t < 0.42f ? 1.0f : std::exp(-(t - 0.42f) / 0.05f));
    m.s[k] = SoftClip(1.6f * y * buzz) * env;
  }
  FadeTail(m, 0.02);
  return m;
}

Mono ReloadClick() {
  Mono m = Make(0.18);
  Rng rng(41);
  Svf hp, low;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float v = 0;
    for (float at : {0.0f, 0.075f}) {
      float tt = t - at;
      if (tt < 0) continue;
      float amp = at > 0 ? 1.0f : 0.7f;
      v += amp * (rng.Bi() * std::exp(-tt / 0.0018f) +
                  std::sin(2.0f * kPi * 3300.0f * tt) * std::exp(-tt / 0.012f) * 0.5f +
                  std::sin(2.0f * kPi * 950.0f * tt) * std::exp(-tt / 0.009f) * 0.4f);
    }
    m.s[k] = SoftClip(1.5f * low.Low(hp.High(v, 300.0f, 0.7f), 9000.0f, 0.7f));
  }
  FadeTail(m, 0.01);
  return m;
}

// Syllables of a cartoon voice: start (s), length (s), pitch (Hz), pitch bend
// over the syllable (factor), vowel start and end.
struct Syllable {
  float start, length, hz, bend;
  Vowel from, to;
};

Mono Voice(const std::vector<Syllable>& syl, double total, uint64_t seed, float breath) {
  Mono m = Make(total);
  Rng rng(seed);
  Osc src, sub;
  Formants fo;
  OnePole smoothHz;
  smoothHz.z = syl.front().hz;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float hzTarget = syl.front().hz;
    Vowel vw = syl.front().from;
    float env = 0;
    for (const Syllable& s : syl) {
      float ts = t - s.start;
      if (ts < -0.02f) break;
      float x = Clamp01(ts / s.length);
      hzTarget = s.hz * Lerp(1.0f, s.bend, x);
      vw = Mix(s.from, s.to, x);
      if (ts >= 0 && ts < s.length + 0.08f) {
        float e = std::min(1.0f, ts / 0.012f);
        if (ts > s.length) e *= std::exp(-(ts - s.length) / 0.02f);
        else e *= 1.0f - 0.35f * x;
        env = std::max(env, e);
      }
    }
    float hz = smoothHz.Low(hzTarget, 40.0f);
    float vib = 1.0f + 0.015f * std::sin(2.0f * kPi * 6.5f * t);
    float s = src.Pulse(hz * vib, 0.28f) * 0.7f + sub.Saw(hz * vib) * 0.4f;
    s += rng.Bi() * breath;
    float v = fo.Step(s, vw.f1, vw.f2, vw.f3) * env * 2.0f;
    m.s[k] = SoftClip(1.8f * v);
  }
  FadeTail(m, 0.02);
  return m;
}

Mono GiggleHigh() {
  std::vector<Syllable> s;
  const float pitches[5] = {560, 620, 590, 660, 760};
  for (int i = 0; i < 5; ++i)
    s.push_back({0.02f + i * 0.105f, i == 4 ? 0.13f : 0.062f, pitches[i], 1.14f, kE, kI});
  return Voice(s, 0.72, 51, 0.12f);
}

Mono GiggleLow() {
  std::vector<Syllable> s;
  const float pitches[4] = {360, 335, 310, 300};
  const float starts[4] = {0.02f, 0.15f, 0.27f, 0.38f};
  for (int i = 0; i < 4; ++i)
    s.push_back({starts[i], i == 3 ? 0.2f : 0.08f, pitches[i], i == 3 ? 0.8f : 0.92f, kA, kO});
  return Voice(s, 0.72, 53, 0.1f);
}

// A held cry: a buzzy source sliding along a pitch curve through moving
// formants. source(t, hz, rng) makes the buzz, env(t) shapes it.
template <typename Pitch, typename Vowels, typename Source, typename Env>
Mono Cry(double seconds, uint64_t seed, float drive, Pitch pitchAt, Vowels vowelAt, Source source,
         Env envAt) {
  Mono m = Make(seconds);
  Rng rng(seed);
  Formants fo;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    Vowel v = vowelAt(t);
    m.s[k] = SoftClip(drive * fo.Step(source(pitchAt(t), rng), v.f1, v.f2, v.f3) * envAt(t));
  }
  FadeTail(m, 0.03);
  return m;
}

// "Aaaah-oh": up a little, then a long fall with a widening wobble.
Mono ScreamFalling() {
  Osc saw, pulse;
  return Cry(
      0.95, 61, 2.4f,
      [](float t) {
        float hz = t < 0.1f ? Lerp(620.0f, 780.0f, t / 0.1f) : 780.0f * std::pow(0.3f, (t - 0.1f) / 0.8f);
        float depth = 0.01f + 0.05f * Clamp01(t / 0.8f);
        return hz * (1.0f + depth * std::sin(2.0f * kPi * 7.5f * t));
      },
      [](float t) { return Mix(kA, kO, Clamp01((t - 0.2f) / 0.6f)); },
      [&](float hz, Rng& rng) { return saw.Saw(hz) * 0.6f + pulse.Pulse(hz, 0.35f) * 0.4f + rng.Bi() * 0.18f; },
      [](float t) { return std::min(1.0f, t / 0.03f) * (t < 0.65f ? 1.0f : std::exp(-(t - 0.65f) / 0.09f)); });
}

// "Yee-owww": a yelp up to a squeak, then all the way down.
Mono ScreamYelp() {
  Osc pulse, saw;
  return Cry(
      0.8, 67, 2.2f,
      [](float t) {
        float hz = t < 0.12f ? 420.0f * std::pow(2.7f, t / 0.12f)
                             : 1130.0f * std::pow(0.17f, Clamp01((t - 0.12f) / 0.55f));
        return hz * (1.0f + 0.025f * std::sin(2.0f * kPi * 9.0f * t));
      },
      [](float t) { return t < 0.12f ? Mix(kI, kA, t / 0.12f) : Mix(kA, kU, Clamp01((t - 0.2f) / 0.45f)); },
      [&](float hz, Rng& rng) { return pulse.Pulse(hz, 0.25f) * 0.7f + saw.Saw(hz * 0.5f) * 0.3f + rng.Bi() * 0.12f; },
      [](float t) { return std::min(1.0f, t / 0.015f) * (t < 0.55f ? 1.0f : std::exp(-(t - 0.55f) / 0.07f)); });
}

Mono HoverTick() {
  Mono m = Make(0.09);
  Rng rng(71);
  Svf hp, low;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float v = std::sin(2.0f * kPi * 2900.0f * t) * std::exp(-t / 0.008f) * 0.8f +
              std::sin(2.0f * kPi * 1450.0f * t) * std::exp(-t / 0.014f) * 0.6f +
              hp.High(rng.Bi(), 4000.0f, 0.7f) * std::exp(-t / 0.0012f) * 0.4f;
    m.s[k] = low.Low(v, 7000.0f, 0.7f) * std::min(1.0f, t / 0.0004f);
  }
  FadeTail(m, 0.01);
  return m;
}

Mono ClickClunk() {
  Mono m = Make(0.25);
  Rng rng(73);
  Svf metal, latch;
  Osc thud, body;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float nz = rng.Bi();
    float v = thud.Sine(90.0f + 90.0f * std::exp(-t / 0.015f)) * std::exp(-t / 0.05f) * 1.2f;
    v += metal.Band(nz, 1900.0f, 3.0f) * std::exp(-t / 0.01f) * 1.2f;
    v += body.Sine(430.0f) * std::exp(-t / 0.03f) * 0.35f;
    float tl = t - 0.038f;
    if (tl > 0) v += latch.Band(nz, 2800.0f, 4.0f) * std::exp(-tl / 0.006f) * 0.8f;
    m.s[k] = SoftClip(1.6f * v) * std::min(1.0f, t / 0.0005f);
  }
  FadeTail(m, 0.02);
  return m;
}

Mono ErrorBuzz() {
  Mono m = Make(0.5);
  Osc a, b;
  Svf low;
  for (size_t k = 0; k < m.size(); ++k) {
    float t = T(k);
    float hz = 0, env = 0;
    if (t < 0.17f) {
      hz = 466.0f;
      env = std::min(1.0f, t / 0.005f) * (t > 0.15f ? (0.17f - t) / 0.02f : 1.0f);
    } else if (t >= 0.2f && t < 0.46f) {
      hz = 311.0f;
      float tt = t - 0.2f;
      env = std::min(1.0f, tt / 0.005f) * (tt > 0.22f ? (0.26f - tt) / 0.04f : 1.0f);
    }
    float v = 0;
    if (hz > 0) v = a.Pulse(hz, 0.35f) * 0.6f + b.Saw(hz * 1.005f) * 0.5f;
    m.s[k] = low.Low(v, 2400.0f, 1.2f) * env;
  }
  return m;
}

}  // namespace

std::vector<EffectJob> EffectJobs() {
  // Loudness: game effects sit a little above the music, the menu's clunk and
  // buzz level with it, and the hover tick, heard at every button, below.
  constexpr double kGame = -14.0, kMenu = -16.0, kTick = -19.0;
  return {
      {"gun0.ogg", PistolShot, kGame},  {"gun1.ogg", HeavyShot, kGame},
      {"click.ogg", ReloadClick, kGame}, {"giggle0.ogg", GiggleHigh, kGame},
      {"giggle1.ogg", GiggleLow, kGame}, {"scream0.ogg", ScreamFalling, kGame},
      {"scream1.ogg", ScreamYelp, kGame}, {"button0.ogg", HoverTick, kTick},
      {"button1.ogg", ClickClunk, kMenu}, {"error.ogg", ErrorBuzz, kMenu},
      {"gun2.ogg", BeamZap, kGame},
  };
}

}  // namespace zf::soundgen
