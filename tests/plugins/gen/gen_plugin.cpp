/*
 * Opens the built plug-in module, enters it with a fake host and keeps the factories it registers,
 * so that tests can create sources, taggers and pictures without the real program. The host
 * callbacks are plain functions with no context argument, so CallEntry passes them its settings
 * through file-level variables and holds a lock while the entry runs. Numeric answers are looked
 * up in g_values at the moment of the call, so a test sets them before it creates an object. The
 * remaining functions drain a source and measure frequency and level in the interleaved stereo
 * values it gave.
 */
#include "gen_plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "support/temp_dir.h"

extern "C" {
#include <libavutil/log.h>
}

namespace gentest {
namespace {

FakeHostValues g_values;
// Set only while CallEntry runs. While it is null, FakeRegister still answers 1 but records
// nothing.
std::vector<Registration>* g_registered = nullptr;
std::vector<std::string> g_missing;

double FakeHardwareSampleRate() { return g_values.outputRate.load(); }
int FakeResamplerSinc() { return g_values.resamplerSinc.load(); }
int FakeDiskReadMode() { return g_values.readMode.load(); }
int FakeDiskReadBufferSize() { return g_values.readBufferBytes.load(); }
int FakeDiskReadBuffers() { return g_values.readBuffers.load(); }

void* FakeGetFunc(const char* name) {
  // Withheld names are looked at first, so a name in g_missing gets null even though the fake has
  // a function for it.
  if (std::find(g_missing.begin(), g_missing.end(), name) != g_missing.end()) return nullptr;
  if (!std::strcmp(name, HOST_FN_GET_HARDWARE_SAMPLE_RATE))
    return reinterpret_cast<void*>(FakeHardwareSampleRate);
  if (!std::strcmp(name, HOST_FN_GET_RESAMPLER_SINC)) return reinterpret_cast<void*>(FakeResamplerSinc);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_MODE)) return reinterpret_cast<void*>(FakeDiskReadMode);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFER_SIZE))
    return reinterpret_cast<void*>(FakeDiskReadBufferSize);
  if (!std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFERS)) return reinterpret_cast<void*>(FakeDiskReadBuffers);
  return nullptr;
}

int FakeRegister(const char* name, const void* record) {
  if (!name || !record) return 0;
  if (g_registered) g_registered->push_back({name, record});
  return 1;
}

}  // namespace

FakeHostValues& HostValues() { return g_values; }

void ResetHostValues() {
  // Atomics cannot be copied, so a fresh FakeHostValues cannot be assigned. These numbers repeat
  // the struct's initial values and must change together with them.
  g_values.outputRate = 44100.0;
  g_values.resamplerSinc = 64;
  g_values.readMode = 2;
  g_values.readBufferBytes = 262144;
  g_values.readBuffers = 3;
}

GenPlugin& GenPlugin::Get() {
  // Built at the first call and kept until the process exits. The module is not closed, so the
  // factory pointers stay valid for every test.
  static GenPlugin plugin;
  return plugin;
}

GenPlugin::GenPlugin() {
  // Damaged fixtures make FFmpeg complain; only real errors are of interest.
  av_log_set_level(AV_LOG_FATAL);
  std::string path = testsupport::ProgramDir() + "/plugins/bransomelle-gen.so";
  // RTLD_NOW resolves the module's functions here, so an undefined one fails the load instead of a
  // later test. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
    return;
  }
  entry_ = reinterpret_cast<PluginEntryFunc>(dlsym(module_, BRANSOMELLE_PLUGIN_ENTRY_NAME));
  std::vector<Registration> registered;
  // The null test must come first, because CallEntry calls through entry_.
  if (!entry_ || CallEntry(FakeHost{}, &registered) != 1) {
    ADD_FAILURE() << "the entry refused a complete host";
    return;
  }
  for (const auto& item : registered) {
    if (item.name == "pcmsrc") pcm_ = static_cast<const PcmSourceFactory*>(item.record);
    if (item.name == "tagger") tagger_ = static_cast<const TaggerFactory*>(item.record);
    if (item.name == "apic") apic_ = static_cast<const AttachedPictureFactory*>(item.record);
  }
}

int GenPlugin::CallEntry(const FakeHost& fake, std::vector<Registration>* registered) const {
  static std::mutex entryLock;
  // g_missing and g_registered are shared by all calls, so two entries at once would mix their
  // hosts and registrations.
  std::lock_guard<std::mutex> hold(entryLock);
  PluginHost host{};
  host.version = fake.version;
  host.GetFunc = fake.withGetFunc ? FakeGetFunc : nullptr;
  host.Register = fake.withRegister ? FakeRegister : nullptr;
  g_missing = fake.missing;
  g_registered = registered;
  int result = entry_(module_, &host);
  // The vector belongs to the caller and may be gone soon after the return, so no later
  // registration may reach it.
  g_registered = nullptr;
  g_missing.clear();
  return result;
}

std::vector<double> ReadAll(PcmSource* source, int chunk) {
  std::vector<double> all;
  std::vector<double> buffer(static_cast<size_t>(chunk));
  // A generous cap: a source that never ends fails the test instead of hanging it.
  for (int calls = 0; calls < 1000000; ++calls) {
    int got = source->GetSamples(buffer.data(), chunk);
    if (got <= 0) break;
    // GetSamples counts single values, not frames, and the last block may be short. What lies
    // beyond got is left over from an earlier block.
    all.insert(all.end(), buffer.begin(), buffer.begin() + got);
  }
  return all;
}

double MeasureFrequency(const std::vector<double>& stereo, int channel, double rate, size_t first,
                        size_t last) {
  last = std::min(last, stereo.size() / 2);
  size_t firstCrossing = 0, lastCrossing = 0;
  int crossings = 0;
  for (size_t i = first + 1; i < last; ++i) {
    double a = stereo[(i - 1) * 2 + channel], b = stereo[i * 2 + channel];
    // Only rising crossings count, one per period. A sample of exactly 0 belongs to the upper
    // side, so it is not counted twice.
    if (a < 0.0 && b >= 0.0) {
      if (crossings == 0) firstCrossing = i;
      lastCrossing = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // n crossings enclose n - 1 periods. At 48000 Hz, 11 crossings from frame 48 to frame 528 give
  // 10 * 48000 / 480 = 1000 Hz.
  return (crossings - 1) * rate / static_cast<double>(lastCrossing - firstCrossing);
}

double Rms(const std::vector<double>& stereo, int channel, size_t first, size_t last) {
  last = std::min(last, stereo.size() / 2);
  // Also keeps last - first, which is unsigned, from wrapping round or being a zero divisor.
  if (last <= first) return 0.0;
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) sum += stereo[i * 2 + channel] * stereo[i * 2 + channel];
  return std::sqrt(sum / static_cast<double>(last - first));
}

}  // namespace gentest
