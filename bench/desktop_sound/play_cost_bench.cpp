// What playing one deck costs the processor on a desktop sound server, the
// program run as a user runs it: on an X server of its own, deck A playing a
// tone through ALSA's default device into a private PulseAudio or PipeWire
// server with a null sink. The processor time of each of the program's
// threads is read from /proc over the measured seconds and given as a share
// of one core, by thread name. mpv, where it is installed (apt-get install
// mpv; the project does not need it), then plays the same track through the
// same device and is measured the same way. Over the program's measured
// seconds the sink's monitor is recorded, and its silences of 10 ms and its
// discontinuities are counted by the recording's own time. Busy loops, one
// shell loop each, may run meanwhile. The program's output runs at the
// sample rate given ("wo_samplerate"), mpv's at the track's, 44100 Hz.
//   bench_play_cost [pulseaudio|pipewire, default pulseaudio] [seconds, default 20] [runs, default 3]
//                   [busy loops, default 0] [program's sample rate, default 44100]
// The program is $BRANSOMELLE_EXE, or the build's own.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/sound_server_run.h"
#include "common/sound_bench.h"
#include "support/child_process.h"
#include "support/desktop_sound_server/desktop_sound_server.h"
#include "support/desktop_sound_server/sound_recording.h"
#include "support/media_fixtures.h"
#include "support/process_cpu.h"
#include "support/program_run/program_run.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace testsupport;

constexpr auto kSettle = 3s;

ProcessCpu Measure(pid_t pid, double seconds) {
  return MeasureProcessCpu(pid, std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

void Print(const char* who, const ProcessCpu& cost) {
  std::printf("  %-12s %5.1f%% of a core:", who, cost.total);
  for (const auto& [name, share] : cost.byName)
    if (share >= 0.05) std::printf(" %s %.1f%%", name.c_str(), share);
  std::printf("\n");
}

bool OneRun(SoundServerKind kind, double seconds, int busy, int rate) {
  XServer x;
  DesktopSoundServer server(kind);
  ProgramRun run;
  if (std::string why = x.Start(); !why.empty())
    return std::printf("  no X server: %s\n", why.c_str()), false;
  if (std::string why = server.Start(); !why.empty())
    return std::printf("  no %s: %s\n", SoundServerName(kind), why.c_str()), false;
  MediaSpec tone;
  tone.seconds = seconds + 60.0;
  tone.frequenciesHz = {440.0};
  const std::string track = run.dir().File("tone.flac");
  if (!WriteMediaFile(track, tone)) return std::printf("  cannot write the track\n"), false;
  run.SeedPlaylist({track, track});
  WriteFileBytes(run.SettingsFile("bransomelle_wave.ini"),
                 "[bransomelle_wave]\nwo_samplerate=" + std::to_string(rate) + "\n");
  run.Start(x.display(), server.AlsaConfigPath(), server.ClientEnvironment());
  if (!LoadUntilInDecks(x, run, "Down shift+Left", 1) || !PressInMainWindow(x.display(), "d"))
    return std::printf("  deck A did not play\n"), false;
  std::this_thread::sleep_for(kSettle);
  {
    bench::BusyLoops loops(busy);
    server.StartRecording();
    Print("bransomelle", Measure(run.pid(), seconds));
    const ToneFaults faults = FindToneFaults(server.StopRecording(), 2, 48000, 440.0, 10.0);
    const bool box = WaitForWindow(x.display(), "^Bransomelle error$", 0s).has_value();
    // ALSA says so on stderr each time the device ran dry and was restarted.
    const std::string errors = run.Stderr();
    int underruns = 0;
    for (size_t at = errors.find("underrun occurred"); at != std::string::npos;
         at = errors.find("underrun occurred", at + 1))
      ++underruns;
    std::printf("  heard: %s; %d device underruns%s\n", Describe(faults).c_str(), underruns,
                box ? "; MESSAGE BOX UP" : "");
  }
  run.PressUntilEnded(x.display(), "ctrl+q");

  const std::string mpv = FindInPath("mpv");
  if (mpv.empty()) {
    std::printf("  mpv           not installed (apt-get install mpv to compare)\n");
    return true;
  }
  SpawnRequest request;
  request.argv = {mpv, "--no-config", "--no-video", "--really-quiet", "--ao=alsa", track};
  request.env = {"PATH=/usr/bin:/bin", "HOME=" + run.dir().path(),
                 "ALSA_CONFIG_PATH=" + server.AlsaConfigPath()};
  for (const std::string& entry : server.ClientEnvironment()) request.env.push_back(entry);
  Child player = Spawn(std::move(request));
  std::this_thread::sleep_for(kSettle);
  {
    bench::BusyLoops loops(busy);
    server.StartRecording();
    Print("mpv", Measure(player.pid(), seconds));
    const ToneFaults faults = FindToneFaults(server.StopRecording(), 2, 48000, 440.0, 10.0);
    std::printf("  heard: %s\n", Describe(faults).c_str());
  }
  player.Kill();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string serverName = argc > 1 ? argv[1] : "pulseaudio";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  const int busy = argc > 4 ? std::atoi(argv[4]) : 0;
  const int rate = argc > 5 ? std::atoi(argv[5]) : 44100;
  const SoundServerKind kind =
      serverName == "pipewire" ? SoundServerKind::kPipeWire : SoundServerKind::kPulseAudio;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!std::getenv("BRANSOMELLE_EXE")) ::setenv("BRANSOMELLE_EXE", BRANSOMELLE_EXE_DEFAULT, 1);
  std::printf(
      "one deck playing on %s at %d Hz, %.0f s measured after %lld s, %d runs, %d busy loops, load %s",
      SoundServerName(kind), rate, seconds, static_cast<long long>(kSettle.count()), runs, busy,
      ReadFileBytes("/proc/loadavg").c_str());
  for (int i = 0; i < runs; ++i) {
    std::printf("run %d\n", i + 1);
    if (!OneRun(kind, seconds, busy, rate)) return 1;
  }
  return 0;
}
