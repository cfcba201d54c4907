// The game's music: the menu theme and the tracks played during a game.
#pragma once

#include "song.h"

namespace zf::soundgen {

Stereo MenuTheme();
Stereo OverflowTrack();
Stereo GrateFunkTrack();
Stereo PumpStationTrack();
Stereo RatRaceTrack();

}  // namespace zf::soundgen
