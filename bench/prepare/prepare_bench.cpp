// A generated five-minute stereo 44.1 kHz FLAC prepared at 48 kHz with the
// default settings (resampler_sinc 64, antidote 0, ebur128_mode 2) and
// loudness normalisation on, so that the measurement runs, against the
// ffmpeg command doing the same decoding and resampling on one thread:
//   ffmpeg -threads 1 -i track.flac -af aresample=48000:filter_size=64 -f s16le -y /dev/null
// The two run interleaved (preparation, ffmpeg, preparation, ffmpeg, ...)
// after one warm-up pair, so that both sides see the same machine; the
// medians of both sides and their ratio are printed, then the time each
// stage of the preparation takes alone. Last, both decks play while the
// track is prepared as many times as there were pairs, and the periods in
// which a deck ran dry are counted.
//   bench_prepare [seconds of audio, default 300] [pairs, default 7, at least 5]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decks_while_preparing.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "preparation_stages.h"
#include "support/child_process.h"
#include "support/media_fixtures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFileRate = 44100;
constexpr int kOutputRate = 48000;
constexpr int kResamplerSinc = 64;
constexpr int kAntidote = 0;
constexpr int kMinPairs = 5;
constexpr int kStageRuns = 3;
constexpr double kQuietSeconds = 3.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Wall time and processor time of one run; on a loaded machine the
// processor time still tells what the run itself cost.
struct RunTime {
  double wall = -1.0;
  double processor = -1.0;
};

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return 0.0;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Runs the command with an argument vector (no shell); its wall and
// processor time in seconds, negative when it did not run or failed.
RunTime TimeCommand(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  RunTime time;
  if (spawned != 0) return time;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return time;
  time.wall = Seconds(Clock::now() - start);
  time.processor = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return time;
}

// Encoded in a child process, so that the peak memory printed is the
// preparation's own.
bool WriteTrack(const std::string& track, double seconds) {
  testsupport::MediaSpec spec;
  spec.codec = testsupport::MediaCodec::Flac;
  spec.sampleRate = kFileRate;
  spec.seconds = seconds;
  spec.frequenciesHz = {440.0, 554.37};
  spec.amplitudes = {0.4, 0.3};
  const pid_t encoder = fork();
  if (encoder == 0) {
    std::string error;
    const bool written = testsupport::WriteMediaFile(track, spec, &error);
    if (!written) std::fprintf(stderr, "cannot write the track: %s\n", error.c_str());
    _exit(written ? 0 : 1);
  }
  int status = 1;
  return encoder > 0 && waitpid(encoder, &status, 0) == encoder && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// One preparation into deck A, writing its files anew: the eject first
// deletes the last run's files. Negative when the deck did not get the
// track.
RunTime TimePreparation(const std::string& track) {
  engine::MediaLoader& loader = engine::TheMediaLoader();
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    engine::EjectDeckA();
  }
  const auto start = Clock::now();
  const double processorStart = ProcessorSeconds();
  loader.Load(track, engine::kDeckA);
  loader.RunPendingJob();
  RunTime time;
  time.wall = Seconds(Clock::now() - start);
  time.processor = ProcessorSeconds() - processorStart;
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  return engine::DeckAt(engine::kDeckA)->loaded ? time : RunTime{};
}

void PrintStages(const bench::StageSeconds& stages, double preparation) {
  std::printf("stages alone (median of %d, the job's blocks of 4096 values):\n", kStageRuns);
  std::printf("  decode (demux, decode, stereo doubles at %d Hz)  %.3f s\n", kFileRate, stages.decode);
  std::printf("  resample (sinc %d, %d -> %d Hz)               %.3f s\n", kResamplerSinc, kFileRate,
              kOutputRate, stages.resample);
  std::printf("  cache write (16-bit)                             %.3f s\n", stages.cacheWrite);
  std::printf("  peaks                                            %.3f s\n", stages.peaks);
  std::printf("  loudness (mode 2: momentary, short-term, integrated) %.3f s\n", stages.loudness);
  std::printf(
      "  sum of the stages %.3f s; the whole preparation (median) %.3f s, in which the decoder\n"
      "  decodes on FFmpeg's threads while the loader's thread does the other stages\n",
      stages.Sum(), preparation);
}

void PrintGaps(const char* phase, const bench::DeckGaps& gaps) {
  std::printf("  %s: %.1f s, %d periods, short: deck A %d, deck B %d\n", phase, gaps.seconds, gaps.periods,
              gaps.shortDeckA, gaps.shortDeckB);
}

