// "Rat Race": a 140 BPM arcade chase in F minor. Bouncing octave bass, a
// sparkling sixteenth arpeggio, a square-wave hero tune and a half-time break
// where everything holds its breath.
#include "tracks.h"

namespace zf::soundgen {

Stereo RatRaceTrack() {
  Song s(140.0f, 40);
  Rng rng(5005);

  // The limits are exclusive and are repeated as plain bar numbers by the crashes, the roll in bar
  // 23 and the lead's start bars, so they must be changed together.
  auto section = [](int bar) {
    if (bar < 4) return 0;   // drums and arpeggio
    if (bar < 12) return 1;  // bass joins
    if (bar < 20) return 2;  // the tune
    if (bar < 24) return 3;  // half-time break
    if (bar < 32) return 4;  // counter-melody
    return 5;                // the tune up an octave
  };
  // Fm | Fm | Bbm | C
  struct Harmony {
    // The tones are semitone offsets starting at 0, and users shift the root to their own
    // register: the bass takes 12 off, the arpeggio and chord pulses add 12. Both of those read
    // tones 0 to 3 by index, so four entries are required.
    float root;
    std::vector<int> tones;
  };
  const Harmony prog[4] = {{41, {0, 3, 7, 12}}, {41, {0, 3, 7, 15}}, {46, {0, 3, 7, 12}}, {48, {0, 4, 7, 10}}};
  auto harmonyOf = [&](int bar) -> const Harmony& { return prog[bar % 4]; };

  KickParams kick;
  kick.startHz = 190.0f;
  kick.endHz = 55.0f;
  kick.decay = 0.17f;
  kick.click = 0.5f;
  SnareParams snare;
  snare.toneHz = 230.0f;
  snare.tone = 0.55f;
  snare.noiseDecay = 0.1f;
  snare.brightness = 0.45f;
  const auto kickA = Pattern("x.....x...x.....");
  const auto kickB = Pattern("x.....x...x..x..");
  const auto half = Pattern("x...............");
  const auto hats = Pattern("x.x.x.x.x.x.x.xo");
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    // The break has its own sparse kit and leaves through continue, which keeps the regular beat,
    // tom fill and crashes out of bars 20 to 23.
    if (sec == 3) {
      for (auto [st, v] : half) s.KickAt(bar, static_cast<float>(st), 0.9f * v, kick);
      Snare(s.drums, s.At(bar, 8), 0.8f, rng, snare);
      for (int st = 0; st < 16; st += 4) Hat(s.drums, s.At(bar, static_cast<float>(st) + 2.0f), 0.1f, rng, 0.4f, 0.3f);
      // The roll into the next section rises by 0.04 per step, from 0.25 at step 8 to 0.53 at step
      // 15. Its first hit coincides with the half-time snare.
      if (bar == 23)
        for (int st = 8; st < 16; ++st) Snare(s.drums, s.At(bar, static_cast<float>(st)), 0.25f + 0.04f * (st - 8), rng, snare);
      continue;
    }
    const auto& k = bar % 2 == 0 ? kickA : kickB;
    for (auto [st, v] : k) s.KickAt(bar, static_cast<float>(st), 0.95f * v, kick);
    // The snares wait until bar 2, so the first two bars have kick and hats alone.
    if (sec >= 1 || bar >= 2) {
      Snare(s.drums, s.At(bar, 4), 0.75f, rng, snare);
      Snare(s.drums, s.At(bar, 12), 0.75f, rng, snare);
    }
    for (auto [st, v] : hats) Hat(s.drums, s.At(bar, static_cast<float>(st)), 0.13f * v, rng, 0.0f, -0.25f);
    if (sec >= 2) Clap(s.drums, s.At(bar, 12), 0.3f, rng, 0.1f);
    // The toms close each group of four bars outside the break; bar 23 would match but never gets
    // here.
    if (bar % 4 == 3) {
      Tom(s.drums, s.At(bar, 12), 0.3f, 180.0f, 0.3f);
      Tom(s.drums, s.At(bar, 14), 0.3f, 130.0f, -0.3f);
    }
    if (bar == 4 || bar == 12 || bar == 24 || bar == 32) Crash(s.drums, s.At(bar, 0), 0.3f, rng);
  }

