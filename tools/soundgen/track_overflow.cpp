// "Overflow": driving electro at 126 BPM in A minor. Four on the floor, a
// pumping off-beat bass, chord stabs, a singing lead in the second half and a
// filtered breakdown with an arpeggio before the drop.
#include "tracks.h"

namespace zf::soundgen {

namespace {

// The tones are semitone offsets, and the stab and pad code adds a further 12 to them. The first
// tone of the first chord therefore sounds at 33 + 12 + 12 = 57, two octaves above its bass root.
// The arpeggio indexes tones 0 to 3 directly, so a chord needs at least four entries.
struct Chord4 {
  float root;            // bass root (MIDI)
  std::vector<int> tones;  // stab voicing, from the root an octave up
};

}  // namespace

// The song is built bus by bus: the sections and chords are fixed first, the parts are then
// rendered into s by bar and step, and Finish mixes the result. The bass filter pass depends on
// this order because it rewrites samples that Line has already produced.
Stereo OverflowTrack() {
  Song s(126.0f, 36);
  Rng rng(2002);

  // Am | F | C | G
  const Chord4 prog[4] = {{33, {12, 15, 19, 24}}, {29, {12, 16, 19, 24}},
                          {36, {12, 16, 19, 23}}, {31, {12, 16, 19, 26}}};
  // The progression advances one chord per bar and wraps after four, so bar 23 gives 23 % 4 = 3,
  // the chord on root 31. It returns a reference into prog, which must outlive its users, and bar
  // must not be negative.
  auto chordOf = [&](int bar) -> const Chord4& { return prog[bar % 4]; };

  // Each limit is exclusive, so bar 12 is already section 2. Other parts repeat these limits as
  // plain bar numbers, such as the roll in bar 23, the arpeggio loop over 20 to 31 and the phrase
  // starts, so moving a boundary here means moving those too.
  auto section = [](int bar) {
    if (bar < 4) return 0;   // intro
    if (bar < 12) return 1;  // groove
    if (bar < 20) return 2;  // lead
    if (bar < 24) return 3;  // breakdown
    if (bar < 32) return 4;  // drop
    return 5;                // outro, back to the top
  };

  // Drums.
  KickParams kick;
  kick.startHz = 180.0f;
  kick.endHz = 48.0f;
  kick.decay = 0.22f;
  SnareParams snare;
  snare.toneHz = 200.0f;
  snare.noiseDecay = 0.12f;
  const auto hats16 = Pattern("oxoxoxoxoxoxoxox");
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    // Bars 20 to 22 match neither branch, which leaves them without kick or roll.
    if (sec != 3) {
      for (int beat = 0; beat < 4; ++beat) s.KickAt(bar, beat * 4.0f, 0.95f, kick);
    } else if (bar == 23) {
      // The breakdown's last bar builds with a snare roll.
      for (int st = 0; st < 16; ++st) {
        // The roll climbs evenly from 0.2 at step 0 to 0.7 at step 15; step 8 gets 0.2 + 0.5 * 8 /
        // 15, about 0.47.
        float g = 0.2f + 0.5f * static_cast<float>(st) / 15.0f;
        Snare(s.drums, s.At(bar, static_cast<float>(st)), g, rng, snare);
        // From step 8 a softer hit lands halfway between steps, doubling the rate of the roll for
        // its second half.
        if (st >= 8) Snare(s.drums, s.At(bar, st + 0.5f), g * 0.8f, rng, snare);
      }
    }
    // The backbeat layers a clap and a quieter snare on steps 4 and 12. The intro has neither
    // until bar 2, where a lone clap on step 12 hints at it.
    if (sec >= 1 && sec != 3) {
      Clap(s.drums, s.At(bar, 4), 0.55f, rng, -0.05f);
      Clap(s.drums, s.At(bar, 12), 0.55f, rng, 0.05f);
      Snare(s.drums, s.At(bar, 4), 0.3f, rng, snare);
      Snare(s.drums, s.At(bar, 12), 0.3f, rng, snare);
    } else if (sec == 0 && bar >= 2) {
      Clap(s.drums, s.At(bar, 12), 0.4f, rng, 0.05f);
    }
    // The hats fall silent for bars 20 and 21 and come back at bar 22, together with the riser
    // that leads to the drop.
    if (sec != 3 || bar >= 22) {
      for (auto [st, v] : hats16) {
        float g = (sec == 0 ? 0.1f : 0.15f) * v;
        Hat(s.drums, s.At(bar, static_cast<float>(st)), g, rng, 0.0f, 0.25f);
      }
      if (sec >= 1 && sec != 3)
        for (int beat = 0; beat < 4; ++beat) Hat(s.drums, s.At(bar, beat * 4.0f + 2.0f), 0.12f, rng, 0.5f, -0.2f);
    }
    if (sec == 2 || sec == 4)
      for (int beat = 0; beat < 4; ++beat) Shaker(s.drums, s.At(bar, beat * 4.0f + 2.0f), 0.07f, rng, 0.5f);
    if (bar == 4 || bar == 12 || bar == 24) Crash(s.drums, s.At(bar, 0), 0.35f, rng);
    // With section 3 excluded, the fill falls in bars 7, 15 and 31; bar 23 would also match the
    // modulo but has the snare roll instead.
    if (bar % 8 == 7 && sec != 3) {
      Tom(s.drums, s.At(bar, 13), 0.35f, 140.0f, -0.4f);
      Tom(s.drums, s.At(bar, 14), 0.35f, 110.0f, 0.0f);
      Tom(s.drums, s.At(bar, 15), 0.35f, 85.0f, 0.4f);
    }
  }

