// "Grate Expectations": swung sewer funk at 112 BPM in E dorian. A slap-style
// synth bass, an envelope-filtered clav, horn stabs and a talking lead, with a
// bridge that leans on C major seven and B seven before the vamp returns.
#include "tracks.h"

namespace zf::soundgen {

// Builds the track one instrument at a time: section, rootOf and voicing decide what each bar
// holds, and the drum, bass and chord loops ask them, so a change of form starts there. Some bar
// numbers are also written out further down (crashes, horns, bridge pad, lead) and must move with
// the sections.
Stereo GrateFunkTrack() {
  // 32 bars of 16 steps make 512 steps of 0.1339 s; a swing of 0.16 delays the odd sixteenths by
  // some 21 ms.
  Song s(112.0f, 32, 0.16f);
  Rng rng(3003);

  auto section = [](int bar) {
    if (bar < 4) return 0;   // drums and bass
    if (bar < 12) return 1;  // clav vamp
    if (bar < 20) return 2;  // horns and lead
    if (bar < 24) return 3;  // bridge
    return 4;                // everything
  };
  // Two bars of Em7, two of A7; the bridge: Cmaj7, Cmaj7, B7, B7.
  auto rootOf = [&](int bar) -> float {
    // Roots are MIDI notes: C2 then B1 in the bridge, otherwise E1 and A1. The integer bar / 2
    // pairs the bars, so 4 and 5 give 2 and get 28, while 6 and 7 give 3 and get 33.
    if (section(bar) == 3) return bar < 22 ? 36.0f : 35.0f;
    return (bar / 2) % 2 == 0 ? 28.0f : 33.0f;
  };
  auto voicing = [&](int bar) -> std::vector<int> {
    // Semitones above the root, with the root itself left to the bass: 3, 7, 10, 14 is minor
    // third, fifth, seventh and ninth. The 13 over B is a flat ninth. These bar tests must match
    // those in rootOf, or chord and bass part ways.
    if (section(bar) == 3) return bar < 22 ? std::vector<int>{4, 7, 11, 14} : std::vector<int>{4, 7, 10, 13};
    return (bar / 2) % 2 == 0 ? std::vector<int>{3, 7, 10, 14} : std::vector<int>{4, 7, 10, 14};
  };

  // Drums: kick on one, the "a" of two and the "and" of three; ghosted snare.
  KickParams kick;
  kick.startHz = 150.0f;
  kick.endHz = 52.0f;
  kick.decay = 0.2f;
  kick.click = 0.5f;
  SnareParams snare;
  snare.toneHz = 210.0f;
  snare.tone = 0.6f;
  snare.noiseDecay = 0.14f;
  snare.brightness = 0.5f;
  const auto kickA = Pattern("x......x..x.....");
  const auto kickB = Pattern("x..x...x..x..o..");
  const auto ghosts = Pattern(".......o.o....o.");
  const auto hats = Pattern("xoxoxoxoxoxoxo.o");
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    const auto& k = (bar % 2 == 0) ? kickA : kickB;
    // KickAt rather than Kick, so that the hit also ducks the other buses. Duck is given no hit
    // strength, so the soft kick on step 13 ducks as deep as a loud one.
    for (auto [st, v] : k) s.KickAt(bar, static_cast<float>(st), 0.9f * v, kick);
    Snare(s.drums, s.At(bar, 4), 0.75f, rng, snare);
    Snare(s.drums, s.At(bar, 12), 0.75f, rng, snare);
    for (auto [st, v] : ghosts) Snare(s.drums, s.At(bar, static_cast<float>(st)), 0.32f * v, rng, snare);
    for (auto [st, v] : hats) Hat(s.drums, s.At(bar, static_cast<float>(st)), 0.14f * v, rng, 0.0f, 0.3f);
    // The hats pattern rests on step 14, which leaves this hit alone there.
    Hat(s.drums, s.At(bar, 14), 0.12f, rng, 0.55f, 0.3f);
    if (sec >= 2)
      for (int st = 2; st < 16; st += 4) Shaker(s.drums, s.At(bar, static_cast<float>(st)), 0.08f, rng, -0.5f);
    if (sec == 3 || sec == 4)
      Tom(s.drums, s.At(bar, 15), 0.2f, 95.0f, -0.3f);
    if (bar == 4 || bar == 12 || bar == 24) Crash(s.drums, s.At(bar, 0), 0.3f, rng, 0.3f);
    if (bar == 20) Crash(s.drums, s.At(bar, 0), 0.22f, rng, -0.3f);
    // Fills close every fourth bar, such as 3, 7 and 11; bar 23 would qualify but belongs to the
    // bridge.
    if (bar % 4 == 3 && sec != 3) {
      Snare(s.drums, s.At(bar, 13), 0.45f, rng, snare);
      Snare(s.drums, s.At(bar, 15), 0.55f, rng, snare);
    }
  }

