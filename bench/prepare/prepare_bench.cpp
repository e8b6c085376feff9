// A generated five-minute stereo 44.1 kHz FLAC prepared at 48 kHz with the
// default settings (resampler_sinc 64, antidote 0, ebur128_mode 2) and
// loudness normalisation on, so that the measurement runs; then, when the
// ffmpeg command is installed, ffmpeg decoding the same file to 48 kHz 16-bit
// into /dev/null, and the ratio of the two.
//   bench_prepare [seconds of audio, default 300]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/global_state_lock.h"
#include "engine/media_loader.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "support/media_fixtures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::string FindInPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Runs the command with an argument vector (no shell); its wall time in
// seconds, or a negative value when it did not run or failed.
double TimeCommand(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = Seconds(Clock::now() - start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 300.0;
  char folderTemplate[] = "/tmp/bransomelle-bench-XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::string folder = std::string(folderTemplate) + "/";
  IniFile settings(folder + "bransomelle.ini");
  settings.WriteIniInt("resampler_sinc", 64, "preferences");
  settings.WriteIniInt("antidote", 0, "preferences");
  settings.WriteIniInt("ebur128_mode", 2, "preferences");
  settings.WriteIniInt("ebur128_normalization", 1, "preferences");
  program::SetSettingsFolder(folder);
  program::SetSettings(&settings);

  testsupport::MediaSpec spec;
  spec.codec = testsupport::MediaCodec::Flac;
  spec.sampleRate = 44100;
  spec.seconds = audioSeconds;
  spec.frequenciesHz = {440.0, 554.37};
  spec.amplitudes = {0.4, 0.3};
  const std::string track = folder + "track.flac";
  // Encoded in a child process, so that the peak memory below is the
  // preparation's own.
  const pid_t encoder = fork();
  if (encoder == 0) {
    std::string error;
    const bool written = testsupport::WriteMediaFile(track, spec, &error);
    if (!written) std::fprintf(stderr, "cannot write the track: %s\n", error.c_str());
    _exit(written ? 0 : 1);
  }
  int encoderStatus = 1;
  if (encoder < 0 || waitpid(encoder, &encoderStatus, 0) != encoder || !WIFEXITED(encoderStatus) ||
      WEXITSTATUS(encoderStatus) != 0)
    return 1;
  const double peakBefore = PeakMegabytes();

  if (!platform::IsRegularFile(std::string(BRANSOMELLE_PLUGIN_DIR) + "bransomelle-gen.so")) {
    std::fprintf(stderr, "the decoder plug-in is not built\n");
    return 1;
  }
  pluginhost::LoadPluginsFrom(BRANSOMELLE_PLUGIN_DIR);
  engine::PublishActiveSampleRate(48000.0);
  engine::CreatePlayer();
  engine::MediaLoader& loader = engine::TheMediaLoader();
  loader.SetBackgroundThreadEnabled(false);

  // The shortest of three runs, each writing its files anew (the eject
  // before a run deletes the last run's files), against the shortest of
  // three ffmpeg runs: the machine is shared, single runs vary.
  constexpr int kRuns = 3;
  double prepared = 1e30;
  bool loaded = true;
  for (int run = 0; run < kRuns; ++run) {
    {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      engine::EjectDeckA();
    }
    const auto start = Clock::now();
    loader.Load(track, engine::kDeckA);
    loader.RunPendingJob();
    prepared = std::min(prepared, Seconds(Clock::now() - start));
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    loaded = loaded && engine::DeckAt(engine::kDeckA)->loaded;
  }

  std::printf("track: %.0f s stereo 44100 Hz FLAC, prepared at 48000 Hz (antidote 0, sinc 64, mode 2)\n",
              audioSeconds);
  std::printf("preparation (best of %d): %.2f s = %.1f x real time, deck %s\n", kRuns, prepared,
              audioSeconds / prepared, loaded ? "loaded" : "NOT loaded");
  std::printf("integrated loudness %.2f LUFS, gain %.2f dB\n", loader.loudness().figures().integrated,
              loader.loudness().figures().gainDb);
  std::printf("peak memory: %.1f MB (%.1f MB before the preparation)\n", PeakMegabytes(), peakBefore);

  const std::string ffmpeg = FindInPath("ffmpeg");
  if (ffmpeg.empty()) {
    std::printf("ffmpeg: not installed, no comparison\n");
  } else {
    double decoded = 1e30;
    for (int run = 0; run < kRuns && decoded > 0.0; ++run) {
      decoded = std::min(decoded, TimeCommand(ffmpeg, {"ffmpeg", "-i", track, "-ar", "48000", "-f", "s16le",
                                                       "-y", "/dev/null"}));
    }
    if (decoded > 0.0) {
      std::printf(
          "ffmpeg -ar 48000 -f s16le (best of 3): %.2f s; preparation / ffmpeg = %.2f (aim: 1.5 or less)\n",
          decoded, prepared / decoded);
    } else {
      std::printf("ffmpeg: did not run\n");
    }
  }

  loader.Shutdown();
  engine::DestroyPlayer();
  engine::PublishActiveSampleRate(0.0);
  program::SetSettings(nullptr);
  std::filesystem::remove_all(folderTemplate);
  return 0;
}
