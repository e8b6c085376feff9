// Whether deck A's sound breaks, and whether the main window answers, while
// the disk that holds the settings folder is busy writing. The program runs
// as a user runs it (an X server of its own, ALSA's jack plugin into a JACK
// server with the dummy backend at 48 kHz, real-time where the system
// allows). Beside it, writer loops fill files in the settings folder's file
// system with dd and sync them (conv=fsync), one after the other; with
// "drop", deck A's cache and peaks files are also dropped from the page
// cache every half second, so that the deck reads them from the busy disk.
//
// Each run: deck A plays a tone; the writers start; the output is recorded
// while the main window is pinged every 50 ms (as a window manager pings);
// then a playlist row is deleted and Ctrl+Q pressed, the writers still
// going. Printed: the silences of 10 ms or more (by the recording's own
// time), the longest ping, the time from Ctrl+Q to the end with the exit
// status and whether the deletion was saved, and the longest hold of the
// GlobalStateLock by each of the program's threads. With BENCH_TRACE_QUIT
// set and strace installed, the quit is traced (which slows it): how often
// each file was replaced (renamed into place) and how many syncs it made.
//   bench_busy_disk [writers, default 4] [seconds recorded, default 40] [runs, default 3] [drop|keep]
// The program is $BRANSOMELLE_EXE, or the build's own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "support/window_ping/window_pinger.h"
#include "support/x_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace testsupport;
using bench::Silence;

constexpr int kRate = 48000;
constexpr int kPeriodFrames = 256;
constexpr auto kDropInterval = 500ms;
constexpr auto kPingInterval = 50ms;

bool LoadUntilInDecks(ProgramRun& run, const std::string& display, const std::string& keys, size_t tracks) {
  return Within(60s, [&] {
    return PressInMainWindow(display, keys) && Within(10s, [&] {
             return run.TracksInDecks() >= tracks && !WaitForWindow(display, "^Loading media file$", 0s);
           });
  });
}

// The writer loops; their files go with them.
class Writers {
 public:
  Writers(int count, const std::string& folder) {
    for (int i = 0; i < count; ++i) {
      const std::string file = folder + "/busy" + std::to_string(i) + ".bin";
      files_.push_back(file);
      SpawnRequest request;
      request.argv = {
          "/bin/sh", "-c",
          "while :; do dd if=/dev/zero of='" + file + "' bs=1M count=1500 conv=fsync 2>/dev/null; done"};
      loops_.push_back(Spawn(std::move(request)));
    }
  }
  ~Writers() {
    for (Child& loop : loops_) loop.Kill();
    for (const std::string& file : files_) ::unlink(file.c_str());
  }

 private:
  std::vector<std::string> files_;
  std::vector<Child> loops_;
};

// Drops the files from the page cache every half second until stopped.
class CacheDropper {
 public:
  explicit CacheDropper(std::vector<std::string> files) : files_(std::move(files)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        for (const std::string& file : files_) {
          const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
          if (fd < 0) continue;
          ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
          ::close(fd);
        }
        std::this_thread::sleep_for(kDropInterval);
      }
    });
  }
  ~CacheDropper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::vector<std::string> files_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct RunResult {
  std::string failure;
  std::vector<Silence> silences;
  double recordedSeconds = 0.0;
  int pingsSent = 0, pingsAnswered = 0;
  double longestPingMs = 0.0;
  int pingsOver250 = 0;
  double quitSeconds = -1.0;  // -1: did not end within the limit
  int exitStatus = -1;
  bool deletionSaved = false;
  std::string quitTrace;  // replacements by file and syncs during the quit
  std::string lockHolds;
};

// Attaches strace to the program for its quit; Summary() once it has ended.
class QuitTrace {
 public:
  QuitTrace(pid_t pid, const std::string& log) : log_(log) {
    const std::string strace = FindInPath("strace");
    if (!std::getenv("BENCH_TRACE_QUIT") || strace.empty()) return;
    SpawnRequest request;
    request.argv = {strace, "-f",
                    "-y",   "-qq",
                    "-o",   log,
                    "-e",   "trace=fsync,fdatasync,rename,renameat,renameat2",
                    "-p",   std::to_string(pid)};
    child_ = Spawn(std::move(request));
    std::this_thread::sleep_for(1s);  // attached to every thread by then
  }
  std::string Summary() {
    if (!child_.Unreaped()) return "";
    child_.WaitForExit(30s);
    std::map<std::string, int> replaced;
    int syncs = 0;
    std::istringstream lines(ReadFileBytes(log_));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("sync(") != std::string::npos) ++syncs;
      if (line.find("rename") == std::string::npos) continue;
      // The last quoted path is the file put in place.
      const size_t end = line.rfind('"');
      const size_t begin = end == std::string::npos ? end : line.rfind('"', end - 1);
      if (begin != std::string::npos) ++replaced[line.substr(begin + 1, end - begin - 1)];
    }
    std::string text = "  quit traced: " + std::to_string(syncs) + " syncs (fsync, fdatasync)";
    for (const auto& [file, count] : replaced)
      text += ", " + file.substr(file.rfind('/') + 1) + " replaced " + std::to_string(count) + "x";
    return text + "\n";
  }

 private:
  std::string log_;
  Child child_;
};

RunResult Failed(std::string why) {
  RunResult result;
  result.failure = std::move(why);
  return result;
}

std::string LockHoldLines(const std::string& stderrText) {
  std::istringstream lines(stderrText);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("GlobalStateLock longest hold", 0) == 0) kept += "  " + line + "\n";
  return kept;
}