  // Bass: sixteenth-note slap line with octave pops and slides.
  LineParams bassP;
  bassP.saw = 0.7f;
  bassP.square = 0.5f;
  bassP.pulseWidth = 0.3f;
  bassP.sub = 0.6f;
  bassP.cutoff = 300.0f;
  bassP.envAmount = 2600.0f;
  bassP.envDecay = 0.06f;
  bassP.q = 1.8f;
  bassP.decay = 0.12f;
  bassP.sustain = 0.35f;
  bassP.release = 0.025f;
  bassP.glide = 0.03f;
  bassP.drive = 1.4f;
  // The off field counts semitones above the bar's root, so one table serves several chords; 12 is
  // the octave pop.
  struct B {
    float step, len, off, accent;
    bool slide;
  };
  const std::vector<B> lineA = {{0, 1.5f, 0, 0.8f, false}, {2, 0.5f, 12, 0.9f, false}, {3, 0.5f, 0, 0.2f, false},
                                {4, 1, 10, 0.2f, false},  {6, 0.6f, 12, 0.8f, false}, {7, 0.5f, 0, 0, false},
                                {8, 1, 7, 0.3f, true},    {9, 1, 10, 0.3f, false},   {10, 1.5f, 0, 0.6f, false},
                                {12, 0.5f, 12, 0.9f, false}, {13, 1, 10, 0.2f, false}, {14, 1, 7, 0.3f, true},
                                {15, 1, 5, 0.2f, false}};
  const std::vector<B> lineB = {{0, 1.5f, 0, 0.8f, false}, {3, 0.5f, 12, 0.9f, false}, {4, 0.5f, 0, 0.2f, false},
                                {6, 1, 3, 0.3f, true},    {7, 1, 4, 0.3f, false},    {8, 1, 7, 0.5f, false},
                                {10, 0.5f, 12, 0.9f, false}, {11, 0.5f, 0, 0, false}, {12, 1, 10, 0.3f, false},
                                {14, 0.5f, 12, 0.9f, false}, {15, 0.6f, 11, 0.3f, false}};
  const std::vector<B> walk = {{0, 3, 0, 0.5f, false}, {4, 2, 7, 0.3f, false}, {6, 2, 12, 0.5f, false},
                               {8, 2, 11, 0.3f, false}, {10, 2, 7, 0.3f, false}, {12, 2, 4, 0.4f, false},
                               {14, 2, 2, 0.3f, true}};
  std::vector<LineNote> bassNotes;
  for (int bar = 0; bar < s.bars; ++bar) {
    // The bridge plays walk in all four bars; elsewhere even bars take lineA and odd ones lineB,
    // so each two-bar chord hears both.
    const auto& line = section(bar) == 3 ? walk : (bar % 2 == 0 ? lineA : lineB);
    for (const B& b : line)
      bassNotes.push_back({s.At(bar, b.step), s.Steps(b.len * 0.9f), rootOf(bar) + b.off, b.accent, b.slide});
  }
  Line(s.bass, bassNotes, 0.34f, bassP);

