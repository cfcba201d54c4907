// Loudness meter after the broadcast recipe: K-weighting (a high shelf and a
// low cut), 400 ms blocks every 100 ms, an absolute gate at -70 LUFS and a
// relative gate 10 LU below. The generator mixes with it and the data tests
// check the decoded files with it, so both speak of the same number.
//
// A mono file is measured as the mixer plays it: the same signal on both
// speakers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zf::soundgen {

struct LoudnessResult {
  double integrated = -200.0;     // LUFS, gated over the whole signal
  double momentaryMax = -200.0;   // LUFS, the loudest 400 ms block
  double peak = 0.0;              // largest absolute sample
};

namespace loudness_detail {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double Step(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

inline Biquad Shelf(double rate) {
  const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(M_PI * f0 / rate);
  double vh = std::pow(10.0, g / 20.0);
  double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline Biquad LowCut(double rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  double k = std::tan(M_PI * f0 / rate);
  double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline double Lufs(double power) { return power <= 0 ? -200.0 : -0.691 + 10.0 * std::log10(power); }

}  // namespace loudness_detail

// channels: one or two sample arrays of n samples each, at the given rate.
inline LoudnessResult MeasureLoudness(const std::vector<const float*>& channels, size_t n,
                                      double rate) {
  using namespace loudness_detail;
  LoudnessResult res;
  const size_t hop = static_cast<size_t>(rate * 0.1);
  // A signal shorter than one block is measured as one block padded with silence.
  const size_t blocks = n <= 4 * hop ? 1 : (n - 4 * hop) / hop + 1;
  std::vector<double> hopPower((blocks + 3), 0.0);
  const double weight = channels.size() == 1 ? 2.0 : 1.0;
  for (const float* ch : channels) {
    Biquad shelf = Shelf(rate), cut = LowCut(rate);
    for (size_t i = 0; i < n; ++i) {
      res.peak = std::max(res.peak, static_cast<double>(std::fabs(ch[i])));
      double y = cut.Step(shelf.Step(ch[i]));
      size_t h = i / hop;
      if (h < hopPower.size()) hopPower[h] += weight * y * y;
    }
  }
  std::vector<double> blockPower(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    double sum = hopPower[b] + hopPower[b + 1] + hopPower[b + 2] + hopPower[b + 3];
    blockPower[b] = sum / static_cast<double>(4 * hop);
    res.momentaryMax = std::max(res.momentaryMax, Lufs(blockPower[b]));
  }
  auto gatedMean = [&](double threshold) {
    double sum = 0;
    size_t count = 0;
    for (double p : blockPower)
      if (Lufs(p) > threshold) {
        sum += p;
        ++count;
      }
    return count ? sum / static_cast<double>(count) : 0.0;
  };
  double ungated = gatedMean(-70.0);
  res.integrated = Lufs(gatedMean(Lufs(ungated) - 10.0));
  return res;
}

}  // namespace zf::soundgen
