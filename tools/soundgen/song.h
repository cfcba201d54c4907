// A song is a loop of whole bars with a few buses (drums, bass, keys, lead,
// effects) that the arrangement writes into; Finish() adds the ducking, the
// echo and the room and sums everything into the master.
#pragma once

#include <string>
#include <vector>

#include "instruments.h"

namespace zf::soundgen {

struct Song {
  Song(float bpm, int bars, float swing = 0.0f);

  float bpm;
  int bars;
  float swing;      // how late the odd sixteenths fall, in sixteenths
  double stepSec;   // one sixteenth
  size_t length;    // samples in the loop
  Loop drums, bass, keys, lead, fx;
  std::vector<size_t> kicks;  // where the kick lands: the other buses duck there

  // Sample position of a sixteenth step (fractions allowed) in a bar.
  size_t At(int bar, float step) const;
  size_t Steps(float steps) const;
  // Writes a kick on the drum bus and remembers it for the ducking.
  void KickAt(int bar, float step, float gain, const KickParams& p = {});
};

// Steps of a one-bar drum pattern: 'x' loud, 'o' soft, '.' rest.
std::vector<std::pair<int, float>> Pattern(const std::string& sixteen);

struct SongMix {
  float drums = 0.0f, bass = 0.0f, keys = 0.0f, lead = 0.0f, fx = 0.0f;  // bus levels, dB
  float reverbDrums = 0.06f, reverbKeys = 0.3f, reverbLead = 0.25f, reverbFx = 0.35f;
  float delayKeys = 0.12f, delayLead = 0.3f, delayFx = 0.2f;
  float delaySteps = 3.0f, delayFeedback = 0.42f, delayTone = 3500.0f;
  float duckBass = 0.55f, duckKeys = 0.4f, duckLead = 0.15f, duckRelease = 0.11f;
  ReverbParams reverb;
};

Stereo Finish(Song& song, const SongMix& mix);

struct MusicJob {
  const char* file;
  Stereo (*make)();
  double lufs;  // integrated loudness of the loop
};

std::vector<MusicJob> MusicJobs();

}  // namespace zf::soundgen