  // Bass: off-beat eighths with an octave jump, filtered open over the intro.
  LineParams bassP;
  bassP.saw = 0.8f;
  bassP.square = 0.4f;
  bassP.pulseWidth = 0.4f;
  bassP.sub = 0.7f;
  bassP.cutoff = 260.0f;
  bassP.envAmount = 1800.0f;
  bassP.envDecay = 0.08f;
  bassP.q = 2.5f;
  bassP.decay = 0.15f;
  bassP.sustain = 0.5f;
  bassP.release = 0.03f;
  bassP.drive = 1.6f;
  std::vector<LineNote> bassNotes;
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    float root = chordOf(bar).root;
    // This branch ends in continue, so the off-beat pattern below never plays over the held notes.
    // Bar 23 gets no bass note, which clears the low end under the roll.
    if (sec == 3) {
      // Breakdown: one long low note per bar.
      if (bar < 23) bassNotes.push_back({s.At(bar, 0), s.Steps(15.0f), root - 12.0f + 12.0f, 0.0f, false});
      continue;
    }
    // steps and offs are read with the same index, so they must keep the same length and order.
    // Entries 3 and 5 are the octave jumps on steps 11 and 15.
    const int steps[6] = {2, 6, 10, 11, 14, 15};
    const float offs[6] = {0, 0, 0, 12, 0, 12};
    for (int i = 0; i < 6; ++i) {
      // The intro leaves out both octave jumps and plays four plain roots per bar.
      if ((i == 3 || i == 5) && sec == 0) continue;
      float accent = steps[i] == 14 ? 0.6f : 0.0f;
      // The notes on steps 10 and 14 are followed by an octave jump one step later, so they last
      // 0.9 of a step to end before it. The others have more room and last 1.6 steps.
      bassNotes.push_back({s.At(bar, static_cast<float>(steps[i])), s.Steps(i == 2 || i == 4 ? 0.9f : 1.6f),
                           root + offs[i], accent, false});
    }
  }
  Line(s.bass, bassNotes, 0.32f, bassP);
  // The intro opens the bass filter bar by bar.
  {
    // This must run after Line, since it filters the rendered bass in place. Samples from bar 4
    // onward are left as they are.
    const size_t introEnd = s.At(4, 0);
    Stereo& b = s.bass;
    // The left and right channels need separate filters because each one carries its own state
    // from sample to sample.
    Svf fl, fr;
    for (size_t i = 0; i < introEnd; ++i) {
      float x = static_cast<float>(i) / static_cast<float>(introEnd);
      // The cutoff rises exponentially, so equal times cover equal musical intervals: 200 Hz at
      // the start, about 1549 Hz halfway (200 times the square root of 60), and close to 12000 Hz
      // by bar 4.
      float cut = 200.0f * std::pow(60.0f, x);
      b.l[i] = fl.Low(b.l[i], cut, 1.0f);
      b.r[i] = fr.Low(b.r[i], cut, 1.0f);
    }
  }

  // Chord stabs.
  SynthParams stab;
  stab.voices = 4;
  stab.detune = 0.22f;
  stab.cutoff = 900.0f;
  stab.envAmount = 3200.0f;
  stab.fDecay = 0.09f;
  stab.q = 1.4f;
  stab.attack = 0.002f;
  stab.decay = 0.16f;
  stab.sustain = 0.25f;
  stab.release = 0.08f;
  stab.width = 0.7f;
  stab.highPass = 220.0f;
  const auto stabSteps = Pattern("x..x..x...x.x...");
  for (int bar = 0; bar < s.bars; ++bar) {
    int sec = section(bar);
    if (sec != 1 && sec != 2 && sec != 4) continue;
    const Chord4& c = chordOf(bar);
    for (auto [st, v] : stabSteps) {
      if (sec == 2 && st == 0) continue;  // leave room for the lead's downbeats
      // The seed mixes bar, step and tone index, so the notes of one chord are given different
      // seeds while a repeated render gets the same ones.
      for (size_t i = 0; i < c.tones.size(); ++i)
        SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(1.2f), c.root + 12.0f + static_cast<float>(c.tones[i]),
                  0.06f, 0.0f, stab, static_cast<uint64_t>(bar * 100 + st * 7 + static_cast<int>(i)));
    }
  }

  // Pad and arpeggio in the breakdown and the drop.
  SynthParams pad;
  pad.voices = 6;
  pad.detune = 0.35f;
  pad.cutoff = 1200.0f;
  pad.envAmount = 1500.0f;
  pad.fAttack = 1.0f;
  pad.fDecay = 1.0f;
  pad.fSustain = 0.5f;
  pad.attack = 0.6f;
  pad.decay = 1.0f;
  pad.sustain = 0.8f;
  pad.release = 0.8f;
  pad.width = 0.9f;
  pad.highPass = 180.0f;
  SynthParams pluck;
  pluck.voices = 2;
  pluck.detune = 0.08f;
  pluck.saw = 0.6f;
  pluck.pulse = 0.5f;
  pluck.pulseWidth = 0.25f;
  pluck.cutoff = 700.0f;
  pluck.envAmount = 4000.0f;
  pluck.fDecay = 0.07f;
  pluck.q = 2.0f;
  pluck.attack = 0.002f;
  pluck.decay = 0.12f;
  pluck.sustain = 0.0f;
  pluck.release = 0.05f;
  for (int bar = 20; bar < 32; ++bar) {
    const Chord4& c = chordOf(bar);
    // The held chord stops with the breakdown, while the arpeggio below carries on through the
    // drop to bar 31.
    if (bar < 24)
      for (size_t i = 0; i < c.tones.size(); ++i)
        SynthNote(s.keys, s.At(bar, 0), s.Steps(15.5f), c.root + 12.0f + static_cast<float>(c.tones[i]), 0.06f, 0.0f,
                  pad, static_cast<uint64_t>(9000 + bar * 10 + static_cast<int>(i)));
    // The indices climb the chord, fall back and skip, and the eight entries run twice per bar.
    // They must stay below the number of tones in a chord.
    const int order[8] = {0, 1, 2, 3, 2, 1, 3, 1};
    for (int st = 0; st < 16; ++st) {
      // In bar 20 the chord root is 33 and its first tone is 12, so step 0 plays 33 + 24 + 12 =
      // 69.
      float note = c.root + 24.0f + static_cast<float>(c.tones[static_cast<size_t>(order[st % 8])]);
      // The arpeggio fades in by bar: 0.03 in bar 20, about 0.043 in bar 21, 0.07 in bar 23. It
      // then settles at 0.05, leaving room for the full drop.
      float g = bar < 24 ? 0.03f + 0.04f * static_cast<float>(bar - 20) / 3.0f : 0.05f;
      float pan = (st % 2 == 0) ? -0.35f : 0.35f;
      SynthNote(s.keys, s.At(bar, static_cast<float>(st)), s.Steps(0.6f), note, g, pan, pluck,
                static_cast<uint64_t>(bar * 31 + st));
    }
  }
  Riser(s.fx, s.At(22, 0), s.At(24, 0) - s.At(22, 0), 0.12f, 300.0f, 7000.0f, rng);
  // The end point is step 15.9 of the last bar rather than the start of bar 36, so the requested
  // length stops just short of the loop end.
  Riser(s.fx, s.At(34, 0), s.At(35, 15.9f) - s.At(34, 0), 0.06f, 400.0f, 5000.0f, rng);

  // Lead in the second half.
  struct N {
    // Bars count from the start of the phrase, and step and len are in sixteenths, so one phrase
    // can be placed at different points in the song.
    int bar;
    float step, len, note;
    bool slide;
  };
  const std::vector<N> phrase = {
      {0, 0, 3, 76, false},  {0, 3, 1, 74, false},  {0, 4, 2, 72, false},  {0, 6, 2, 69, false},
      {0, 8, 2, 72, false},  {0, 10, 2, 74, true},  {0, 12, 4, 76, false}, {1, 0, 3, 77, false},
      {1, 3, 1, 76, false},  {1, 4, 4, 72, false},  {1, 8, 4, 69, false},  {1, 12, 2, 67, true},
      {1, 14, 2, 69, false}, {2, 0, 3, 79, false},  {2, 3, 1, 76, false},  {2, 4, 2, 79, false},
      {2, 6, 2, 76, false},  {2, 8, 2, 72, false},  {2, 10, 2, 74, true},  {2, 12, 4, 76, false},
      {3, 0, 6, 74, false},  {3, 6, 2, 71, false},  {3, 8, 4, 67, false},  {3, 12, 2, 71, true},
      {3, 14, 2, 74, false},
  };
  const std::vector<N> answer = {
      {0, 0, 4, 74, false}, {0, 4, 4, 76, false}, {0, 8, 4, 79, true}, {0, 12, 4, 81, false},
  };
  LineParams leadP;
  leadP.saw = 0.7f;
  leadP.square = 0.5f;
  leadP.pulseWidth = 0.35f;
  leadP.detune = 0.1f;
  leadP.cutoff = 1600.0f;
  leadP.envAmount = 2500.0f;
  leadP.envDecay = 0.25f;
  leadP.q = 1.2f;
  leadP.attack = 0.008f;
  leadP.decay = 0.4f;
  leadP.sustain = 0.75f;
  leadP.release = 0.09f;
  leadP.glide = 0.04f;
  leadP.vibratoDepth = 0.25f;
  leadP.vibratoRate = 5.5f;
  leadP.vibratoDelay = 0.2f;
  leadP.pan = 0.1f;
  std::vector<LineNote> leadNotes;
  // It turns phrase positions into song positions and appends to leadNotes; nothing sounds until
  // Line runs. Taking 0.15 off the length leaves a small gap before the next note: a len of 3
  // becomes 2.85 steps.
  auto addPhrase = [&](int startBar, const std::vector<N>& ph, float transpose) {
    for (const N& n : ph)
      leadNotes.push_back({s.At(startBar + n.bar, n.step), s.Steps(n.len - 0.15f), n.note + transpose, 0.0f, n.slide});
  };
  addPhrase(12, phrase, 0);
  // The repeat stops after three bars because the answer fills bar 19; keeping the phrase's fourth
  // bar would stack two melodies there.
  for (const N& n : phrase)
    if (n.bar < 3) leadNotes.push_back({s.At(16 + n.bar, n.step), s.Steps(n.len - 0.15f), n.note, 0.0f, n.slide});
  addPhrase(19, answer, 0);
  addPhrase(24, phrase, 0);
  // The second pass in the drop is an octave higher, so its opening 76 becomes 88.
  addPhrase(28, phrase, 12);
  Line(s.lead, leadNotes, 0.16f, leadP);

  SongMix mix;
  mix.bass = 7.0f;
  mix.keys = 13.0f;
  mix.lead = 12.5f;
  mix.fx = 0.0f;
  mix.reverbKeys = 0.25f;
  mix.reverbLead = 0.25f;
  mix.delaySteps = 3.0f;
  mix.delayLead = 0.3f;
  mix.delayKeys = 0.15f;
  mix.reverb.room = 0.75f;
  return Finish(s, mix);
}

}  // namespace zf::soundgen