void PrintDecks(const bench::DecksWhilePreparing& decks) {
  std::printf(
      "decks while preparing: both decks play the track from its cache (tempo 1.1, pitch 1.05, deck B\n"
      "  in reverse), the deck worker thread fills them and a %s thread mixes 512 frames\n"
      "  per period; a short period is one in which a playing deck had less than 512 frames queued\n"
      "  (%d processors)\n",
      decks.realTimeMixer ? "real-time" : "normal-priority", decks.cores);
  PrintGaps("no preparation", decks.quiet);
  char phase[64];
  std::snprintf(phase, sizeof phase, "%d preparations", decks.preparations);
  PrintGaps(phase, decks.preparing);
}

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 300.0;
  const int pairs = argc > 2 ? std::max(kMinPairs, std::atoi(argv[2])) : 7;
  char folderTemplate[] = "/tmp/bransomelle-bench-XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::string folder = std::string(folderTemplate) + "/";
  IniFile settings(folder + "bransomelle.ini");
  settings.WriteIniInt("resampler_sinc", kResamplerSinc, "preferences");
  settings.WriteIniInt("antidote", kAntidote, "preferences");
  settings.WriteIniInt("ebur128_mode", 2, "preferences");
  settings.WriteIniInt("ebur128_normalization", 1, "preferences");
  program::SetSettingsFolder(folder);
  program::SetSettings(&settings);

  const std::string track = folder + "track.flac";
  if (!WriteTrack(track, audioSeconds)) return 1;
  const double peakBefore = PeakMegabytes();
  if (!platform::IsRegularFile(std::string(BRANSOMELLE_PLUGIN_DIR) + "bransomelle-gen.so")) {
    std::fprintf(stderr, "the decoder plug-in is not built\n");
    return 1;
  }
  const std::string ffmpeg = testsupport::FindInPath("ffmpeg");
  if (ffmpeg.empty()) {
    std::fprintf(stderr, "ffmpeg is not installed: nothing to compare with\n");
    return 1;
  }
  const std::vector<std::string> command = {
      "ffmpeg",
      "-nostdin",
      "-threads",
      "1",
      "-i",
      track,
      "-af",
      "aresample=" + std::to_string(kOutputRate) + ":filter_size=" + std::to_string(kResamplerSinc),
      "-f",
      "s16le",
      "-y",
      "/dev/null"};

  pluginhost::LoadPluginsFrom(BRANSOMELLE_PLUGIN_DIR);
  engine::PublishActiveSampleRate(kOutputRate);
  engine::CreatePlayer();
  engine::MediaLoader& loader = engine::TheMediaLoader();
  loader.SetBackgroundThreadEnabled(false);

  std::printf(
      "track: %.0f s stereo %d Hz FLAC, prepared at %d Hz (antidote %d, resampler_sinc %d, "
      "ebur128_mode 2, normalisation on)\n",
      audioSeconds, kFileRate, kOutputRate, kAntidote, kResamplerSinc);
  std::printf(
      "against: ffmpeg -threads 1 -i track.flac -af aresample=%d:filter_size=%d -f s16le -y /dev/null\n",
      kOutputRate, kResamplerSinc);
  std::printf("load average before: %s\n", LoadAverage().c_str());

  // A warm-up pair that is not counted: the first runs pay for the page
  // cache and the lazily built filters.
  bool failed = TimePreparation(track).wall < 0.0 || TimeCommand(ffmpeg, command).wall < 0.0;
  std::vector<double> prepared, decoded, preparedProcessor, decodedProcessor;
  for (int pair = 0; pair < pairs && !failed; ++pair) {
    const RunTime ours = TimePreparation(track);
    const RunTime theirs = TimeCommand(ffmpeg, command);
    failed = ours.wall < 0.0 || theirs.wall < 0.0;
    prepared.push_back(ours.wall);
    decoded.push_back(theirs.wall);
    preparedProcessor.push_back(ours.processor);
    decodedProcessor.push_back(theirs.processor);
    std::printf("pair %d: preparation %.3f s (processor %.3f s), ffmpeg %.3f s (processor %.3f s)\n",
                pair + 1, ours.wall, ours.processor, theirs.wall, theirs.processor);
  }
  if (failed) {
    std::fprintf(stderr, "a run failed (the deck did not get the track, or ffmpeg did not run)\n");
    return 1;
  }
  const double ours = Median(prepared);
  const double theirs = Median(decoded);
  std::printf("preparation median of %d: %.3f s = %.0f x real time (processor %.3f s)\n", pairs, ours,
              audioSeconds / ours, Median(preparedProcessor));
  std::printf("ffmpeg median of %d: %.3f s (processor %.3f s)\n", pairs, theirs, Median(decodedProcessor));
  std::printf("ratio of medians preparation / ffmpeg: %.2f (aim: 1.5 or less); of processor times %.2f\n",
              ours / theirs, Median(preparedProcessor) / Median(decodedProcessor));
  std::printf("integrated loudness %.2f LUFS, gain %.2f dB\n", loader.loudness().figures().integrated,
              loader.loudness().figures().gainDb);
  std::printf("peak memory: %.1f MB (%.1f MB before the preparation)\n", PeakMegabytes(), peakBefore);

  PrintStages(bench::TimeStages(track, kFileRate, kOutputRate, kAntidote, folder, kStageRuns), ours);

  const std::string secondTrack = folder + "track-2.flac";
  std::error_code copyError;
  std::filesystem::copy_file(track, secondTrack, copyError);
  const bench::DecksWhilePreparing decks =
      copyError ? bench::DecksWhilePreparing{}
                : bench::PlayDecksWhilePreparing(track, secondTrack, kOutputRate, kQuietSeconds, pairs);
  if (!decks.ok) {
    std::fprintf(stderr, "the decks could not be loaded and played\n");
    return 1;
  }
  PrintDecks(decks);
  std::printf("load average after: %s\n", LoadAverage().c_str());

  loader.Shutdown();
  engine::DestroyPlayer();
  engine::PublishActiveSampleRate(0.0);
  program::SetSettings(nullptr);
  std::filesystem::remove_all(folderTemplate);
  return 0;
}
