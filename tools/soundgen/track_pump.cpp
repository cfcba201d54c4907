// "Pump Station": acid electro-breaks at 134 BPM in C minor. A broken beat
// with a deep boom kick, a squelching resonant bass line whose filter sweeps
// across the sections, dark stabs, and a hard drop after a pressure build.
#include "tracks.h"

namespace zf::soundgen {

// The order of work matters most on the bass bus: the acid is rendered, then swept by a filter,
// and the sub bass is added after that so the sweep cannot dull it.
Stereo PumpStationTrack() {
  Song s(134.0f, 40);
  Rng rng(4004);

  // The limits are exclusive, and the drum build, the filter curve, the stab loop and the hook
  // starts repeat them as plain bar numbers. Those places must change along with any boundary
  // here.
  auto section = [](int bar) {
    if (bar < 4) return 0;   // beat and low acid
    if (bar < 12) return 1;  // acid opens
    if (bar < 20) return 2;  // stabs and lead
    if (bar < 24) return 3;  // pressure build
    if (bar < 32) return 4;  // drop
    return 5;                // acid alone, winding back down
  };
  // Cm | Cm | Ab | Bb, the acid transposed with it.
  auto rootOf = [](int bar) -> float {
    // One root serves a whole bar and the table wraps every four, so bar 26 gives index 2 and root
    // 32. Bar must not be negative.
    static const float r[4] = {36, 36, 32, 34};
    return r[bar % 4];
  };

  KickParams kick;
  kick.startHz = 200.0f;
  kick.endHz = 45.0f;
  kick.pitchTau = 0.04f;
  kick.decay = 0.32f;
  kick.click = 0.6f;
  kick.drive = 2.2f;
  SnareParams snare;
  snare.toneHz = 180.0f;
  snare.tone = 0.45f;
  snare.noiseDecay = 0.16f;
  snare.brightness = 0.5f;
  const auto kickA = Pattern("x.........x.....");
  const auto kickB = Pattern("x.........x..x..");
  const auto kickC = Pattern("x.x.......x...o.");
  const auto hats = Pattern("x.o.x.ox.ox.x.o.");
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    if (sec != 3) {
      // The last bar of each group of four is tested first, since it is also odd and would
      // otherwise take kickB. The resulting cycle is A, B, A, C.
      const auto& k = bar % 4 == 3 ? kickC : (bar % 2 == 0 ? kickA : kickB);
      for (auto [st, v] : k) s.KickAt(bar, static_cast<float>(st), 0.95f * v, kick);
      Snare(s.drums, s.At(bar, 4), 0.8f, rng, snare);
      Snare(s.drums, s.At(bar, 12), 0.8f, rng, snare);
      Clap(s.drums, s.At(bar, 12), 0.35f, rng, 0.1f);
      if (bar % 2 == 1) Snare(s.drums, s.At(bar, 15), 0.25f, rng, snare);
      // This quiet extra hit on step 7 joins from bar 4, when the acid starts to open.
      if (sec >= 1) Snare(s.drums, s.At(bar, 7), 0.18f, rng, snare);
    } else {
      // The build: kick on every beat, then eighths, then sixteenths.
      float div = bar < 22 ? 4.0f : (bar == 22 ? 2.0f : 1.0f);
      // The float counter is exact here because its increments are 4, 2 and 1. Bars 20 and 21 get
      // four snares, bar 22 gets eight and bar 23 gets sixteen.
      for (float st = 0; st < 16; st += div) {
        // The gain follows the position in the whole 64-step build rather than restarting per bar:
        // 0.3 at bar 20, 0.3 + 0.5 * 32 / 64 = 0.55 at bar 22, and about 0.79 on the last step.
        float g = 0.3f + 0.5f * (static_cast<float>(bar - 20) * 16.0f + st) / 64.0f;
        Snare(s.drums, s.At(bar, st), g, rng, snare);
      }
      // The kick drops out for bars 22 and 23, so its return at bar 24 hits harder.
      if (bar < 22) for (int beat = 0; beat < 4; ++beat) s.KickAt(bar, beat * 4.0f, 0.6f, kick);
    }
    if (sec != 0 || bar >= 2)
      for (auto [st, v] : hats) Hat(s.drums, s.At(bar, static_cast<float>(st)), 0.13f * v, rng, 0.0f, 0.3f);
    if (sec == 2 || sec == 4) {
      Hat(s.drums, s.At(bar, 6), 0.1f, rng, 0.6f, -0.3f);
      Hat(s.drums, s.At(bar, 14), 0.1f, rng, 0.6f, -0.3f);
      // Adding 1 puts the shaker on the odd steps, between the eighths.
      for (int st = 0; st < 16; st += 2) Shaker(s.drums, s.At(bar, static_cast<float>(st) + 1.0f), 0.06f, rng, 0.5f);
    }
    if (bar == 4 || bar == 12 || bar == 24 || bar == 28) Crash(s.drums, s.At(bar, 0), 0.4f, rng);
  }