  // Clav: short chord chops through an envelope filter.
  SynthParams clav;
  clav.voices = 1;
  clav.saw = 0.3f;
  clav.pulse = 0.8f;
  clav.pulseWidth = 0.22f;
  clav.cutoff = 500.0f;
  clav.envAmount = 3800.0f;
  clav.fAttack = 0.003f;
  clav.fDecay = 0.07f;
  clav.q = 4.0f;
  clav.attack = 0.001f;
  clav.decay = 0.09f;
  clav.sustain = 0.2f;
  clav.release = 0.03f;
  clav.highPass = 250.0f;
  const auto clavA = Pattern(".x.xx..x.x.xx..o");
  for (int bar = 4; bar < s.bars; ++bar) {
    if (section(bar) == 3) continue;
    auto v = voicing(bar);
    // Three of the four voicing notes are used, which drops the ninth. In bar 4 that gives 28 + 24
    // + 3 = 55, then 59 and 62. The last argument differs for each clav note, because st * 3 + i
    // stays below 50.
    for (auto [st, g] : clavA)
      for (size_t i = 0; i < 3; ++i)
        SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(0.5f), rootOf(bar) + 24.0f + static_cast<float>(v[i]),
                  0.045f * g, (i == 0 ? -0.3f : 0.3f), clav, static_cast<uint64_t>(bar * 50 + st * 3 + static_cast<int>(i)));
  }

  // Horns: bright detuned saws with a swell, on the offbeats.
  SynthParams horn;
  horn.voices = 4;
  horn.detune = 0.18f;
  horn.cutoff = 800.0f;
  horn.envAmount = 2600.0f;
  horn.fAttack = 0.03f;
  horn.fDecay = 0.15f;
  horn.fSustain = 0.3f;
  horn.q = 1.0f;
  horn.attack = 0.015f;
  horn.decay = 0.2f;
  horn.sustain = 0.6f;
  horn.release = 0.08f;
  horn.width = 0.5f;
  horn.highPass = 200.0f;
  for (int bar = 12; bar < s.bars; ++bar) {
    int sec = section(bar);
    if (sec != 2 && sec != 4) continue;
    auto v = voicing(bar);
    // Step and length of each stab. The last one runs from 14 to 16.5, half a step into the next
    // bar; in bar 31 it passes the end of the loop.
    const float hits[3][2] = {{6, 1.2f}, {10, 0.7f}, {14, 2.5f}};
    for (int h = 0; h < 3; ++h) {
      if (bar % 2 == 1 && h == 1) continue;
      for (size_t i = 0; i < v.size(); ++i)
        SynthNote(s.keys, s.At(bar, hits[h][0]), s.Steps(hits[h][1]), rootOf(bar) + 36.0f + static_cast<float>(v[i]),
                  0.04f, 0.0f, horn, static_cast<uint64_t>(7000 + bar * 20 + h * 5 + static_cast<int>(i)));
    }
  }

  // Bridge pad: an organ-like chord with a slow vibrato.
  SynthParams organ;
  organ.voices = 2;
  organ.detune = 0.06f;
  organ.saw = 0.3f;
  organ.pulse = 0.5f;
  organ.sine = 0.5f;
  organ.cutoff = 2200.0f;
  organ.attack = 0.05f;
  organ.decay = 1.0f;
  organ.sustain = 0.9f;
  organ.release = 0.3f;
  organ.vibratoDepth = 0.08f;
  organ.vibratoRate = 6.0f;
  organ.highPass = 150.0f;
  // Each chord covers two bars, hence the stride of 2, and is held for 31 of their 32 steps.
  for (int bar = 20; bar < 24; bar += 2) {
    auto v = voicing(bar);
    for (size_t i = 0; i < v.size(); ++i)
      SynthNote(s.keys, s.At(bar, 0), s.Steps(31.0f), rootOf(bar) + 24.0f + static_cast<float>(v[i]), 0.05f,
                (static_cast<float>(i) - 1.5f) * 0.3f, organ, static_cast<uint64_t>(8000 + bar + static_cast<int>(i)));
  }

  // The talking lead: a call in the B section, a longer solo at the end.
  LineParams leadP;
  leadP.saw = 0.4f;
  leadP.square = 0.8f;
  leadP.pulseWidth = 0.4f;
  leadP.cutoff = 700.0f;
  leadP.envAmount = 3000.0f;
  leadP.envDecay = 0.18f;
  leadP.q = 5.0f;
  leadP.attack = 0.005f;
  leadP.decay = 0.3f;
  leadP.sustain = 0.7f;
  leadP.release = 0.06f;
  leadP.glide = 0.05f;
  leadP.vibratoDepth = 0.3f;
  leadP.vibratoRate = 6.0f;
  leadP.vibratoDelay = 0.15f;
  leadP.pan = -0.1f;
  // Here bar counts from the start of the phrase and note is an absolute MIDI number, so phrases
  // don't follow the chords as the bass does.
  struct N {
    int bar;
    float step, len, note;
    bool slide;
  };
  // E dorian: E F# G A B C# D.
  const std::vector<N> call = {
      {0, 2, 1, 71, false}, {0, 3, 1, 74, true}, {0, 4, 3, 76, false}, {0, 8, 1, 74, false},
      {0, 9, 1, 71, false}, {0, 10, 2, 69, true}, {0, 12, 3, 67, false},
      {1, 6, 1, 64, false}, {1, 7, 1, 67, false}, {1, 8, 2, 69, true}, {1, 10, 4, 71, false},
  };
  const std::vector<N> solo = {
      {0, 0, 2, 76, false}, {0, 2, 1, 79, false}, {0, 3, 1, 81, true}, {0, 4, 4, 83, false},
      {0, 10, 1, 81, false}, {0, 11, 1, 79, false}, {0, 12, 2, 76, true}, {0, 14, 2, 74, false},
      {1, 0, 3, 76, false}, {1, 4, 1, 73, false}, {1, 5, 1, 74, false}, {1, 6, 2, 76, false},
      {1, 8, 6, 69, false}, {2, 0, 1, 71, false}, {2, 1, 1, 74, false}, {2, 2, 2, 76, false},
      {2, 4, 1, 79, false}, {2, 5, 1, 76, false}, {2, 6, 2, 74, true}, {2, 8, 4, 76, false},
      {2, 12, 2, 81, false}, {2, 14, 2, 83, true}, {3, 0, 4, 84, false}, {3, 4, 2, 83, false},
      {3, 6, 2, 81, false}, {3, 8, 6, 76, false},
  };
  std::vector<LineNote> leadNotes;
  auto add = [&](int startBar, const std::vector<N>& ph) {
    // Cutting 0.1 step leaves a one-step note 0.9 long; lengths in the tables must stay above 0.1.
    for (const N& n : ph)
      leadNotes.push_back({s.At(startBar + n.bar, n.step), s.Steps(n.len - 0.1f), n.note, 0.0f, n.slide});
  };
  // The two-bar call comes four times, over Em7 at 12 and 16 and over A7 at 14 and 18.
  for (int b = 12; b < 20; b += 2) add(b, call);
  add(24, solo);
  add(28, solo);
  Line(s.lead, leadNotes, 0.15f, leadP);

  SongMix mix;
  // Normalize sets the overall loudness afterwards, so what counts here is the difference between
  // buses; drums stay at 0 dB. 11 dB is a factor of about 3.5, which lifts keys whose single notes
  // are written at around 0.045.
  mix.bass = 5.0f;
  mix.keys = 11.0f;
  mix.lead = 11.5f;
  mix.reverbKeys = 0.2f;
  mix.reverbLead = 0.22f;
  mix.reverbDrums = 0.07f;
  mix.delaySteps = 6.0f;
  mix.delayLead = 0.22f;
  mix.delayKeys = 0.05f;
  mix.duckBass = 0.2f;
  mix.duckKeys = 0.15f;
  // Depth 0 leaves the gain at 1, so the lead isn't ducked at all.
  mix.duckLead = 0.0f;
  // Shortens the tail: comb feedback falls from the default 0.924 to 0.868.
  mix.reverb.room = 0.6f;
  return Finish(s, mix);
}

}  // namespace zf::soundgen
