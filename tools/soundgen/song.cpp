/*
 * Places notes on a grid of bars and steps and mixes the five buses into one loop. At turns a
 * position into a sample index inside the loop, KickAt also records that index, and Finish uses
 * the recorded kicks for ducking, then runs the echo, the reverb and the sum. Write all notes
 * before Finish and call it once per Song: it scales and ducks the buses in place, so a second
 * call would apply the levels again.
 */
#include "song.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zf::soundgen {

// Members are set in the order song.h declares them, and each stage needs the one before: stepSec,
// then length, then the buses. At 112 bpm a sixteenth is 0.1339 s, so 32 bars last about 68.57 s.
Song::Song(float bpm_, int bars_, float swing_)
    : bpm(bpm_),
      bars(bars_),
      swing(swing_),
      stepSec(60.0 / bpm_ / 4.0),
      length(Samples(stepSec * 16.0 * bars_)),
      drums(length),
      bass(length),
      keys(length),
      lead(length),
      fx(length) {}

size_t Song::At(int bar, float step) const {
  double s = bar * 16.0 + step;
  // Swing: odd sixteenths come late, the pull fading towards the even ones.
  double frac = s - std::floor(s);
  long whole = static_cast<long>(std::floor(s));
  // Just positions exactly on an odd sixteenth move: with swing 0.16, step 3 becomes 3.16 while
  // 3.5 stays. Comparing with != 0 also catches negative odd steps, where % gives -1.
  if (whole % 2 != 0 && frac < 1e-6) s += swing;
  double sec = s * stepSec;
  // Pick-up notes before bar 0 land at the end of the loop. One loop length is added, so they
  // can't start earlier than that.
  if (sec < 0) sec += stepSec * 16.0 * bars;
  return Samples(sec) % length;
}

size_t Song::Steps(float steps) const { return Samples(steps * stepSec); }

void Song::KickAt(int bar, float step, float gain, const KickParams& p) {
  size_t at = At(bar, step);
  Kick(drums, at, gain, p);
  kicks.push_back(at);
}

std::vector<std::pair<int, float>> Pattern(const std::string& sixteen) {
  std::vector<std::pair<int, float>> v;
  for (size_t i = 0; i < sixteen.size(); ++i) {
    if (sixteen[i] == 'x') v.emplace_back(static_cast<int>(i), 1.0f);
    if (sixteen[i] == 'o') v.emplace_back(static_cast<int>(i), 0.45f);
  }
  return v;
}

namespace {

double RmsDb(const Stereo& b) {
  double sum = 0;
  for (size_t i = 0; i < b.size(); ++i) sum += b.l[i] * b.l[i] + b.r[i] * b.r[i];
  // The tiny addend keeps log10 finite; a silent bus reads -200 dB.
  return 10.0 * std::log10(sum / (2.0 * static_cast<double>(b.size())) + 1e-20);
}

}  // namespace

Stereo Finish(Song& song, const SongMix& m) {
  const size_t n = song.length;
  if (std::getenv("ZF_SOUNDGEN_LEVELS"))
    std::fprintf(stderr, "%5.0f bpm  drums %6.1f  bass %6.1f  keys %6.1f  lead %6.1f  fx %6.1f dB\n",
                 static_cast<double>(song.bpm), RmsDb(song.drums) + m.drums, RmsDb(song.bass) + m.bass,
                 RmsDb(song.keys) + m.keys, RmsDb(song.lead) + m.lead, RmsDb(song.fx) + m.fx);
  // Bus levels first, so the sends follow them.
  const std::pair<Loop*, float> levels[] = {{&song.drums, m.drums}, {&song.bass, m.bass},
                                            {&song.keys, m.keys},   {&song.lead, m.lead},
                                            {&song.fx, m.fx}};
  const char* solo = std::getenv("ZF_SOUNDGEN_SOLO");  // mixing aid: hear one bus alone
  const char* names[] = {"drums", "bass", "keys", "lead", "fx"};
  for (size_t b = 0; b < 5; ++b) {
    auto [bus, gain] = levels[b];
    float g = DbGain(gain);
    // Muting before the sends leaves echo and room with the solo bus alone. A name that matches no
    // bus silences all five.
    if (solo && std::string(solo) != names[b]) g = 0.0f;
    for (size_t i = 0; i < n; ++i) {
      bus->l[i] *= g;
      bus->r[i] *= g;
    }
  }
  Duck(song.bass, song.kicks, m.duckBass, m.duckRelease);
  Duck(song.keys, song.kicks, m.duckKeys, m.duckRelease * 1.6f);
  Duck(song.lead, song.kicks, m.duckLead, m.duckRelease);

  // The bass goes into neither send, so it stays dry.
  Stereo send(n), echoIn(n);
  for (size_t i = 0; i < n; ++i) {
    send.l[i] = song.drums.l[i] * m.reverbDrums + song.keys.l[i] * m.reverbKeys +
                song.lead.l[i] * m.reverbLead + song.fx.l[i] * m.reverbFx;
    send.r[i] = song.drums.r[i] * m.reverbDrums + song.keys.r[i] * m.reverbKeys +
                song.lead.r[i] * m.reverbLead + song.fx.r[i] * m.reverbFx;
    echoIn.l[i] = song.keys.l[i] * m.delayKeys + song.lead.l[i] * m.delayLead + song.fx.l[i] * m.delayFx;
    echoIn.r[i] = song.keys.r[i] * m.delayKeys + song.lead.r[i] * m.delayLead + song.fx.r[i] * m.delayFx;
  }
  // Echo and room run around the loop, so the tails of the last bar are heard
  // over the first one.
  const size_t preroll = std::min(n, Samples(8.0));
  const size_t delay = song.Steps(m.delaySteps);
  // The echo is finished first because a share of it feeds the room.
  ProcessCircular(echoIn, preroll, [&](Stereo& s) { s = PingPong(s, delay, m.delayFeedback, m.delayTone); });
  for (size_t i = 0; i < n; ++i) {
    send.l[i] += echoIn.l[i] * 0.35f;
    send.r[i] += echoIn.r[i] * 0.35f;
  }
  ProcessCircular(send, preroll, [&](Stereo& s) { s = Reverb(s, m.reverb); });
  if (std::getenv("ZF_SOUNDGEN_LEVELS"))
    std::fprintf(stderr, "%5.0f bpm  echo %6.1f  room %6.1f dB\n", static_cast<double>(song.bpm), RmsDb(echoIn),
                 RmsDb(send));

  Loop master(n);
  for (auto [bus, gain] : levels) master.Mix(*bus, 1.0f);
  master.Mix(echoIn, 1.0f);
  master.Mix(send, 1.0f);
  ProcessCircular(master, Samples(0.5), [](Stereo& s) { HighPass(s, 28.0f); });
  return master;
}

}  // namespace zf::soundgen
