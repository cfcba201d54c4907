/*
 * Works on whole buffers in memory: sums buses, adds echo and reverb, ducks, filters and sets the
 * final level. Reverb and PingPong return a new wet-only buffer, while Duck, the filters and
 * Normalize change theirs in place. Filters, combs and delay lines start silent on each call, so a
 * loop goes through them inside ProcessCircular, whereas Duck wraps round the loop by itself.
 * Normalize belongs at the end, because processing after it could push peaks past the ceiling
 * again.
 */
#include "mix.h"

#include "loudness.h"

namespace zf::soundgen {

void Loop::Mix(const Stereo& other, float gain) {
  for (size_t i = 0; i < size() && i < other.size(); ++i) {
    l[i] += other.l[i] * gain;
    r[i] += other.r[i] * gain;
  }
}

void ProcessCircular(Stereo& buf, size_t preroll, const std::function<void(Stereo&)>& effect) {
  const size_t n = buf.size();
  // Without this cap n - preroll would wrap below zero for loops shorter than the pre-roll. With n
  // = 10 and preroll = 3, tmp holds samples 7 to 9 and then 0 to 9.
  preroll = std::min(preroll, n);
  Stereo tmp(n + preroll);
  for (size_t i = 0; i < preroll; ++i) {
    tmp.l[i] = buf.l[n - preroll + i];
    tmp.r[i] = buf.r[n - preroll + i];
  }
  std::copy(buf.l.begin(), buf.l.end(), tmp.l.begin() + static_cast<long>(preroll));
  std::copy(buf.r.begin(), buf.r.end(), tmp.r.begin() + static_cast<long>(preroll));
  // The effect may replace the contents of tmp but must keep its length, since the copy back runs
  // to the end of tmp and buf has room for just n samples.
  effect(tmp);
  std::copy(tmp.l.begin() + static_cast<long>(preroll), tmp.l.end(), buf.l.begin());
  std::copy(tmp.r.begin() + static_cast<long>(preroll), tmp.r.end(), buf.r.begin());
}

namespace {

// A delay of n samples whose output returns through a one-pole low-pass, so high frequencies die
// sooner on each round. The filter passes steady signals at gain 1, which means feedback must stay
// below 1 for the tail to fade.
struct Comb {
  std::vector<float> line;
  size_t pos = 0;
  float store = 0;
  explicit Comb(size_t n) : line(n, 0.0f) {}
  float Step(float x, float feedback, float damp) {
    float y = line[pos];
    store = y * (1.0f - damp) + store * damp;
    line[pos] = x + store * feedback;
    if (++pos == line.size()) pos = 0;
    return y;
  }
};

struct AllPass {
  std::vector<float> line;
  size_t pos = 0;
  explicit AllPass(size_t n) : line(n, 0.0f) {}
  float Step(float x) {
    float b = line[pos];
    float y = b - x;
    line[pos] = x + b * 0.5f;
    if (++pos == line.size()) pos = 0;
    return y;
  }
};

}  // namespace

Stereo Reverb(const Stereo& in, const ReverbParams& p) {
  static const size_t kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const size_t kPasses[4] = {556, 441, 341, 225};
  const size_t spread = 23;
  std::vector<Comb> cl, cr;
  std::vector<AllPass> al, ar;
  for (size_t c : kCombs) {
    cl.emplace_back(c);
    cr.emplace_back(c + spread);
  }
  for (size_t a : kPasses) {
    al.emplace_back(a);
    ar.emplace_back(a + spread);
  }
  // A room of 0 to 1 maps to 0.7 to 0.98, so the combs decay over the whole range; the default 0.8
  // gives 0.924.
  const float feedback = 0.7f + 0.28f * p.room;
  const float damp = p.damp * 0.4f;
  Stereo out(in.size());
  OnePole cut;
  const float wet1 = 0.5f + 0.5f * p.width, wet2 = 0.5f - 0.5f * p.width;
  for (size_t i = 0; i < in.size(); ++i) {
    float x = cut.High((in.l[i] + in.r[i]) * 0.015f, p.lowCut);
    float yl = 0, yr = 0;
    for (auto& c : cl) yl += c.Step(x, feedback, damp);
    for (auto& c : cr) yr += c.Step(x, feedback, damp);
    for (auto& a : al) yl = a.Step(yl);
    for (auto& a : ar) yr = a.Step(yr);
    out.l[i] = yl * wet1 + yr * wet2;
    out.r[i] = yr * wet1 + yl * wet2;
  }
  return out;
}

Stereo PingPong(const Stereo& in, size_t delaySamples, float feedback, float toneHz) {
  Stereo out(in.size());
  std::vector<float> dl(delaySamples, 0.0f), dr(delaySamples, 0.0f);
  size_t pos = 0;
  OnePole tl, tr;
  for (size_t i = 0; i < in.size(); ++i) {
    // Reading the slot before it is rewritten makes the delay exactly delaySamples, which must be
    // at least 1. Before the tone filters, a feedback of 0.42 gives echoes of 1 on the left, 0.42
    // on the right and 0.18 on the left.
    float el = dl[pos], er = dr[pos];
    out.l[i] = el;
    out.r[i] = er;
    // Mono input enters on the left; each echo crosses to the other side.
    float inMono = 0.5f * (in.l[i] + in.r[i]);
    dl[pos] = tl.Low(inMono + er * feedback, toneHz);
    dr[pos] = tr.Low(el * feedback, toneHz);
    if (++pos == delaySamples) pos = 0;
  }
  return out;
}

void Duck(Stereo& buf, const std::vector<size_t>& triggers, float depth, float releaseSec) {
  const size_t n = buf.size();
  std::vector<float> gain(n, 1.0f);
  const size_t attack = Samples(0.004);
  const size_t span = Samples(releaseSec * 4.0);
  for (size_t t : triggers) {
    for (size_t k = 0; k < span; ++k) {
      float tt = static_cast<float>(k) / kSr;
      float env = k < attack ? static_cast<float>(k) / static_cast<float>(attack)
                             : std::exp(-(tt - static_cast<float>(attack) / kSr) / releaseSec);
      float g = 1.0f - depth * env;
      size_t i = (t + k) % n;
      // Taking the lowest gain rather than multiplying keeps close triggers from ducking deeper
      // than depth.
      gain[i] = std::min(gain[i], g);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    buf.l[i] *= gain[i];
    buf.r[i] *= gain[i];
  }
}

void SweepLowPass(Stereo& buf, const std::function<float(float)>& cutoffAt, float q) {
  Svf fl, fr;
  for (size_t i = 0; i < buf.size(); ++i) {
    float c = cutoffAt(static_cast<float>(i) / kSr);
    buf.l[i] = fl.Low(buf.l[i], c, q);
    buf.r[i] = fr.Low(buf.r[i], c, q);
  }
}

void HighPass(Stereo& buf, float cutoff) {
  Svf fl, fr;
  for (size_t i = 0; i < buf.size(); ++i) {
    buf.l[i] = fl.High(buf.l[i], cutoff, 0.707f);
    buf.r[i] = fr.High(buf.r[i], cutoff, 0.707f);
  }
}

namespace {

double Measure(const std::vector<std::vector<float>*>& channels, bool shortSound) {
  std::vector<const float*> ptrs;
  for (auto* c : channels) ptrs.push_back(c->data());
  LoudnessResult r = MeasureLoudness(ptrs, channels[0]->size(), kRate);
  return shortSound ? r.momentaryMax : r.integrated;
}

// Soft knee above `knee`, never past `ceiling`.
float Limit(float x, float knee, float ceiling) {
  // With knee 0.623 and ceiling 0.89, an input of 1.0 comes out near 0.86. The tanh curve leaves
  // the knee at slope 1, so there is no corner.
  float a = std::fabs(x);
  if (a <= knee) return x;
  float room = ceiling - knee;
  float over = a - knee;
  float y = knee + room * std::tanh(over / room);
  return x < 0 ? -y : y;
}

}  // namespace

void Normalize(std::vector<std::vector<float>*> channels, double targetLufs, bool shortSound,
               float ceiling) {
  if (channels.empty() || channels[0]->empty()) return;
  // Each pass starts again from this copy; limiting samples that are already limited would pile up
  // distortion.
  std::vector<std::vector<float>> dry;
  for (auto* c : channels) dry.push_back(*c);
  double now = Measure(channels, shortSound);
  if (now < -150) return;
  // Gain, then the limiter, which takes a little loudness away: correct and repeat.
  double gainDb = targetLufs - now;
  for (int pass = 0; pass < 5; ++pass) {
    float g = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (size_t c = 0; c < channels.size(); ++c)
      for (size_t i = 0; i < dry[c].size(); ++i)
        (*channels[c])[i] = Limit(dry[c][i] * g, ceiling * 0.7f, ceiling);
    now = Measure(channels, shortSound);
    if (std::fabs(targetLufs - now) < 0.05) break;
    // If 6 dB of gain lands 0.3 dB short, the next pass tries 6.3 dB.
    gainDb += targetLufs - now;
  }
}

}  // namespace zf::soundgen
