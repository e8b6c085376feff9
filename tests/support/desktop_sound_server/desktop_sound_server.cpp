/*
 * Runs a private PulseAudio or PipeWire server in a temporary folder and records what its sink "t"
 * plays. The constructor writes the ALSA configuration; Start launches the processes for the kind
 * and polls Answers until "t" is the default sink. The tools and servers started here share
 * Environment, whose paths lead into that folder, which keeps them off the user's own session.
 * Kill ends the server and its helpers but leaves the D-Bus daemon for the next Start; EndAll ends
 * that too. StartRecording and StopRecording belong in pairs around the playing.
 */
#include "support/desktop_sound_server/desktop_sound_server.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "support/desktop_sound_server/sound_recording.h"

namespace testsupport {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// Applies twice for PipeWire: once to the wait for its socket, and afresh to the wait for its
// answer in Start.
constexpr auto kStartLimit = 15s;
// What StopRecording leaves out: 0.1 s of the recorder's 48 kHz stereo.
constexpr size_t kRecorderStartSamples = 4800 * 2;

constexpr char kPipeWirePlugin[] = PIPEWIRE_ALSA_PLUGIN_DIR "/libasound_module_pcm_pipewire.so";

}  // namespace

const char* SoundServerName(SoundServerKind kind) {
  return kind == SoundServerKind::kPulseAudio ? "PulseAudio" : "PipeWire";
}

DesktopSoundServer::DesktopSoundServer(SoundServerKind kind)
    : kind_(kind), runtime_(dir_.File("runtime")), alsaConfig_(dir_.File("alsa.conf")) {
  ::mkdir(runtime_.c_str(), 0700);
  ::mkdir(dir_.File("home").c_str(), 0700);
  // For PulseAudio this file is read after the system's alsa.conf and only redirects the defaults.
  // For PipeWire it is read alone, so it must also say which library provides the type "pipewire".
  if (kind_ == SoundServerKind::kPulseAudio) {
    WriteFileBytes(alsaConfig_, "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
  } else {
    WriteFileBytes(alsaConfig_, std::string("pcm_type.pipewire { lib \"") + kPipeWirePlugin +
                                    "\" }\n"
                                    "pcm.!default { type pipewire }\nctl.!default { type null }\n");
  }
}

DesktopSoundServer::~DesktopSoundServer() {
  // The recorder is a client of the server, so it goes before the server does; EndAll does not
  // touch it.
  recorder_.Kill();
  EndAll();
}

std::string DesktopSoundServer::AlsaConfigPath() const {
  // The system's alsa.conf loads the pulseaudio package's hook, which makes
  // PulseAudio's plug-in the default device whenever a PulseAudio server
  // answers, and pipewire-pulse does: behind it the PipeWire runs would play
  // through PulseAudio's plug-in, not through PipeWire's own as a PipeWire
  // desktop (which has no pulseaudio package) does.
  if (kind_ == SoundServerKind::kPipeWire) return alsaConfig_;
  return "/usr/share/alsa/alsa.conf:" + alsaConfig_;
}

std::vector<std::string> DesktopSoundServer::ClientEnvironment() const {
  return {"PULSE_SERVER=unix:" + runtime_ + "/pulse/native", "PIPEWIRE_RUNTIME_DIR=" + runtime_};
}

// Built from nothing, not copied from the test's environment: a variable a server or tool needs
// has to be listed here.
std::vector<std::string> DesktopSoundServer::Environment() const {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                  "HOME=" + dir_.File("home"),
                                  "XDG_RUNTIME_DIR=" + runtime_,
                                  "XDG_CONFIG_HOME=" + dir_.File("home/config"),
                                  "XDG_STATE_HOME=" + dir_.File("home/state"),
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime_ + "/bus",
                                  "ALSA_CONFIG_PATH=" + AlsaConfigPath()};
  for (const std::string& entry : ClientEnvironment()) env.push_back(entry);
  return env;
}

