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
//
// What deck B does beside it, the last argument:
//   straight  deck B stays empty (the default);
//   jumps     deck B plays a silent track and jumps while deck A plays:
//             every second it scans ahead for 0.4 s (";" held), then jumps
//             back to its hot cue 1 ("M", set some 8 s in); every fourth
//             time it also plays 0.8 s in reverse (Shift+L twice). Deck A's
//             silences are printed as above;
//   heard     the same keys with deck A stopped and deck B playing a tone:
//             for each key, the time from the key to deck B's sound at its
//             target, by kind of key (hot-cue jumps, scans, reverses). That
//             sound begins at the first of these within 0.5 s of the key:
//             the end of a silence of 2 ms or more (the deck waited for its
//             data), or a step between two samples steeper than the tone's
//             own (the jump itself, heard at once). Also printed: how many
//             keys had such a silence after them. A jump may land on the
//             tone's own phase and show no step: it counts as "not seen".
//             The key's time in the recording is taken from the wall clock
//             at the start of the recording, so it is known to a few
//             milliseconds.
//   bench_busy_disk [writers, default 4] [seconds recorded, default 40] [runs, default 3] [drop|keep]
//                   [straight|jumps|heard]
// The program is $BRANSOMELLE_EXE, or the build's own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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

enum class DeckB { kEmpty, kJumps, kHeard };

constexpr double kDeckBToneHz = 660.0;
constexpr double kDeckBAmplitude = 0.5;

struct KeyPress {
  const char* kind;  // "hot cue", "scan", "reverse"
  double at;         // seconds into the recording
};

// Deck B's keys while the recording runs: a scan, a jump back to hot cue 1,
// and every fourth time a short reverse, once a second.
class JumpKeys {
 public:
  JumpKeys(const std::string& display, const std::string& window, Clock::time_point recordingStart,
           double seconds)
      : display_(display), window_(window), start_(recordingStart) {
    thread_ = std::thread([this, seconds] { Run(seconds); });
  }
  ~JumpKeys() { Stop(); }
  std::vector<KeyPress> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return presses_;
  }

 private:
  double Now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  void Note(const char* kind) { presses_.push_back({kind, Now()}); }
  void Run(double seconds) {
    Xdotool(display_, {"windowfocus", "--sync", window_});
    for (int round = 0; !stop_ && Now() < seconds - 3.0; ++round) {
      Note("scan");
      Xdotool(display_, {"keydown", "semicolon"});
      std::this_thread::sleep_for(400ms);
      Note("scan");
      Xdotool(display_, {"keyup", "semicolon"});
      std::this_thread::sleep_for(100ms);
      Note("hot cue");
      Xdotool(display_, {"key", "m"});
      if (round % 4 == 3) {
        std::this_thread::sleep_for(100ms);
        Note("reverse");
        Xdotool(display_, {"key", "shift+l"});
        std::this_thread::sleep_for(800ms);
        Note("reverse");
        Xdotool(display_, {"key", "shift+l"});
      }
      std::this_thread::sleep_for(400ms);
    }
  }

  std::string display_, window_;
  Clock::time_point start_;
  std::atomic<bool> stop_{false};
  std::vector<KeyPress> presses_;
  std::thread thread_;
};

constexpr double kKeyLeadSeconds = 0.005;  // the key's time is known to a few ms
constexpr double kKeyReachSeconds = 0.5;

// Seconds into the recording of each step in the left channel steeper than
// deck B's tone can make: its steepest step is 2 pi f / rate of its peak.
std::vector<double> StepsIn(const std::vector<int16_t>& samples, double toneHz, double amplitude) {
  const double steepest = 2.0 * 3.14159265358979 * toneHz / kRate * amplitude * 32767.0;
  const double threshold = 3.0 * steepest;
  std::vector<double> steps;
  for (size_t i = 2; i < samples.size(); i += 2) {
    if (std::abs(samples[i] - samples[i - 2]) <= threshold) continue;
    const double at = static_cast<double>(i / 2) / kRate;
    if (steps.empty() || at - steps.back() > 0.002) steps.push_back(at);
  }
  return steps;
}

// The first silence of the list that begins within reach of the key, or
// nullptr.
const Silence* GapAfterKey(const std::vector<Silence>& gaps, const KeyPress& key) {
  for (const Silence& gap : gaps) {
    if (gap.at < key.at - kKeyLeadSeconds) continue;
    if (gap.at > key.at + kKeyReachSeconds) break;
    return &gap;
  }
  return nullptr;
}

// Seconds from the key to deck B's sound at its target: the end of the
// first silence after the key or the first step, whichever comes first;
// -1 when neither comes within reach.
double SoundAfterKey(const std::vector<Silence>& gaps, const std::vector<double>& steps,
                     const KeyPress& key) {
  double first = -1.0;
  if (const Silence* gap = GapAfterKey(gaps, key)) first = gap->at + gap->milliseconds / 1000.0;
  for (double step : steps) {
    if (step < key.at - kKeyLeadSeconds) continue;
    if (step > key.at + kKeyReachSeconds) break;
    if (first < 0.0 || step < first) first = step;
    break;
  }
  return first < 0.0 ? -1.0 : std::max(0.0, first - key.at);
}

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
  std::vector<KeyPress> keys;
  std::vector<Silence> gaps;  // of 2 ms or more, for the heard case
  std::vector<double> steps;  // in deck B's tone, for the heard case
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

