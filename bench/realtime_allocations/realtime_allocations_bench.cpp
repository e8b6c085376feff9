// How often the program's real-time threads allocate once deck A plays. The
// release program runs as a user runs it (its own X server, ALSA's jack
// plugin into a JACK server of its own) with a counter preloaded that counts
// every allocation of each thread (malloc and its kin, so operator new and
// the plug-ins' allocations too). From the moment deck A is heard, for the
// seconds asked, its tempo is raised five steps, a hot cue is set and the
// deck later jumps back to it (a seek), and a fresh track is loaded into
// deck B, which the deck worker then fills; the figures are the allocations
// each thread under real-time scheduling made in that time. (A pitch step or a
// scan, which changes the pitch, lets SoundTouch rebuild its filters, which
// allocates: they are left out.)
//   bench_realtime_allocations [seconds, default 20] [runs, default 2]
// The program is $BRANSOMELLE_EXE, or the build's own.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "allocation_table.h"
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
using bench::RealTimeThread;
using bench::RealTimeThreadsOf;

constexpr int kRate = 48000;
constexpr int kPeriodFrames = 256;

// Allocations by task id, as the table holds them now.
std::map<int, long long> ReadTable(const std::string& path) {
  std::map<int, long long> counts;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(AllocationTable)) return counts;
  const auto* table = reinterpret_cast<const AllocationTable*>(bytes.data());
  const int rows = std::min<int>(table->rowsTaken.load(), kAllocationTableRows);
  for (int i = 0; i < rows; ++i) counts[table->rows[i].threadId.load()] += table->rows[i].allocations.load();
  return counts;
}

bool LoadUntilInDecks(ProgramRun& run, const std::string& display, const std::string& keys, size_t tracks,
                      Clock::duration limit) {
  return Within(limit, [&] {
    return PressInMainWindow(display, keys) && Within(limit, [&] {
             return run.TracksInDecks() >= tracks && !WaitForWindow(display, "^Loading media file$", 0s);
           });
  });
}

std::string OneRun(double seconds) {
  XServer x;
  JackServer jack(UniqueJackServerName(), kPeriodFrames, true);
  ProgramRun run;
  if (std::string why = x.Start(); !why.empty()) return why;
  if (std::string why = jack.Start(); !why.empty()) return why;
  MediaSpec tone;
  tone.sampleRate = kRate;
  tone.seconds = seconds + 60.0;
  tone.frequenciesHz = {440.0};
  const std::string toneTrack = run.dir().File("tone.flac");
  MediaSpec shortSpec = tone;
  shortSpec.seconds = 10.0;
  const std::string shortTrack = run.dir().File("short.flac");
  const std::string freshTrack = run.dir().File("fresh.flac");
  if (!WriteMediaFile(toneTrack, tone) || !WriteMediaFile(shortTrack, shortSpec) ||
      !WriteMediaFile(freshTrack, shortSpec))
    return "cannot write the tracks";
  run.SeedPlaylist({shortTrack, toneTrack, freshTrack});
  const std::string tablePath = run.dir().File("allocations");
  run.Start(
      x.display(), AlsaJackConfig(run),
      {"JACK_DEFAULT_SERVER=" + jack.name(), std::string("LD_PRELOAD=") + BRANSOMELLE_ALLOCATION_COUNTER,
       "BRANSOMELLE_ALLOCATION_TABLE=" + tablePath,
       std::string("BRANSOMELLE_ALLOCATION_TRACE=") +
           (std::getenv("BRANSOMELLE_ALLOCATION_TRACE") ? std::getenv("BRANSOMELLE_ALLOCATION_TRACE") : "")});
  if (!LoadUntilInDecks(run, x.display(), "Down shift+Left", 1, 60s)) return "deck A did not load";
  if (!bench::PlayDeckAUntilHeard(jack, x.display())) return "deck A is not heard";

  const std::map<int, long long> before = ReadTable(tablePath);
  const auto start = Clock::now();
  const auto at = [&](double second) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(second * seconds / 20.0)));
  };
  for (int step = 1; step <= 5; ++step) {
    at(2.0 * step);
    PressInMainWindow(x.display(), "F4");
  }
  at(12.0);
  PressInMainWindow(x.display(), "z");  // hot cue 1 set where the deck is
  at(16.0);
  PressInMainWindow(x.display(), "z");  // back to the hot cue: a seek
  at(17.0);
  // The next row into deck B: made ready on the loader's thread, then filled
  // by the worker.
  const bool deckBLoaded = LoadUntilInDecks(run, x.display(), "Down shift+Right", 2, 10s);
  at(20.0);
  const std::vector<RealTimeThread> realTime = RealTimeThreadsOf(run.pid());
  const std::map<int, long long> after = ReadTable(tablePath);
  const bool stillHeard = bench::ProgramHeardOn(jack);

  long long all = 0;
  for (const auto& [thread, count] : after) all += count - (before.count(thread) ? before.at(thread) : 0);
  std::printf("  allocations of all threads in that time: %lld; deck A still heard: %s; deck B loaded: %s\n",
              all, stillHeard ? "yes" : "no", deckBLoaded ? "yes" : "no");
  if (realTime.empty()) std::printf("  no thread of the program runs under real-time scheduling\n");
  for (const RealTimeThread& thread : realTime) {
    const long long now = after.count(thread.threadId) ? after.at(thread.threadId) : 0;
    const long long then = before.count(thread.threadId) ? before.at(thread.threadId) : 0;
    std::printf("  %s (FIFO %d): %lld allocations in that time, %lld before\n", thread.name.c_str(),
                thread.priority, now - then, then);
  }
  if (std::getenv("BRANSOMELLE_ALLOCATION_TRACE")) std::printf("%s", run.Stderr().c_str());
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 20.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  setenv("BRANSOMELLE_EXE", BRANSOMELLE_EXE_DEFAULT, 0);
  std::printf("program: %s\n", std::getenv("BRANSOMELLE_EXE"));
  std::printf(
      "deck A plays for %.0f s from the moment it is heard: tempo up five steps, a hot cue set, a jump "
      "back to it, a fresh track loaded into deck B\n",
      seconds);
  int failed = 0;
  for (int r = 1; r <= runs; ++r) {
    std::printf("run %d:\n", r);
    const std::string failure = OneRun(seconds);
    if (!failure.empty()) {
      std::printf("  %s\n", failure.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
