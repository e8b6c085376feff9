// How long a track's replacement keeps the GlobalStateLock from the deck
// worker, which needs it every millisecond to keep the other deck playing.
// Deck B holds a track whose cache file is made as large as that of a long
// track (real bytes, so that its deletion costs what a real one does); then
// another track is loaded into deck B, through the real decoder, tagger and
// pitch-shift plug-ins, while a thread standing in for the deck worker takes
// the lock every millisecond and notes how long it waited each time.
//   bench_handover [gigabytes of the replaced cache file, default 2] [runs, default 3]
// A ten-hour track at 48 kHz in 16 bits makes a cache file of 6.9 GB.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "support/media_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputRate = 48000;
constexpr double kTrackSeconds = 20.0;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool WriteTrack(const std::string& path, double frequency) {
  testsupport::MediaSpec spec;
  spec.codec = testsupport::MediaCodec::Flac;
  spec.sampleRate = kOutputRate;
  spec.seconds = kTrackSeconds;
  spec.frequenciesHz = {frequency};
  spec.amplitudes = {0.4};
  std::string error;
  if (testsupport::WriteMediaFile(path, spec, &error)) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
  return false;
}

// Appends real bytes to the cache file until it holds gigabytes; the deck
// that reads it sees a longer track, nothing else.
bool GrowFile(const std::string& path, double gigabytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) return false;
  std::vector<char> chunk(8 << 20, 1);
  const auto target = static_cast<off_t>(gigabytes * 1e9);
  bool ok = true;
  for (off_t size = ::lseek(fd, 0, SEEK_END); ok && size < target; size += static_cast<off_t>(chunk.size()))
    ok = ::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  return ok;
}

bool Load(const std::string& track) {
  engine::MediaLoader& loader = engine::TheMediaLoader();
  loader.Load(track, engine::kDeckB);
  loader.RunPendingJob();
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  return engine::DeckAt(engine::kDeckB)->loaded;
}

struct Replacement {
  bool ok = false;
  double seconds = 0.0;        // the whole job, the deletion after it included
  double longestWaitMs = 0.0;  // the longest the stand-in worker waited for the lock
  int takes = 0;
};

Replacement Replace(const std::string& held, const std::string& next, double gigabytes) {
  Replacement result;
  if (!Load(held) || !GrowFile(engine::CachePathFor(held, false), gigabytes)) return result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    while (!done) {
      const auto asked = Clock::now();
      { std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock()); }
      result.longestWaitMs = std::max(result.longestWaitMs, Milliseconds(Clock::now() - asked));
      ++result.takes;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto start = Clock::now();
  result.ok = Load(next) && !platform::IsRegularFile(engine::CachePathFor(held, false));
  result.seconds = Milliseconds(Clock::now() - start) / 1000.0;
  done = true;
  worker.join();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double gigabytes = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 2.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char folderTemplate[] = "/tmp/bransomelle-handover-XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::string folder = std::string(folderTemplate) + "/";
  IniFile settings(folder + "bransomelle.ini");
  program::SetSettingsFolder(folder);
  program::SetSettings(&settings);
  const std::string first = folder + "first.flac", second = folder + "second.flac";
  if (!WriteTrack(first, 440.0) || !WriteTrack(second, 660.0)) return 1;

  pluginhost::LoadPluginsFrom(BRANSOMELLE_PLUGIN_DIR);
  engine::PublishActiveSampleRate(kOutputRate);
  engine::CreatePlayer();
  engine::TheMediaLoader().SetBackgroundThreadEnabled(false);

  std::printf(
      "deck B holds a track whose cache file is %.2f GB; a %.0f s track replaces it while a thread\n"
      "takes the GlobalStateLock every millisecond, as the deck worker does\n",
      gigabytes, kTrackSeconds);
  bool failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    // The tracks swap roles, so that each run replaces a grown file.
    const bool even = run % 2 == 0;
    const Replacement r = Replace(even ? first : second, even ? second : first, gigabytes);
    failed = !r.ok;
    std::printf(
        "run %d: replacement with the deletion %.3f s; longest wait for the lock %.3f ms (%d takes)\n",
        run + 1, r.seconds, r.longestWaitMs, r.takes);
  }
  engine::TheMediaLoader().Shutdown();
  engine::DestroyPlayer();
  platform::RemoveFile(first);
  platform::RemoveFile(second);
  if (failed) std::fprintf(stderr, "a run failed: the deck did not get the track or the old file stayed\n");
  return failed ? 1 : 0;
}