RunResult OneRun(int writers, double seconds, bool drop, DeckB deckB) {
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
  const std::string deckBTrack = run.dir().File("deck_b.flac");
  MediaSpec forB = tone;
  forB.seconds = 600.0;
  forB.frequenciesHz = {kDeckBToneHz};
  forB.amplitudes = {deckB == DeckB::kJumps ? 0.0 : kDeckBAmplitude};
  if (!WriteMediaFile(toneTrack, tone) || !WriteMediaFile(otherTrack, other) ||
      (deckB != DeckB::kEmpty && !WriteMediaFile(deckBTrack, forB)))
    return Failed("cannot write the tracks");
  run.SeedPlaylist({otherTrack, toneTrack, deckB != DeckB::kEmpty ? deckBTrack : otherTrack});
  run.Start(x.display(), AlsaJackConfig(run),
            {"JACK_DEFAULT_SERVER=" + jack.name(), "BRANSOMELLE_LOCK_HOLDS=1"});

  if (!LoadUntilInDecks(run, x.display(), "Down shift+Left", 1)) return Failed("deck A did not load");
  if (deckB != DeckB::kEmpty && !LoadUntilInDecks(run, x.display(), "Down shift+Right", 2))
    return Failed("deck B did not load");
  if (deckB != DeckB::kHeard && !bench::PlayDeckAUntilHeard(jack, x.display()))
    return Failed("deck A is not heard");
  const std::optional<std::string> mainWindow = WaitForWindow(x.display(), "^Bransomelle$");
  if (!mainWindow) return Failed("no main window");
  if (deckB != DeckB::kEmpty) {
    // Play, scan ahead some 8 s, then hot cue 1 there: far enough from the
    // start that a short reverse after a jump to it does not reach the
    // start, where the deck would stop.
    PressIn(x.display(), *mainWindow, "k");
    std::this_thread::sleep_for(300ms);
    Xdotool(x.display(), {"keydown", "semicolon"});
    std::this_thread::sleep_for(2s);
    Xdotool(x.display(), {"keyup", "semicolon"});
    std::this_thread::sleep_for(300ms);
    PressIn(x.display(), *mainWindow, "m");
    if (deckB == DeckB::kHeard && !bench::ProgramHeardOn(jack)) return Failed("deck B is not heard");
  }

  RunResult result;
  {
    Writers busy(writers, run.dir().path());
    std::this_thread::sleep_for(2s);  // the writers fill the page cache and start syncing
    std::unique_ptr<CacheDropper> dropper;
    if (drop) dropper = std::make_unique<CacheDropper>(run.CacheFiles());
    const std::vector<std::string> ports = jack.PortsOf("bransomelle");
    std::vector<int16_t> samples;
    const Clock::time_point recordingStart = Clock::now();
    std::thread recorder([&] { samples = jack.Record(ports, seconds); });
    std::unique_ptr<JumpKeys> jumps;
    if (deckB != DeckB::kEmpty)
      jumps = std::make_unique<JumpKeys>(x.display(), *mainWindow, recordingStart, seconds);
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
    if (jumps) result.keys = jumps->Stop();
    dropper.reset();
    if (samples.empty()) return Failed("nothing was recorded");
    result.recordedSeconds = static_cast<double>(samples.size() / 2) / kRate;
    result.silences = bench::SilencesIn(samples, kRate);
    if (deckB == DeckB::kHeard) {
      result.gaps = bench::SilencesIn(samples, kRate, 2.0);
      result.steps = StepsIn(samples, kDeckBToneHz, kDeckBAmplitude);
    }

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
  const std::string deckBArg = argc > 5 ? argv[5] : "straight";
  const DeckB deckB = deckBArg == "jumps"   ? DeckB::kJumps
                      : deckBArg == "heard" ? DeckB::kHeard
                                            : DeckB::kEmpty;
  setenv("BRANSOMELLE_EXE", BRANSOMELLE_EXE_DEFAULT, 0);
  std::printf("program: %s\n", std::getenv("BRANSOMELLE_EXE"));
  const char* deckBText = deckB == DeckB::kJumps   ? "; deck B jumps about on a silent track"
                          : deckB == DeckB::kHeard ? "; deck A stopped, deck B jumps about on a tone"
                                                   : "";
  std::printf(
      "deck A plays a tone beside %d dd writers (conv=fsync) on the settings folder's disk%s%s; %.0f s "
      "recorded per run\n",
      writers, drop ? ", the decks' cache and peaks files dropped from the page cache every 0.5 s" : "",
      deckBText, seconds);
  int failed = 0;
  for (int r = 1; r <= runs; ++r) {
    const RunResult result = OneRun(writers, seconds, drop, deckB);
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
    if (deckB == DeckB::kJumps) std::printf("  deck B's keys: %zu\n", result.keys.size());
    if (deckB == DeckB::kHeard) {
      for (const char* kind : {"hot cue", "scan", "reverse"}) {
        int keys = 0, withGap = 0, notSeen = 0;
        double longest = 0.0;
        std::string delays;
        for (const KeyPress& key : result.keys) {
          if (std::strcmp(key.kind, kind) != 0) continue;
          ++keys;
          withGap += GapAfterKey(result.gaps, key) != nullptr;
          const double delay = SoundAfterKey(result.gaps, result.steps, key);
          if (delay < 0.0) {
            ++notSeen;
            continue;
          }
          longest = std::max(longest, delay);
          char text[32];
          std::snprintf(text, sizeof text, " %.0f", delay * 1000.0);
          delays += text;
        }
        std::printf(
            "  %s keys: %d, a silence of 2 ms or more after %d, not seen %d; key to sound at the target, "
            "ms:%s "
            "(longest %.0f)\n",
            kind, keys, withGap, notSeen, delays.c_str(), longest * 1000.0);
      }
    }
  }
  return failed ? 1 : 0;
}
