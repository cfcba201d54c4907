// "Down the Drain": the menu theme. A slow D minor drone under dripping water,
// a heartbeat in the pipes, a cold choir pad and a music-box bell that drifts
// through the tunnel's echo.
#include "tracks.h"

namespace zf::soundgen {

namespace {

// Frequencies snapped to whole cycles per loop, so held tones join at the loop
// point without a bump.
float Periodic(float hz, double loopSec) {
  return static_cast<float>(std::round(hz * loopSec) / loopSec);
}

void Drone(Song& s, double loopSec) {
  const size_t n = s.length, pre = Samples(2.0);
  const float lfoHz = Periodic(1.0f / 13.0f, loopSec);
  const float f[4] = {Periodic(MidiHz(26), loopSec), Periodic(MidiHz(26) * 1.004f, loopSec),
                      Periodic(MidiHz(33), loopSec), Periodic(MidiHz(38) * 0.997f, loopSec)};
  Osc osc[4];
  Svf fl, fr, wl, wr;
  Rng rng(5);
  for (size_t k = 0; k < n + pre; ++k) {
    double t = (static_cast<double>(k) - static_cast<double>(pre)) / kSr;
    if (t < 0) t += loopSec;
    float lfo = static_cast<float>(std::sin(kTwoPi * lfoHz * t));
    float lfo2 = static_cast<float>(std::sin(kTwoPi * lfoHz * 3.0 * t + 1.0));
    float a = osc[0].Saw(f[0]) + osc[1].Saw(f[1]);
    float b = osc[2].Saw(f[2]) * 0.6f + osc[3].Tri(f[3]) * 0.5f;
    float cut = 260.0f + 160.0f * lfo;
    float l = fl.Low(a + b * 0.8f, cut, 2.2f);
    float r = fr.Low(a * 0.8f + b, cut * 1.07f, 2.2f);
    // Air moving through the pipes.
    float windCut = 500.0f + 300.0f * lfo2;
    float nl = wl.Band(rng.Bi(), windCut, 2.5f), nr = wr.Band(rng.Bi(), windCut * 1.3f, 2.5f);
    if (k >= pre) s.keys.Add(k - pre, l * 0.35f + nl * 0.05f, r * 0.35f + nr * 0.05f);
  }
}

}  // namespace

Stereo MenuTheme() {
  Song s(72.0f, 20);
  const double loopSec = static_cast<double>(s.length) / kSr;
  Rng rng(1001);
  Drone(s, loopSec);

  // Dm | Bb | Gm | A, twice, then Bb | A to lead back into the top.
  const float roots[10] = {38, 34, 43, 45, 38, 34, 43, 45, 34, 45};
  const std::vector<std::vector<int>> shapes = {{0, 3, 7, 12}, {0, 4, 7, 12}, {0, 3, 7, 10},
                                                {0, 4, 7, 13}};
  const int shapeOf[10] = {0, 1, 0, 3, 0, 1, 0, 3, 1, 3};

  SynthParams pad;
  pad.voices = 5;
  pad.detune = 0.3f;
  pad.cutoff = 700.0f;
  pad.envAmount = 500.0f;
  pad.fAttack = 1.5f;
  pad.fDecay = 2.0f;
  pad.fSustain = 0.5f;
  pad.attack = 1.4f;
  pad.decay = 2.0f;
  pad.sustain = 0.8f;
  pad.release = 1.6f;
  pad.width = 0.8f;
  pad.vibratoDepth = 0.06f;
  pad.vibratoRate = 0.4f;

  SynthParams choir = pad;
  choir.voices = 3;
  choir.saw = 0.0f;
  choir.pulse = 0.7f;
  choir.pulseWidth = 0.3f;
  choir.cutoff = 1100.0f;
  choir.envAmount = 0.0f;

  LineParams bassP;
  bassP.saw = 0.6f;
  bassP.sub = 1.0f;
  bassP.cutoff = 160.0f;
  bassP.envAmount = 200.0f;
  bassP.envDecay = 0.5f;
  bassP.q = 1.0f;
  bassP.attack = 0.05f;
  bassP.decay = 2.0f;
  bassP.sustain = 0.7f;
  bassP.release = 0.6f;
  std::vector<LineNote> bassNotes;

  for (int c = 0; c < 10; ++c) {
    const int bar = c * 2;
    if (bar >= 4) {
      for (int i = 0; i < 4; ++i) {
        float note = roots[c] + 12.0f + static_cast<float>(shapes[static_cast<size_t>(shapeOf[c])][static_cast<size_t>(i)]) + (i == 0 ? 12.0f : 0.0f);
        SynthNote(s.keys, s.At(bar, 0), s.Steps(31.0f), note, 0.055f, 0.0f, pad, 100 + c * 4 + i);
      }
      if (bar >= 8)
        SynthNote(s.keys, s.At(bar, 0), s.Steps(31.0f), roots[c] + 24.0f +
                      static_cast<float>(shapes[static_cast<size_t>(shapeOf[c])][1]),
                  0.03f, 0.3f, choir, 200 + c);
      bassNotes.push_back({s.At(bar, 0), s.Steps(30.0f), roots[c] - 12.0f, 0.0f, false});
    }
  }
  Line(s.bass, bassNotes, 0.45f, bassP);

  // Heartbeat in the pipes: ba-dum on the first beat.
  KickParams heart;
  heart.startHz = 95.0f;
  heart.endHz = 40.0f;
  heart.pitchTau = 0.04f;
  heart.decay = 0.3f;
  heart.click = 0.1f;
  heart.drive = 1.2f;
  for (int bar = 4; bar < 18; ++bar) {
    s.KickAt(bar, 0, 0.7f, heart);
    s.KickAt(bar, 3, 0.45f, heart);
    if (bar % 2 == 1) s.KickAt(bar, 8, 0.35f, heart);
  }
  // A rim tick on the backbeat keeps time once the bell comes in.
  for (int bar = 8; bar < 18; ++bar) {
    Hat(s.drums, s.At(bar, 4), 0.12f, rng, 0.05f, 0.3f);
    Hat(s.drums, s.At(bar, 12), 0.12f, rng, 0.05f, -0.3f);
    Hat(s.drums, s.At(bar, 14), 0.05f, rng, 0.0f, -0.3f);
  }

  // Drips: sparse at first, then more as the water rises.
  for (int bar = 0; bar < 20; ++bar) {
    int count = bar < 4 ? 2 : (bar < 16 ? 3 : 2);
    for (int d = 0; d < count; ++d) {
      float step = static_cast<float>(rng.Below(16)) + rng.Uni() * 0.5f;
      float hz = 500.0f + rng.Uni() * 800.0f;
      float pan = rng.Bi() * 0.8f;
      Drip(s.fx, s.At(bar, step), hz, 0.5f, pan);
      if (rng.Uni() < 0.35f) Drip(s.fx, s.At(bar, step) + Samples(0.07), hz * 1.3f, 0.25f, pan);
    }
  }
  // Iron pipes knocking somewhere far off.
  for (int bar : {5, 9, 13, 17}) Bell(s.fx, s.At(bar, 10), 45.0f, 0.25f, -0.5f, 0.6f, 1.41f, 5.0f);
  for (int bar : {7, 15}) Bell(s.fx, s.At(bar, 6), 50.0f, 0.2f, 0.6f, 0.5f, 1.73f, 4.0f);

  // The music box: bars 8 to 15, an answer in 16 to 19.
  struct N {
    int bar;
    float step;
    float note;
  };
  const N melody[] = {
      {8, 0, 81},  {8, 6, 77},  {8, 10, 76}, {9, 0, 74},  {9, 8, 76},  {9, 12, 77},
      {10, 0, 74}, {10, 6, 77}, {10, 10, 82}, {11, 0, 81}, {11, 8, 77},
      {12, 0, 79}, {12, 6, 82}, {12, 10, 81}, {13, 0, 79}, {13, 8, 77}, {13, 12, 74},
      {14, 0, 73}, {14, 6, 76}, {14, 10, 79}, {15, 0, 81}, {15, 8, 73},
      {16, 0, 74}, {16, 8, 77}, {17, 0, 76}, {18, 0, 73}, {18, 8, 69},
  };
  for (const N& m : melody) {
    Bell(s.lead, s.At(m.bar, m.step), m.note, 0.22f, 0.2f, 1.4f, 3.5f, 1.8f);
    Bell(s.lead, s.At(m.bar, m.step), m.note - 12.0f, 0.08f, -0.2f, 1.0f, 2.0f, 1.0f);
  }

  SongMix mix;
  mix.drums = 3.0f;
  mix.lead = 4.0f;
  mix.fx = 6.0f;
  mix.reverbKeys = 0.5f;
  mix.reverbLead = 0.7f;
  mix.reverbFx = 0.6f;
  mix.reverbDrums = 0.3f;
  mix.delayLead = 0.45f;
  mix.delayFx = 0.6f;
  mix.delayKeys = 0.0f;
  mix.delaySteps = 3.0f;
  mix.delayFeedback = 0.5f;
  mix.delayTone = 2500.0f;
  mix.duckBass = 0.25f;
  mix.duckKeys = 0.2f;
  mix.duckLead = 0.0f;
  mix.duckRelease = 0.25f;
  mix.reverb.room = 0.93f;
  mix.reverb.damp = 0.5f;
  return Finish(s, mix);
}

}  // namespace zf::soundgen
