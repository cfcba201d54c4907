#include "tracks.h"

namespace zf::soundgen {

std::vector<MusicJob> MusicJobs() {
  // One loudness for every track; the effects sit a little above it.
  constexpr double kMusic = -16.0;
  return {
      {"music0.ogg", MenuTheme, kMusic},
      {"music1.ogg", OverflowTrack, kMusic},
      {"music2.ogg", GrateFunkTrack, kMusic},
      {"music3.ogg", PumpStationTrack, kMusic},
      {"music4.ogg", RatRaceTrack, kMusic},
  };
}

}  // namespace zf::soundgen