  // The acid line: one bar of sixteenths with rests, accents and slides.
  struct A {
    // A step holds its place in the bar, a semitone offset from the bar's root, an accent amount,
    // and flags for slide and rest. Timing comes from the step field, not from the position in the
    // table.
    int step;
    float off;
    float accent;
    bool slide;
    bool rest;
  };
  const A acid[16] = {{0, 0, 1, false, false},  {1, 0, 0, false, false},  {2, 12, 0, true, false},
                      {3, 12, 0, false, false}, {4, 0, 0.5f, false, false}, {5, 0, 0, false, true},
                      {6, 10, 1, true, false},  {7, 7, 0, false, false},  {8, 0, 0, false, false},
                      {9, 3, 0.5f, false, false}, {10, 0, 0, false, true}, {11, 15, 1, true, false},
                      {12, 12, 0, false, false}, {13, 0, 0.6f, false, false}, {14, 7, 0, true, false},
                      {15, 5, 0, false, false}};
  std::vector<LineNote> acidNotes;
  for (int bar = 0; bar < s.bars; ++bar) {
    // The acid stops for the same two bars in which the kick drops out, leaving the snares, hats,
    // pad and riser.
    if (section(bar) == 3 && bar >= 22) continue;  // a breath before the drop
    for (const A& a : acid) {
      if (a.rest) continue;
      // No slide may cross a bar line, where the root can change. The table has no slide on step
      // 15 at present, so this matters if one is added.
      bool lastOfBar = a.step == 15;
      // A sliding note lasts 1.05 steps and so overlaps the start of the next one, while the rest
      // last 0.55 and leave a gap. A slide needs a sounding note on the following step for that
      // overlap to exist.
      acidNotes.push_back({s.At(bar, static_cast<float>(a.step)), s.Steps(a.slide && !lastOfBar ? 1.05f : 0.55f),
                           rootOf(bar) + a.off, a.accent, a.slide && !lastOfBar});
    }
  }
  LineParams acidP;
  acidP.saw = 1.0f;
  acidP.sub = 0.3f;
  acidP.cutoff = 220.0f;
  acidP.envAmount = 2400.0f;
  acidP.envDecay = 0.09f;
  acidP.q = 7.0f;
  acidP.attack = 0.002f;
  acidP.decay = 0.2f;
  acidP.sustain = 0.6f;
  acidP.release = 0.02f;
  acidP.glide = 0.025f;
  acidP.drive = 2.4f;
  Line(s.bass, acidNotes, 0.3f, acidP);
  // The knob: the acid's tone follows the arrangement.
  {
    const double barSec = s.stepSec * 16.0;
    // It maps a time in seconds to a fractional bar, then to an openness, then to a cutoff in Hz.
    // The openness ends at 0.9 - 0.75 = 0.15, the value it has at bar 0, so the filter does not
    // jump at the loop point. It does jump at inner section changes, for example from 0.85 to 0.6
    // at bar 12.
    auto cutoffAt = [&](float t) {
      float bar = static_cast<float>(t / barSec);
      float open;
      if (bar < 4) open = 0.15f + 0.1f * bar / 4.0f;
      else if (bar < 12) open = 0.25f + 0.6f * (bar - 4.0f) / 8.0f;
      else if (bar < 20) open = 0.6f + 0.25f * std::sin((bar - 12.0f) / 8.0f * kPi);
      else if (bar < 24) open = 0.4f + 0.6f * (bar - 20.0f) / 4.0f;
      else if (bar < 32) open = 0.9f;
      else open = 0.9f - 0.75f * (bar - 32.0f) / 8.0f;
      // The exponential scale makes equal changes in openness sound like equal steps: 0.15 gives
      // about 435 Hz, 0.9 about 6900 Hz and 1.0 gives 10000 Hz.
      return 250.0f * std::pow(40.0f, open);
    };
    ProcessCircular(s.bass, Samples(0.5), [&](Stereo& b) {
      // This must equal the length passed to Samples above, because it sets where time zero lies
      // within b.
      const float pre = 0.5f;
      Svf fl, fr;
      for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kSr - pre;
        // The lead-in takes its cutoff from the end of the loop, so the filters are already
        // settled when bar 0 begins. Without the wrap, a negative time would fall into the first
        // branch and use the intro's curve.
        if (t < 0) t += static_cast<float>(s.length) / kSr;
        float c = cutoffAt(t);
        b.l[i] = fl.Low(b.l[i], c, 0.8f);
        b.r[i] = fr.Low(b.r[i], c, 0.8f);
      }
    });
  }

  // Sub bass under the drop so the acid can stay up in the mids.
  LineParams subP;
  subP.saw = 0.0f;
  subP.sub = 1.0f;
  subP.cutoff = 200.0f;
  subP.envAmount = 0.0f;
  subP.q = 0.7f;
  subP.attack = 0.005f;
  subP.decay = 0.5f;
  subP.sustain = 0.8f;
  subP.release = 0.05f;
  std::vector<LineNote> subNotes;
  // The notes sit on steps 0 and 10, where all three kick patterns also hit. They end at steps 9
  // and 15.5, so neither runs into the next one.
  for (int bar = 24; bar < 32; ++bar)
    for (int st : {0, 10})
      subNotes.push_back({s.At(bar, static_cast<float>(st)), s.Steps(st == 0 ? 9.0f : 5.5f), rootOf(bar) - 12.0f, 0, false});
  // Rendering the sub after the filter pass keeps it out of the sweep; moved above it, the sub
  // would be filtered along with the acid.
  Line(s.bass, subNotes, 0.4f, subP);

  // Dark stabs: minor chords, short, through the echo.
  SynthParams stab;
  stab.voices = 5;
  stab.detune = 0.3f;
  stab.cutoff = 600.0f;
  stab.envAmount = 2800.0f;
  stab.fDecay = 0.12f;
  stab.q = 2.0f;
  stab.attack = 0.002f;
  stab.decay = 0.2f;
  stab.sustain = 0.2f;
  stab.release = 0.1f;
  stab.width = 0.8f;
  stab.highPass = 250.0f;
  // The chord quality follows the bar's place in the progression: major shapes for the third and
  // fourth bars, a minor seventh for the first two. The root is raised 12 here and the stab loop
  // adds 12 more, so bar 12 builds from 36 + 24 = 60.
  auto chordTones = [&](int bar) -> std::vector<float> {
    float r = rootOf(bar) + 12.0f;
    if (bar % 4 == 2) return Chord(r, {0, 4, 7, 12});   // Ab
    if (bar % 4 == 3) return Chord(r, {0, 4, 7, 14});   // Bb add 9
    return Chord(r, {0, 3, 7, 10});                     // Cm7
  };
  for (int bar = 12; bar < 32; ++bar) {
    int sec = section(bar);
    if (sec == 3) continue;
    for (int st : {0, 3, 6}) {
      // In the odd bars of section 2 the downbeat stab is left out; the drop plays all three.
      if (st == 0 && sec == 2 && bar % 2 == 1) continue;
      for (float note : chordTones(bar))
        SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(1.5f), note + 12.0f, 0.05f, 0.0f, stab,
                  static_cast<uint64_t>(bar * 17 + st + static_cast<int>(note)));
    }
  }
  // A long pad holds the build together.
  SynthParams pad;
  pad.voices = 6;
  pad.detune = 0.4f;
  pad.cutoff = 500.0f;
  pad.envAmount = 3000.0f;
  pad.fAttack = 6.0f;
  pad.fDecay = 1.0f;
  pad.fSustain = 1.0f;
  pad.attack = 1.5f;
  pad.decay = 2.0f;
  pad.sustain = 0.9f;
  pad.release = 0.5f;
  pad.width = 1.0f;
  pad.highPass = 200.0f;
  // The five notes hold for the whole build and do not follow rootOf. The length is taken as a
  // difference of two positions, so it ends exactly where the drop begins.
  for (float note : Chord(48, {0, 3, 7, 10, 15}))
    SynthNote(s.keys, s.At(20, 0), s.At(24, 0) - s.At(20, 0), note, 0.05f, 0.0f, pad, static_cast<uint64_t>(note));
  // The riser enters one bar after the pad and ends with it at bar 24.
  Riser(s.fx, s.At(21, 0), s.At(24, 0) - s.At(21, 0), 0.14f, 200.0f, 9000.0f, rng);

  // Lead: a siren-like square melody over the drop.
  LineParams leadP;
  leadP.saw = 0.3f;
  leadP.square = 0.9f;
  leadP.pulseWidth = 0.5f;
  leadP.detune = 0.12f;
  leadP.cutoff = 1800.0f;
  leadP.envAmount = 2000.0f;
  leadP.envDecay = 0.3f;
  leadP.q = 1.0f;
  leadP.attack = 0.01f;
  leadP.decay = 0.5f;
  leadP.sustain = 0.8f;
  leadP.release = 0.1f;
  leadP.glide = 0.06f;
  leadP.vibratoDepth = 0.2f;
  leadP.vibratoRate = 6.0f;
  leadP.pan = 0.15f;
  struct N {
    int bar;
    float step, len, note;
    bool slide;
  };
  // C minor: C D Eb F G Ab Bb.
  const std::vector<N> hook = {
      {0, 0, 6, 79, true}, {0, 6, 2, 80, false}, {0, 8, 4, 79, false}, {0, 12, 4, 75, false},
      {1, 0, 8, 72, true}, {1, 8, 4, 74, false}, {1, 12, 4, 75, false},
      {2, 0, 6, 80, true}, {2, 6, 2, 79, false}, {2, 8, 8, 75, false},
      {3, 0, 6, 77, true}, {3, 6, 2, 79, false}, {3, 8, 4, 74, false}, {3, 12, 4, 70, false},
  };
  std::vector<LineNote> leadNotes;
  // The hook is four bars long, so these starts fill bars 16 to 19 and 24 to 31 without overlap.
  // The first pass is an octave lower, turning 79 into 67, and saves the high register for the
  // drop.
  for (int b : {16, 24, 28})
    for (const N& n : hook)
      leadNotes.push_back({s.At(b + n.bar, n.step), s.Steps(n.len - 0.1f), n.note - (b == 16 ? 12.0f : 0.0f), 0, n.slide});
  Line(s.lead, leadNotes, 0.13f, leadP);

  SongMix mix;
  mix.bass = 3.0f;
  mix.keys = 15.0f;
  mix.lead = 13.5f;
  mix.reverbKeys = 0.3f;
  mix.reverbLead = 0.3f;
  mix.reverbDrums = 0.08f;
  mix.delaySteps = 3.0f;
  mix.delayKeys = 0.3f;
  mix.delayLead = 0.25f;
  mix.delayFeedback = 0.45f;
  mix.duckBass = 0.4f;
  mix.duckKeys = 0.45f;
  mix.reverb.room = 0.8f;
  // The mix comes last because it needs the finished buses.
  return Finish(s, mix);
}

}  // namespace zf::soundgen