  // Octave bass in eighths, held notes in the break.
  LineParams bassP;
  bassP.saw = 0.3f;
  bassP.square = 0.9f;
  bassP.pulseWidth = 0.3f;
  bassP.sub = 0.6f;
  bassP.cutoff = 500.0f;
  bassP.envAmount = 1500.0f;
  bassP.envDecay = 0.07f;
  bassP.q = 1.5f;
  bassP.decay = 0.1f;
  bassP.sustain = 0.6f;
  bassP.release = 0.02f;
  std::vector<LineNote> bassNotes;
  // Starting at bar 4 keeps the intro free of bass.
  for (int bar = 4; bar < s.bars; ++bar) {
    float root = harmonyOf(bar).root - 12.0f;
    // Two held notes, the root and the fifth above it, split the bar. At 7.5 steps they stop half
    // a step before the next one starts.
    if (section(bar) == 3) {
      bassNotes.push_back({s.At(bar, 0), s.Steps(7.5f), root, 0.0f, false});
      bassNotes.push_back({s.At(bar, 8), s.Steps(7.5f), root + 7.0f, 0.0f, false});
      continue;
    }
    // Eighths alternate between the root and its octave: in bar 4 the root is 41 - 12 = 29, so
    // steps 0, 2, 4, 6 play 29, 41, 29, 41. Steps 0 and 8 are accented.
    for (int st = 0; st < 16; st += 2)
      bassNotes.push_back({s.At(bar, static_cast<float>(st)), s.Steps(1.6f), root + ((st / 2) % 2 ? 12.0f : 0.0f),
                           st % 8 == 0 ? 0.5f : 0.0f, false});
  }
  Line(s.bass, bassNotes, 0.3f, bassP);

