// A whole Ogg Vorbis file decoded to float samples, for looking at what the
// game will hear.
#pragma once

#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

#include "loudness.h"

namespace zf::testaudio {

struct Decoded {
  bool ok = false;
  int rate = 0;
  std::vector<std::vector<float>> channels;

  // Decode appends equally to every channel, so the first one's length stands for all. 88200
  // frames at 44100 Hz make 2.0 seconds.
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
  double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
  soundgen::LoudnessResult Loudness() const {
    std::vector<const float*> ptrs;
    for (const auto& c : channels) ptrs.push_back(c.data());
    return soundgen::MeasureLoudness(ptrs, frames(), rate);
  }
};

inline Decoded Decode(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.rate = static_cast<int>(vi->rate);
  d.channels.resize(static_cast<size_t>(vi->channels));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // Here n counts samples per channel, not bytes. The buffers belong to vorbisfile and last only
    // until the next read, hence the copy below.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    // Even a gap in the data, which vorbisfile could read past, fails the file: ok stays false,
    // though rate and the samples so far remain.
    if (n < 0) {
      ov_clear(&vf);
      return d;
    }
    for (size_t c = 0; c < d.channels.size(); ++c)
      d.channels[c].insert(d.channels[c].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&vf);
  d.ok = true;
  return d;
}

}  // namespace zf::testaudio