std::string DesktopSoundServer::Log() const { return ReadFileBytes(dir_.File("server.log")); }

bool DesktopSoundServer::Answers() const {
  SpawnRequest request;
  request.argv = {FindInPath("pactl"), "get-default-sink"};
  request.env = Environment();
  const std::optional<std::string> sink = OutputOf(std::move(request), 5s);
  // pactl prints the name and a newline, so "t\n" passes while a longer name such as "tone\n" does
  // not. No output at all means that pactl failed or took over 5 s.
  return sink && sink->rfind("t", 0) == 0 && (sink->size() == 1 || (*sink)[1] == '\n');
}

std::string DesktopSoundServer::Start() {
  if (FindInPath("pactl").empty() || FindInPath("parecord").empty())
    return "pactl or parecord is missing (package pulseaudio-utils)";
  // Both return "" once their processes are spawned, which does not yet mean that the server is
  // ready; the loop below finds that out.
  const std::string why = kind_ == SoundServerKind::kPulseAudio ? StartPulseAudio() : StartPipeWire();
  if (!why.empty()) {
    // A failed start may have left some processes running, such as the D-Bus daemon; ending them
    // lets Start be called again.
    EndAll();
    return why;
  }
  const auto deadline = Clock::now() + kStartLimit;
  while (Clock::now() < deadline) {
    if (Answers()) return "";
    if (kind_ == SoundServerKind::kPipeWire) {
      // The null sink is the PulseAudio front end's to make, once it answers.
      SpawnRequest request;
      request.argv = {FindInPath("pactl"), "load-module", "module-null-sink", "sink_name=t", "rate=48000"};
      request.env = Environment();
      // Loading succeeds only once the front end accepts commands; until then the loop sleeps and
      // tries again. After it succeeds, the continue asks Answers at once, without the sleep.
      if (OutputOf(request, 5s)) {
        request.argv = {FindInPath("pactl"), "set-default-sink", "t"};
        OutputOf(std::move(request), 5s);
        continue;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  EndAll();
  return std::string(SoundServerName(kind_)) + " did not answer: " + Log();
}

std::string DesktopSoundServer::StartPulseAudio() {
  const std::string pulseaudio = FindInPath("pulseaudio");
  if (pulseaudio.empty()) return "pulseaudio is not installed (package pulseaudio)";
  const std::string script = dir_.File("server.pa");
  WriteFileBytes(script,
                 "load-module module-null-sink sink_name=t rate=48000\n"
                 "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                     runtime_ + "/pulse/native\nset-default-sink t\n");
  ::mkdir((runtime_ + "/pulse").c_str(), 0700);
  SpawnRequest request;
  // -n keeps the default start-up script out, so only the modules of server.pa load.
  // --daemonize=no keeps the server in the spawned process, whose pid is the one that Kill and
  // Pause signal; --exit-idle-time=-1 keeps it up while no client is connected.
  request.argv = {pulseaudio, "-n",  "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
                  "-F",       script};
  request.env = Environment();
  request.stderrPath = dir_.File("server.log");
  server_ = Spawn(request);
  // Tells only whether the spawn worked: a server that exits straight away shows up in Start as
  // one that never answers, with its log in the message.
  return server_.Unreaped() ? "" : "pulseaudio did not start";
}

std::string DesktopSoundServer::StartPipeWire() {
  for (const char* tool : {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon"})
    if (FindInPath(tool).empty())
      return std::string(tool) + " is not installed (packages pipewire, wireplumber, pipewire-pulse, dbus)";
  if (::access(kPipeWirePlugin, R_OK) != 0)
    return std::string("PipeWire's ALSA plug-in is not at ") + kPipeWirePlugin + " (scripts/install-deps.sh)";
  SpawnRequest request;
  request.env = Environment();
  request.stderrPath = dir_.File("dbus.log");
  request.argv = {FindInPath("dbus-daemon"), "--session", "--nofork",
                  "--address=unix:path=" + runtime_ + "/bus"};
  // Kill leaves the D-Bus daemon running, so a second Start keeps the one it has; another could
  // not share its socket address.
  if (!dbus_.Unreaped()) dbus_ = Spawn(request);
  // A server that was killed leaves its socket behind.
  ::unlink((runtime_ + "/pipewire-0").c_str());
  request.stderrPath = dir_.File("server.log");
  request.argv = {FindInPath("pipewire")};
  server_ = Spawn(request);
  if (!dbus_.Unreaped() || !server_.Unreaped()) return "pipewire did not start";
  const auto deadline = Clock::now() + kStartLimit;
  // The helpers are clients of pipewire, so they are started only when its socket exists. With the
  // old socket removed above, a file found here comes from the new process.
  while (::access((runtime_ + "/pipewire-0").c_str(), F_OK) != 0) {
    if (Clock::now() >= deadline) return "pipewire made no socket: " + Log();
    std::this_thread::sleep_for(50ms);
  }
  for (const char* helper : {"wireplumber", "pipewire-pulse"}) {
    // The request is reused, so each helper needs its own argv and log path; otherwise it would
    // truncate the log of the process before it.
    request.argv = {FindInPath(helper)};
    request.stderrPath = dir_.File(std::string(helper) + ".log");
    helpers_.push_back(Spawn(request));
  }
  return "";
}

void DesktopSoundServer::Kill(int signal) {
  // A stopped process does not act on SIGTERM until it is continued, so without this the wait
  // below would run its full 10 s and end in SIGKILL.
  Resume();
  server_.Signal(signal);
  // The result is not needed: by its return the child has been reaped, by SIGKILL if 10 s were not
  // enough.
  server_.WaitForExit(10s);
  for (Child& helper : helpers_) {
    helper.Signal(SIGTERM);
    helper.WaitForExit(10s);
  }
  helpers_.clear();
}

void DesktopSoundServer::EndAll() {
  Kill(SIGTERM);
  dbus_.Signal(SIGTERM);
  dbus_.WaitForExit(10s);
}

// paused_ is set only if the signal went out, so Resume has no effect on a server that is not
// running.
void DesktopSoundServer::Pause() { paused_ = server_.Signal(SIGSTOP); }

void DesktopSoundServer::Resume() {
  if (paused_) server_.Signal(SIGCONT);
  paused_ = false;
}

bool DesktopSoundServer::StartRecording() {
  // Ends a recorder left from an earlier call, and the old file goes too, so that StopRecording
  // cannot return samples of a previous run.
  recorder_.Kill();
  ::unlink(dir_.File("recording.wav").c_str());
  SpawnRequest request;
  request.argv = {FindInPath("parecord"),
                  "-d",
                  "t.monitor",
                  "--rate=48000",
                  "--channels=2",
                  "--format=s16le",
                  "--latency-msec=20",
                  "--file-format=wav",
                  dir_.File("recording.wav")};
  request.env = Environment();
  request.stderrPath = dir_.File("recorder.log");
  recorder_ = Spawn(request);
  return recorder_.Unreaped();
}

std::vector<int16_t> DesktopSoundServer::StopRecording() {
  // SIGTERM rather than SIGKILL lets parecord finish by itself; the file is read only after it has
  // been reaped, when nothing writes to it any more.
  recorder_.Signal(SIGTERM);
  recorder_.WaitForExit(10s);
  std::vector<int16_t> samples = WavFileSamples(ReadFileBytes(dir_.File("recording.wav")));
  // The cut is 4800 frames * 2 channels = 9600 samples; min keeps it inside a shorter recording,
  // which then comes back empty.
  samples.erase(samples.begin(), samples.begin() + std::min(samples.size(), kRecorderStartSamples));
  return samples;
}

}  // namespace testsupport
