/*
 * Helps the sound benchmarks load the machine, start deck A and judge what was recorded. Deck A is
 * started by key presses, each checked by listening on the program's JACK ports, so a benchmark
 * begins with sound known to flow. Silences are then found by one pass over the recorded samples.
 */
#include "common/sound_bench.h"

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "app/sound_server_run.h"
#include "support/temp_dir.h"

namespace bench {

namespace {

constexpr int kSilentLevel = 1;  // of 32767

}  // namespace

std::vector<Silence> SilencesIn(const std::vector<int16_t>& samples, int rate, double shortestMs) {
  const size_t shortest = static_cast<size_t>(rate * shortestMs / 1000.0);
  std::vector<Silence> silences;
  const size_t frames = samples.size() / 2;
  size_t silentSince = 0;
  bool silent = false;
  // Runs one step past the last frame: that extra step counts as not quiet, so a silence reaching
  // the end of the recording is closed too.
  for (size_t frame = 0; frame <= frames; ++frame) {
    const bool quiet = frame < frames && std::abs(samples[2 * frame]) <= kSilentLevel &&
                       std::abs(samples[2 * frame + 1]) <= kSilentLevel;
    if (quiet && !silent) silentSince = frame;
    // At rate 1000 and 10 ms the shortest run is 10 frames. Frames 5 to 19 quiet and 20 loud give
    // 20 - 5 = 15 frames, stored as 15 ms at 0.005 s.
    if (!quiet && silent && frame - silentSince >= shortest)
      silences.push_back({static_cast<double>(silentSince) / rate, (frame - silentSince) * 1000.0 / rate});
    silent = quiet;
  }
  return silences;
}

BusyLoops::BusyLoops(int count) {
  for (int i = 0; i < count; ++i) {
    testsupport::SpawnRequest request;
    // The colon is built into the shell, so each loop spins in a single process and starts no
    // others.
    request.argv = {"/bin/sh", "-c", "while :; do :; done"};
    loops_.push_back(testsupport::Spawn(std::move(request)));
  }
}

std::string LoadAverage() {
  std::istringstream fields(testsupport::ReadFileBytes("/proc/loadavg"));
  std::string one, five, fifteen;
  fields >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::vector<RealTimeThread> RealTimeThreadsOf(pid_t pid) {
  std::vector<RealTimeThread> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const pid_t tid = static_cast<pid_t>(std::stoi(task.path().filename().string()));
    sched_param parameters{};
    // A thread may end after it was listed; the call then returns -1, which is not SCHED_FIFO, and
    // the thread is left out.
    if (sched_getscheduler(tid) != SCHED_FIFO || sched_getparam(tid, &parameters) != 0) continue;
    std::string name = testsupport::ReadFileBytes(task.path().string() + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    threads.push_back({tid, name, parameters.sched_priority});
  }
  return threads;
}

bool ProgramHeardOn(const testsupport::JackServer& jack) {
  const std::vector<std::string> ports = jack.PortsOf("bransomelle");
  return ports.size() == 2 && jack.RecordPeak(ports, 0.5) > 0.01;
}

bool PlayDeckAUntilHeard(const testsupport::JackServer& jack, const std::string& display) {
  using namespace std::chrono_literals;
  const auto heard = [&] { return ProgramHeardOn(jack); };
  bool playing = false;
  // A press that could not be sent skips the wait but still uses up one of the three tries.
  for (int press = 0; press < 3 && !playing; ++press)
    playing = testsupport::PressInMainWindow(display, "d") && testsupport::Within(5s, heard);
  return playing;
}

}  // namespace bench
