// Whether deck A's sound breaks while the machine is busy, and while deck B's
// long track is replaced. The program runs as a user runs it: on an X server
// of its own, playing through ALSA's jack plugin into a JACK server (dummy
// backend, 48 kHz, 256-frame periods) that runs real-time where the system
// allows it (as root), so that the server and the recorder keep time on a
// busy machine and a silence in the recording is the program's.
//
// Each run: deck A plays a tone; then the busy loops start, one shell loop
// each, and the program's output is recorded. Every stretch of at least
// 10 ms in which both channels are silent is a dropout; they are counted
// and located by the recording's own time. With hours above 0, deck B first
// holds a track that long (a ten-hour track has a 6.9 GB cache file), and
// 3 s into the recording another track as long is loaded into deck B: the
// recording then wants to be long enough for its preparation and the
// replacement (the figures say when the old cache file went).
//   bench_dropouts [busy loops, default 8] [seconds recorded, default 40] [runs, default 3]
//                  [hours of deck B's track, default 0]
// The program is $BRANSOMELLE_EXE, or the build's own.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sound_server_run.h"
#include "common/sound_bench.h"
#include "support/child_process.h"
#include "support/jack_server/jack_server.h"
#include "support/media_fixtures.h"
#include "support/program_run/program_run.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace testsupport;
using bench::BusyLoops;
using bench::LoadAverage;
using Dropout = bench::Silence;

constexpr int kRate = 48000;
constexpr int kPeriodFrames = 256;
constexpr double kReplacementAt = 3.0;  // seconds into the recording

// Presses the load keys until the decks hold that many tracks and the loading
// window has gone: keys pressed while the program still starts may go unseen.
bool LoadUntilInDecks(ProgramRun& run, const std::string& display, const std::string& keys, size_t tracks,
                      Clock::duration limit) {
  return Within(limit, [&] {
    return PressInMainWindow(display, keys) && Within(limit, [&] {
             return run.TracksInDecks() >= tracks && !WaitForWindow(display, "^Loading media file$", 0s);
           });
  });
}

// The long track is written by the ffmpeg command, which streams it to disk.
bool WriteLongTrack(const std::string& path, double hours, int frequency) {
  SpawnRequest request;
  request.argv = {FindInPath("ffmpeg"),
                  "-nostdin",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=" + std::to_string(frequency) +
                      ":sample_rate=48000:duration=" + std::to_string(hours * 3600.0),
                  "-ac",
                  "2",
                  "-y",
                  path};
  request.env = {"PATH=/usr/bin:/bin"};
  return !request.argv[0].empty() && Spawn(std::move(request)).WaitForExit(2h) == 0;
}

struct RunResult {
  std::string failure;
  std::vector<Dropout> dropouts;
  double recordedSeconds = 0.0;
  std::map<std::string, int> lateClients;  // periods missed, by client
  std::string loadAverage;
  double oldFileGoneAfter = -1.0;  // wall seconds after the recording began; -1: not in it
  std::string realTimeThreads;     // the program's, as the recording began
  std::string programErrors;       // its standard error, kept when the sound broke off for long
  std::string serverLog;           // jackd's log but for the late clients, likewise
};

// "name FIFO priority" for each of the process's threads under real-time
// scheduling.
std::string RealTimeThreadsOf(pid_t pid) {
  std::string threads;
  for (const bench::RealTimeThread& thread : bench::RealTimeThreadsOf(pid))
    threads += (threads.empty() ? "" : ", ") + thread.name + " FIFO " + std::to_string(thread.priority);
  return threads.empty() ? "none" : threads;
}

RunResult Failed(std::string why) {
  RunResult result;
  result.failure = std::move(why);
  return result;
}

// The largest file of the cache folder: deck B's long track's cache file.
std::string LargestCacheFileOf(const ProgramRun& run) {
  std::string largest;
  uintmax_t largestSize = 0;
  std::error_code error;
  for (const std::string& file : run.CacheFiles()) {
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size >= largestSize) largest = file, largestSize = size;
  }
  return largest;
}

