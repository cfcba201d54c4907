// The sound effects and music of the run tree: every file the game loads is
// there, the mixer takes it, the music tracks are long loops at one loudness
// and the effects sit a little above them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>

#include "decoded.h"
#include "media/sound.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

namespace fs = std::filesystem;
using testaudio::Decode;
using testaudio::Decoded;

const std::string kSoundDir = std::string(ZF_GAME_DIR) + "/data/sound/";

// The game counts its tracks as it does: music0, music1, ... up to the first gap.
std::vector<std::string> MusicFiles() {
  std::vector<std::string> files;
  for (int n = 0;; ++n) {
    std::string f = kSoundDir + "music" + std::to_string(n) + ".ogg";
    if (!fs::exists(f)) break;
    files.push_back(f);
  }
  return files;
}

// Decoding is the slow part; every test shares one pass over the files.
const std::map<std::string, Decoded>& AllDecoded() {
  static const std::map<std::string, Decoded> all = [] {
    std::map<std::string, Decoded> m;
    for (const char* name : SoundFiles) m[kSoundDir + name] = Decode(kSoundDir + name);
    for (const auto& f : MusicFiles()) m[f] = Decode(f);
    return m;
  }();
  return all;
}

double MusicLoudness() {
  double sum = 0;
  auto files = MusicFiles();
  for (const auto& f : files) sum += AllDecoded().at(f).Loudness().integrated;
  return files.empty() ? 0.0 : sum / static_cast<double>(files.size());
}

TEST(SoundFiles, EveryEffectAndTrackLoadsInTheMixer) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    TLBeeperSDL beeper(44100, 2, 2048);
    for (const char* name : SoundFiles) {
      std::unique_ptr<TLSound> s(beeper.LoadSound(kSoundDir + name));
      ASSERT_NE(s, nullptr);
      EXPECT_NE(s->Data, nullptr) << name << ": " << Mix_GetError();
    }
    auto music = MusicFiles();
    EXPECT_GE(music.size(), 4u) << "a menu theme and at least three game tracks";
    for (const auto& f : music) {
      std::unique_ptr<TLMusic> m(beeper.LoadMusic(f));
      ASSERT_NE(m, nullptr);
      EXPECT_NE(m->Data, nullptr) << f << ": " << Mix_GetError();
    }
  }
  SDL_Quit();
}

TEST(SoundFiles, EffectsAreShortCleanAndNotSilent) {
  for (const char* name : SoundFiles) {
    const Decoded& d = AllDecoded().at(kSoundDir + name);
    ASSERT_TRUE(d.ok) << name;
    EXPECT_EQ(d.rate, 44100) << name;
    EXPECT_GT(d.seconds(), 0.03) << name;
    EXPECT_LT(d.seconds(), 1.5) << name << " is too long for an effect";
    auto l = d.Loudness();
    EXPECT_LT(l.peak, 1.0) << name << " clips";
    EXPECT_GT(l.momentaryMax, -40.0) << name << " is nearly silent";
  }
}

TEST(SoundFiles, MusicTracksAreStereoLoopsOfOneToTwoMinutes) {
  for (const auto& f : MusicFiles()) {
    const Decoded& d = AllDecoded().at(f);
    ASSERT_TRUE(d.ok) << f;
    EXPECT_EQ(d.rate, 44100) << f;
    EXPECT_EQ(d.channels.size(), 2u) << f;
    EXPECT_GE(d.seconds(), 60.0) << f;
    EXPECT_LE(d.seconds(), 120.0) << f;
    EXPECT_LT(d.Loudness().peak, 1.0) << f << " clips";
  }
}

// A loop that stops on silence, fades out or jumps at the seam is heard every
// time the mixer starts the file again.
TEST(SoundFiles, MusicJoinsSeamlesslyAtTheLoopPoint) {
  for (const auto& f : MusicFiles()) {
    const Decoded& d = AllDecoded().at(f);
    ASSERT_TRUE(d.ok) << f;
    const size_t n = d.frames(), span = 2205;  // 50 ms each side
    ASSERT_GT(n, 4 * span);
    for (const auto& c : d.channels) {
      double endPower = 0, startPower = 0, largestStep = 0;
      for (size_t i = n - span; i < n; ++i) endPower += c[i] * c[i];
      for (size_t i = 0; i < span; ++i) startPower += c[i] * c[i];
      for (size_t i = n - span; i + 1 < n; ++i) largestStep = std::max(largestStep, double(std::fabs(c[i + 1] - c[i])));
      for (size_t i = 0; i + 1 < span; ++i) largestStep = std::max(largestStep, double(std::fabs(c[i + 1] - c[i])));
      EXPECT_GT(endPower / span, 1e-5) << f << " ends in silence";
      EXPECT_GT(startPower / span, 1e-5) << f << " starts in silence";
      double seam = std::fabs(c.front() - c.back());
      EXPECT_LE(seam, 2.0 * largestStep + 1e-3) << f << " jumps at the loop point";
    }
  }
}

TEST(SoundFiles, TracksShareOneLoudnessAndEffectsSitJustAbove) {
  auto music = MusicFiles();
  ASSERT_FALSE(music.empty());
  std::vector<double> levels;
  for (const auto& f : music) levels.push_back(AllDecoded().at(f).Loudness().integrated);
  auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LE(*hi - *lo, 1.0) << "music tracks differ by " << *hi - *lo << " LU";

  const double musicLevel = MusicLoudness();
  for (const char* name : SoundFiles) {
    double level = AllDecoded().at(kSoundDir + name).Loudness().momentaryMax;
    EXPECT_GE(level, musicLevel - 4.0) << name << " is drowned by the music";
    EXPECT_LE(level, musicLevel + 5.0) << name << " is far louder than the music";
  }
  // The shots, voices and the beam carry the game over its music.
  for (const char* name : {"gun0.ogg", "gun1.ogg", "gun2.ogg", "giggle0.ogg", "scream0.ogg"})
    EXPECT_GT(AllDecoded().at(kSoundDir + name).Loudness().momentaryMax, musicLevel + 1.0) << name;
}

#ifdef ZF_SOUNDGEN
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build must give the same files on every run, or every build would
// count as a change.
TEST(SoundFiles, TheGeneratorWritesTheSameBytesAgain) {
  char tmpl[] = "/tmp/zf_soundgen_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path out = tmpl;
  const std::string cmd = std::string("\"") + ZF_SOUNDGEN + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    const fs::path built = fs::path(kSoundDir) / entry.path().filename();
    ASSERT_TRUE(fs::exists(built)) << built;
    EXPECT_TRUE(Slurp(entry.path()) == Slurp(built)) << entry.path().filename() << " differs";
    ++compared;
  }
  EXPECT_EQ(compared, std::size(SoundFiles) + MusicFiles().size());
  std::error_code ec;
  fs::remove_all(out, ec);
}
#endif

}  // namespace
}  // namespace zf
