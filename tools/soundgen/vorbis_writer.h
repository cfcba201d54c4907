// Writes Ogg Vorbis files with fixed encoder settings and a fixed stream serial,
// so the same samples always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace zf::soundgen {

// channels: one (mono) or two (left, right) arrays of equal length.
// Writes to path + ".tmp" and renames it over path; throws std::runtime_error.
void WriteOggVorbis(const std::string& path, const std::vector<const std::vector<float>*>& channels,
                    int rate, float quality, const std::string& title);

}  // namespace zf::soundgen