  // The arpeggio: thin pulse, up two octaves and back.
  SynthParams chip;
  chip.voices = 1;
  chip.saw = 0.0f;
  chip.pulse = 0.8f;
  chip.pulseWidth = 0.125f;
  chip.cutoff = 3500.0f;
  chip.envAmount = 2500.0f;
  chip.fDecay = 0.05f;
  chip.q = 0.8f;
  chip.attack = 0.001f;
  chip.decay = 0.08f;
  chip.sustain = 0.3f;
  chip.release = 0.04f;
  chip.highPass = 300.0f;
  // Index 4 is skipped because it is the first tone raised an octave, which equals index 3 in the
  // chords whose last tone is 12, and the run would stall on a repeated pitch.
  const int order[8] = {0, 1, 2, 3, 5, 6, 7, 6};  // indices into two octaves of the chord
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    if (sec == 2 || sec == 5) continue;  // the tune takes the high register
    const Harmony& h = harmonyOf(bar);
    for (int st = 0; st < 16; ++st) {
      int idx = order[st % 8];
      // The index splits into a chord tone and an octave. In bar 0, index 5 gives tone 5 % 4 = 1,
      // so the note is 41 + 12 + 3 + 12 = 68.
      float note = h.root + 12.0f + static_cast<float>(h.tones[static_cast<size_t>(idx % 4)]) + (idx >= 4 ? 12.0f : 0.0f);
      float g = sec == 3 ? 0.025f : 0.04f;
      SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(0.7f), note, g, st % 2 ? 0.4f : -0.4f, chip,
                static_cast<uint64_t>(bar * 19 + st));
    }
  }
  // Chord pulses under the tune.
  SynthParams brass;
  brass.voices = 3;
  brass.detune = 0.15f;
  brass.saw = 0.7f;
  brass.pulse = 0.3f;
  brass.cutoff = 900.0f;
  brass.envAmount = 1800.0f;
  brass.fDecay = 0.12f;
  brass.q = 1.0f;
  brass.attack = 0.004f;
  brass.decay = 0.2f;
  brass.sustain = 0.4f;
  brass.release = 0.08f;
  brass.width = 0.6f;
  brass.highPass = 200.0f;
  for (int bar = 12; bar < s.bars; ++bar) {
    int sec = section(bar);
    // These pulses play in the two tune sections and the break. Section 4 is left to the
    // counter-melody and the arpeggio.
    if (sec != 2 && sec != 5 && sec != 3) continue;
    const Harmony& h = harmonyOf(bar);
    // The break gets one chord per bar, held for 14 steps, in place of the short rhythmic hits.
    const auto hits = sec == 3 ? Pattern("x...............") : Pattern("x..x..x...x.x...");
    // The inner loop starts at tone 1, leaving the root to the bass.
    for (auto [st, v] : hits)
      for (size_t i = 1; i < 4; ++i)
        SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(sec == 3 ? 14.0f : 1.2f),
                  h.root + 12.0f + static_cast<float>(h.tones[i]), 0.045f, 0.0f, brass,
                  static_cast<uint64_t>(6000 + bar * 40 + st * 4 + static_cast<int>(i)));
  }

  struct N {
    int bar;
    float step, len, note;
    bool slide;
  };
  const std::vector<N> tune = {
      {0, 0, 4, 72, false},  {0, 4, 2, 68, false},  {0, 6, 2, 65, false},  {0, 8, 2, 67, false},
      {0, 10, 2, 68, false}, {0, 12, 4, 72, false}, {1, 0, 3, 73, false},  {1, 3, 1, 72, false},
      {1, 4, 4, 70, false},  {1, 8, 4, 68, false},  {1, 12, 4, 67, false}, {2, 0, 4, 77, false},
      {2, 4, 2, 73, false},  {2, 6, 2, 70, false},  {2, 8, 2, 72, false},  {2, 10, 2, 73, false},
      {2, 12, 4, 77, false}, {3, 0, 6, 76, false},  {3, 6, 2, 79, false},  {3, 8, 2, 76, false},
      {3, 10, 2, 72, false}, {3, 12, 2, 70, false}, {3, 14, 2, 67, false},
  };
  // This single bar stands in for the tune's fourth bar on its repeat, so its notes all use bar 0.
  const std::vector<N> ending = {{0, 0, 4, 79, true}, {0, 4, 4, 76, false}, {0, 8, 8, 72, false}};
  const std::vector<N> counter = {
      {0, 0, 8, 65, true}, {0, 8, 8, 67, false}, {1, 0, 8, 68, true}, {1, 8, 8, 67, false},
      {2, 0, 8, 70, true}, {2, 8, 8, 68, false}, {3, 0, 8, 67, true}, {3, 8, 8, 64, false},
  };
  LineParams leadP;
  leadP.saw = 0.2f;
  leadP.square = 1.0f;
  leadP.pulseWidth = 0.5f;
  leadP.cutoff = 2500.0f;
  leadP.envAmount = 1500.0f;
  leadP.envDecay = 0.2f;
  leadP.q = 0.9f;
  leadP.attack = 0.005f;
  leadP.decay = 0.3f;
  leadP.sustain = 0.8f;
  leadP.release = 0.05f;
  leadP.glide = 0.04f;
  leadP.vibratoDepth = 0.3f;
  leadP.vibratoRate = 6.5f;
  leadP.vibratoDelay = 0.18f;
  leadP.pan = 0.1f;
  std::vector<LineNote> leadNotes;
  // The bars argument cuts a phrase short by dropping notes from that bar onward, so its last bar
  // can be replaced. Lengths lose 0.12 of a step to separate neighbouring notes, for example 4
  // becomes 3.88.
  auto add = [&](int startBar, const std::vector<N>& ph, float transpose, int bars) {
    for (const N& n : ph)
      if (n.bar < bars)
        leadNotes.push_back({s.At(startBar + n.bar, n.step), s.Steps(n.len - 0.12f), n.note + transpose, 0.0f, n.slide});
  };
  add(12, tune, 0, 4);
  // Three bars of the tune fill bars 16 to 18 and the ending takes bar 19. Passing 4 here would
  // make both play at once.
  add(16, tune, 0, 3);
  add(19, ending, 0, 1);
  add(24, counter, 0, 4);
  add(28, counter, 0, 4);
  // The last section repeats the same eight-bar plan an octave higher, so the opening 72 becomes
  // 84. The arpeggio is silent there and leaves that register free.
  add(32, tune, 12, 4);
  add(36, tune, 12, 3);
  add(39, ending, 12, 1);
  Line(s.lead, leadNotes, 0.14f, leadP);

  SongMix mix;
  mix.bass = 5.0f;
  mix.keys = 15.0f;
  mix.lead = 8.0f;
  mix.reverbKeys = 0.2f;
  mix.reverbLead = 0.25f;
  mix.delaySteps = 3.0f;
  mix.delayKeys = 0.2f;
  mix.delayLead = 0.25f;
  mix.duckBass = 0.35f;
  mix.duckKeys = 0.25f;
  mix.reverb.room = 0.7f;
  return Finish(s, mix);
}

}  // namespace zf::soundgen