RunResult OneRun(int busy, double seconds, double hours, const std::vector<std::string>& longTracks) {
  RunResult result;
  XServer x;
  JackServer jack(UniqueJackServerName(), kPeriodFrames, true);
  ProgramRun run;
  if (std::string why = x.Start(); !why.empty()) return Failed(why);
  if (std::string why = jack.Start(); !why.empty()) return Failed(why);
  MediaSpec tone;
  tone.sampleRate = kRate;
  tone.seconds = seconds + 60.0;
  tone.frequenciesHz = {440.0};
  const std::string toneTrack = run.dir().File("tone.flac");
  MediaSpec shortSpec = tone;
  shortSpec.seconds = 10.0;
  shortSpec.frequenciesHz = {550.0};
  const std::string shortTrack = run.dir().File("short.flac");
  if (!WriteMediaFile(toneTrack, tone) || !WriteMediaFile(shortTrack, shortSpec))
    return Failed("cannot write the tracks");
  // Row 1: deck B's first track; row 2: deck A's tone; row 3: deck B's replacement.
  if (hours > 0.0) {
    run.SeedPlaylist({longTracks[0], toneTrack, longTracks[1]});
  } else {
    run.SeedPlaylist({shortTrack, toneTrack, shortTrack});
  }
  run.Start(x.display(), AlsaJackConfig(run), {"JACK_DEFAULT_SERVER=" + jack.name()});

  if (!LoadUntilInDecks(run, x.display(), "Down shift+Left", 1, 60s)) return Failed("deck A did not load");
  if (hours > 0.0 && !LoadUntilInDecks(run, x.display(), "Up shift+Right", 2, 2h))
    return Failed("deck B did not load");
  if (!bench::PlayDeckAUntilHeard(jack, x.display())) return Failed("deck A is not heard");

  const std::string heldCacheFile = LargestCacheFileOf(run);
  std::vector<int16_t> samples;
  {
    BusyLoops loops(busy);
    std::this_thread::sleep_for(1s);  // the loops take the processors
    const std::vector<std::string> ports = jack.PortsOf("bransomelle");
    result.realTimeThreads = RealTimeThreadsOf(run.pid());
    std::atomic<bool> recorded{false};
    const auto recordingStart = Clock::now();
    std::thread recorder([&] {
      samples = jack.Record(ports, seconds);
      recorded = true;
    });
    if (hours > 0.0) {
      // jack_rec starts within a fraction of a second of this; the
      // dropouts are placed by the recording's own time.
      std::this_thread::sleep_for(std::chrono::duration<double>(kReplacementAt));
      PressInMainWindow(x.display(), "Down Down shift+Right");
      while (!recorded && result.oldFileGoneAfter < 0.0) {
        if (!std::filesystem::exists(heldCacheFile))
          result.oldFileGoneAfter = std::chrono::duration<double>(Clock::now() - recordingStart).count();
        std::this_thread::sleep_for(100ms);
      }
    }
    recorder.join();
    result.loadAverage = LoadAverage();
  }
  if (samples.empty()) return Failed("nothing was recorded");
  result.recordedSeconds = static_cast<double>(samples.size() / 2) / kRate;
  result.dropouts = bench::SilencesIn(samples, kRate);
  // jackd names each client that missed a period: "client = NAME was not finished".
  std::istringstream log(jack.Log());
  std::string otherLines;
  for (std::string line; std::getline(log, line);) {
    const size_t late = line.find(" was not finished");
    const size_t name = line.find("client = ");
    if (late != std::string::npos && name != std::string::npos && name < late) {
      ++result.lateClients[line.substr(name + 9, late - name - 9)];
    } else {
      otherLines += "    " + line + "\n";
    }
  }
  const bool brokeOff = std::any_of(result.dropouts.begin(), result.dropouts.end(),
                                    [](const Dropout& d) { return d.milliseconds >= 1000.0; });
  if (brokeOff) {
    result.programErrors = run.Stderr();
    result.serverLog = otherLines;
  }
  run.Signal(SIGTERM);
  run.Wait();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int busy = argc > 1 ? std::max(0, std::atoi(argv[1])) : 8;
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 40.0;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const double hours = argc > 4 ? std::max(0.0, std::atof(argv[4])) : 0.0;
  setenv("BRANSOMELLE_EXE", BRANSOMELLE_EXE_DEFAULT, 0);
  std::printf("program: %s\n", std::getenv("BRANSOMELLE_EXE"));
  std::printf("deck A plays a tone while %d busy loops run; %.0f s recorded per run", busy, seconds);
  if (hours > 0.0)
    std::printf("; %.0f s in, deck B's %.2f-hour track is replaced by another as long", kReplacementAt,
                hours);
  std::printf("\n");

  TempDir folder;
  const std::vector<std::string> longTracks = {folder.File("long1.flac"), folder.File("long2.flac")};
  if (hours > 0.0 &&
      !(WriteLongTrack(longTracks[0], hours, 330) && WriteLongTrack(longTracks[1], hours, 390))) {
    std::fprintf(stderr, "cannot write the long track with ffmpeg\n");
    return 1;
  }
  int failed = 0;
  for (int r = 1; r <= runs; ++r) {
    const RunResult result = OneRun(busy, seconds, hours, longTracks);
    if (!result.failure.empty()) {
      std::printf("run %d: %s\n", r, result.failure.c_str());
      ++failed;
      continue;
    }
    double longest = 0.0;
    for (const Dropout& d : result.dropouts) longest = std::max(longest, d.milliseconds);
    std::printf("run %d: %.2f s recorded, load average %s, %zu dropouts of 10 ms or more, longest %.1f ms", r,
                result.recordedSeconds, result.loadAverage.c_str(), result.dropouts.size(), longest);
    for (const auto& [client, periods] : result.lateClients)
      std::printf(", %s late %d times", client.c_str(), periods);
    if (hours > 0.0)
      std::printf(result.oldFileGoneAfter < 0.0
                      ? ", deck B's old cache file still there as the recording ended"
                      : ", deck B's old cache file gone %.1f s after the recording began",
                  result.oldFileGoneAfter);
    std::printf("\n");
    std::printf("  the program's real-time threads: %s\n", result.realTimeThreads.c_str());
    for (const Dropout& d : result.dropouts) std::printf("  at %.3f s: %.1f ms\n", d.at, d.milliseconds);
    if (!result.programErrors.empty() || !result.serverLog.empty())
      std::printf("  the program's standard error:\n%s\n  jackd's log:\n%s", result.programErrors.c_str(),
                  result.serverLog.c_str());
  }
  return failed ? 1 : 0;
}
