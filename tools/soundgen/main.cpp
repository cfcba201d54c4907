// Writes every sound effect and music track of the game as Ogg Vorbis into the
// folder given on the command line. Each file is made on its own thread; the
// result is the same bytes on every run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mix.h"
#include "sfx.h"
#include "song.h"
#include "vorbis_writer.h"

using namespace zf::soundgen;

namespace {

constexpr float kEffectQuality = 0.5f;
constexpr float kMusicQuality = 0.35f;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }

  std::mutex failMutex;
  std::vector<std::string> failures;
  auto guard = [&](const std::string& file, auto&& work) {
    try {
      work();
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> lock(failMutex);
      failures.push_back(file + ": " + e.what());
    }
  };

  std::vector<std::thread> threads;
  for (const EffectJob& job : EffectJobs()) {
    threads.emplace_back([&, job] {
      guard(job.file, [&] {
        Mono m = job.make();
        Normalize({&m.s}, job.lufs, true);
        WriteOggVorbis(dir + "/" + job.file, {&m.s}, kRate, kEffectQuality, job.file);
      });
    });
  }
  for (const MusicJob& job : MusicJobs()) {
    threads.emplace_back([&, job] {
      guard(job.file, [&] {
        Stereo s = job.make();
        Normalize({&s.l, &s.r}, job.lufs, false);
        WriteOggVorbis(dir + "/" + job.file, {&s.l, &s.r}, kRate, kMusicQuality, job.file);
      });
    });
  }
  for (auto& t : threads) t.join();

  for (const auto& f : failures) std::fprintf(stderr, "soundgen: %s\n", f.c_str());
  return failures.empty() ? 0 : 1;
}