RunResult OneRun(int writers, double seconds, bool drop) {
  XServer x;
  JackServer jack(UniqueJackServerName(), kPeriodFrames, true);
  ProgramRun run;
  if (std::string why = x.Start(); !why.empty()) return Failed(why);
  if (std::string why = jack.Start(); !why.empty()) return Failed(why);
  MediaSpec tone;
  tone.sampleRate = kRate;
  tone.seconds = seconds + 60.0;
  tone.frequenciesHz = {440.0};
  MediaSpec other = tone;
  other.seconds = 10.0;
  other.frequenciesHz = {550.0};
  const std::string toneTrack = run.dir().File("tone.flac");
  const std::string otherTrack = run.dir().File("other.flac");
  if (!WriteMediaFile(toneTrack, tone) || !WriteMediaFile(otherTrack, other))
    return Failed("cannot write the tracks");
  run.SeedPlaylist({otherTrack, toneTrack, otherTrack});
  run.Start(x.display(), AlsaJackConfig(run),
            {"JACK_DEFAULT_SERVER=" + jack.name(), "BRANSOMELLE_LOCK_HOLDS=1"});

  if (!LoadUntilInDecks(run, x.display(), "Down shift+Left", 1)) return Failed("deck A did not load");
  if (!bench::PlayDeckAUntilHeard(jack, x.display())) return Failed("deck A is not heard");
  const std::optional<std::string> mainWindow = WaitForWindow(x.display(), "^Bransomelle$");
  if (!mainWindow) return Failed("no main window");

  RunResult result;
  {
    Writers busy(writers, run.dir().path());
    std::this_thread::sleep_for(2s);  // the writers fill the page cache and start syncing
    std::unique_ptr<CacheDropper> dropper;
    if (drop) dropper = std::make_unique<CacheDropper>(run.CacheFiles());
    const std::vector<std::string> ports = jack.PortsOf("bransomelle");
    std::vector<int16_t> samples;
    std::thread recorder([&] { samples = jack.Record(ports, seconds); });
    WindowPinger pinger;
    if (std::string why = pinger.Connect(x.display()); why.empty()) {
      const PingReport report =
          pinger.Run(static_cast<uint32_t>(std::stoul(*mainWindow)), kPingInterval,
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000.0) - 2000));
      result.pingsSent = report.sent;
      result.pingsAnswered = report.answered;
      result.longestPingMs = report.LongestMs();
      for (double ms : report.roundTripsMs) result.pingsOver250 += ms > 250.0;
    }
    recorder.join();
    dropper.reset();
    if (samples.empty()) return Failed("nothing was recorded");
    result.recordedSeconds = static_cast<double>(samples.size() / 2) / kRate;
    result.silences = bench::SilencesIn(samples, kRate);

    // Row 2 is focused and selected since the load: it goes, then the quit,
    // the writers still busy.
    const size_t rowsBefore = run.PlaylistTracks().size();
    PressIn(x.display(), *mainWindow, "Delete");
    std::this_thread::sleep_for(500ms);
    QuitTrace trace(run.pid(), run.dir().File("quit.strace"));
    const Clock::time_point quitAt = Clock::now();
    PressIn(x.display(), *mainWindow, "ctrl+q");
    if (const std::optional<int> status = run.EndedWithin(60s)) {
      result.quitSeconds = std::chrono::duration<double>(Clock::now() - quitAt).count();
      result.exitStatus = *status;
      result.quitTrace = trace.Summary();
    }
    result.deletionSaved = run.PlaylistTracks().size() + 1 == rowsBefore;
  }
  if (result.quitSeconds < 0.0) {
    run.Signal(SIGKILL);
    run.Wait();
  }
  result.lockHolds = LockHoldLines(run.Stderr());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int writers = argc > 1 ? std::max(0, std::atoi(argv[1])) : 4;
  const double seconds = argc > 2 ? std::max(5.0, std::atof(argv[2])) : 40.0;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const bool drop = argc > 4 && std::strcmp(argv[4], "drop") == 0;
  setenv("BRANSOMELLE_EXE", BRANSOMELLE_EXE_DEFAULT, 0);
  std::printf("program: %s\n", std::getenv("BRANSOMELLE_EXE"));
  std::printf(
      "deck A plays a tone beside %d dd writers (conv=fsync) on the settings folder's disk%s; %.0f s "
      "recorded per run\n",
      writers, drop ? ", its cache and peaks files dropped from the page cache every 0.5 s" : "", seconds);
  int failed = 0;
  for (int r = 1; r <= runs; ++r) {
    const RunResult result = OneRun(writers, seconds, drop);
    if (!result.failure.empty()) {
      std::printf("run %d: %s\n", r, result.failure.c_str());
      ++failed;
      continue;
    }
    double longest = 0.0;
    for (const Silence& s : result.silences) longest = std::max(longest, s.milliseconds);
    std::printf("run %d: %.2f s recorded, %zu silences of 10 ms or more, longest %.1f ms\n", r,
                result.recordedSeconds, result.silences.size(), longest);
    for (const Silence& s : result.silences) std::printf("  at %.3f s: %.1f ms\n", s.at, s.milliseconds);
    std::printf("  pings: %d sent, %d answered, longest %.1f ms, %d over 250 ms\n", result.pingsSent,
                result.pingsAnswered, result.longestPingMs, result.pingsOver250);
    if (result.quitSeconds < 0.0)
      std::printf("  Ctrl+Q: not ended within 60 s (killed)\n");
    else
      std::printf("  Ctrl+Q: ended after %.2f s with status %d, the deleted row %s\n", result.quitSeconds,
                  result.exitStatus, result.deletionSaved ? "saved" : "NOT saved");
    std::printf("%s%s", result.quitTrace.c_str(), result.lockHolds.c_str());
  }
  return failed ? 1 : 0;
}
