// Five minutes of stereo 44.1 kHz audio, as FLAC and as a 192 kbit/s MP3,
// decoded to 48 kHz doubles through the plug-in's "pcmsrc" the way track
// preparation reads it (4096 values a call). Prints seconds and times real
// time for each and, when the ffmpeg command is installed, the same work done
// by it and the ratio of the two. Making the files is kept out of the timing.
#include <dlfcn.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pluginhost/plugin_host.h"
#include "support/child_process.h"
#include "support/media_fixtures.h"

extern "C" {
#include <libavutil/log.h>
}

// POSIX leaves this declaration to the program; it hands our environment on to the ffmpeg process.
extern char** environ;

namespace {

constexpr double kSeconds = 300.0;
constexpr double kOutputRate = 48000.0;

// These five answer the plug-in's questions about the host's settings. GetFunc passes them as
// untyped pointers, so the compiler cannot check their signatures: each must keep the return type
// the plug-in calls it with.
double OutputRate() { return kOutputRate; }
int ResamplerSinc() { return 64; }
int ReadMode() { return 2; }
int ReadBufferBytes() { return 262144; }
int ReadBuffers() { return 3; }

// Filled by Register while the plug-in's entry function runs. It points at the plug-in's own
// record, not a copy, so the module must stay loaded; nothing here closes it.
const PcmSourceFactory* g_pcmsrc = nullptr;

void* GetFunc(const char* name) {
  if (!std::strcmp(name, HOST_FN_GET_HARDWARE_SAMPLE_RATE)) return reinterpret_cast<void*>(OutputRate);
  if (!std::strcmp(name, HOST_FN_GET_RESAMPLER_SINC)) return reinterpret_cast<void*>(ResamplerSinc);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_MODE)) return reinterpret_cast<void*>(ReadMode);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFER_SIZE)) return reinterpret_cast<void*>(ReadBufferBytes);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFERS)) return reinterpret_cast<void*>(ReadBuffers);
  return nullptr;
}

// Each registration is answered with 1, though only "pcmsrc" is kept.
int Register(const char* name, const void* record) {
  if (!std::strcmp(name, "pcmsrc")) g_pcmsrc = static_cast<const PcmSourceFactory*>(record);
  return 1;
}

bool LoadPlugin() {
  std::string path = std::string(BRANSOMELLE_PLUGIN_DIR) + "/bransomelle-gen.so";
  // RTLD_NOW binds the functions here, so a missing symbol is reported at once and no binding
  // falls into the timed decoding.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  auto entry = reinterpret_cast<PluginEntryFunc>(dlsym(module, BRANSOMELLE_PLUGIN_ENTRY_NAME));
  // The host record lives on this stack frame, so a pointer to it must not be used after the
  // function returns.
  PluginHost host{kPluginHostVersion, nullptr, Register, GetFunc};
  // The order matters: a null entry must not be called, and g_pcmsrc is set only during the call.
  return entry && entry(module, &host) == 1 && g_pcmsrc;
}

double Elapsed(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds to decode the whole file through the plug-in; negative on failure.
double DecodeWithPlugin(const std::string& path, long* frames) {
  // Started before the file is opened, since the ffmpeg figure includes opening it as well.
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<PcmSource> source(g_pcmsrc->CreateFromFile(path.c_str()));
  if (!source) return -1.0;
  std::vector<double> buffer(4096);
  long values = 0;
  // Values are counted over both channels: 300 s at 48 kHz is 28,800,000 values, or 14,400,000
  // frames. Zero or a negative count ends the loop, so the printed frame count shows whether the
  // whole track came out.
  for (int got; (got = source->GetSamples(buffer.data(), 4096)) > 0;) values += got;
  *frames = values / 2;
  return Elapsed(start);
}

// Seconds for the ffmpeg command to do the same work; negative on failure.
double DecodeWithCommand(const std::string& ffmpeg, const std::string& path) {
  // Raw 64-bit floats at 48 kHz match what the plug-in delivers, and /dev/null keeps disk writes
  // out of the time. With -nostdin the command leaves the terminal's input alone.
  std::vector<std::string> args = {ffmpeg, "-v",    "error", "-nostdin", "-i", path,
                                   "-ar",  "48000", "-f",    "f64le",    "-y", "/dev/null"};
  // The pointers lead into the strings of args, which must stay unchanged until the process is
  // spawned. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // posix_spawn does not search PATH, so ffmpeg must be the path already found.
  if (posix_spawn(&child, ffmpeg.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1.0;
  int status = 0;
  // Waiting for the exit puts the command's start-up and end into its time. An end by a signal
  // counts as a failure, like a non-zero status.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return Elapsed(start);
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  if (!LoadPlugin()) return 1;
  // A writable array, because mkdtemp replaces the X's in place; the folder's name is read from it
  // afterwards.
  char pattern[] = "/tmp/bransomelle-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;

  // Sample rate and channels are left at the fixture's defaults, on which the "44.1 kHz stereo"
  // label rests.
  testsupport::MediaSpec spec;
  spec.seconds = kSeconds;
  spec.frequenciesHz = {440.0, 660.0};
  spec.amplitudes = {0.4, 0.3};
  struct Input {
    const char* label;
    std::string path;
  } inputs[] = {{"FLAC 44.1 kHz stereo", folder + "/bench.flac"}, {"MP3 192 kbit/s", folder + "/bench.mp3"}};
  std::printf("making %.0f s test files...\n", kSeconds);
  std::string error;
  if (!testsupport::WriteMediaFile(inputs[0].path, spec, &error)) {
    std::fprintf(stderr, "flac: %s\n", error.c_str());
    return 1;
  }
  // The rest of the spec is kept, so both files hold the same tones for the same length.
  spec.codec = testsupport::MediaCodec::Mp3;
  spec.mp3BitRate = 192000;
  if (!testsupport::WriteMediaFile(inputs[1].path, spec, &error)) {
    std::fprintf(stderr, "mp3: %s\n", error.c_str());
    return 1;
  }

  const std::string ffmpeg = testsupport::FindInPath("ffmpeg");
  int status = 0;
  for (const Input& input : inputs) {
    long frames = 0;
    double plugin = DecodeWithPlugin(input.path, &frames);
    if (plugin < 0) {
      std::fprintf(stderr, "%s: the plug-in could not decode it\n", input.label);
      // A plug-in failure makes the exit status 1 but the next file is still measured; a failing
      // ffmpeg only loses the comparison.
      status = 1;
      continue;
    }
    std::printf("%-22s pcmsrc  %7.3f s  %7.1f x real time  (%ld frames at 48 kHz)\n", input.label, plugin,
                kSeconds / plugin, frames);
    if (ffmpeg.empty()) continue;
    double command = DecodeWithCommand(ffmpeg, input.path);
    if (command < 0) {
      std::printf("%-22s ffmpeg  failed\n", input.label);
      continue;
    }
    // With 1.5 s for the plug-in and 3.0 s for ffmpeg the ratio is 0.50, and the plug-in's speed
    // 300 / 1.5 = 200 times real time. Below 1 the plug-in is the faster.
    std::printf("%-22s ffmpeg  %7.3f s  %7.1f x real time  pcmsrc/ffmpeg time %.2f\n", input.label, command,
                kSeconds / command, plugin / command);
  }
  if (ffmpeg.empty()) std::printf("(the ffmpeg command is not installed: no comparison)\n");
  std::error_code ignored;
  // With the error code a failed removal neither throws nor changes the exit status.
  std::filesystem::remove_all(folder, ignored);
  return status;
}
