/*
 * Runs a private jackd for a test and questions it from outside, by short-lived client connections
 * and by the jack_lsp and jack_rec tools. Start spawns the server and polls until a client can
 * connect; Ports and Record give the tools the same environment, so that they reach this server
 * and start none of their own. Kill, Pause and the destructor work on the same child process and
 * its flags. Two free functions judge the samples a recording yields.
 */
#include "support/jack_server/jack_server.h"

#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include "support/temp_dir.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(10);

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// The 16-bit PCM samples of a WAV file's data chunk.
std::vector<int16_t> WavSamples(const std::string& bytes) {
  std::vector<int16_t> samples;
  // The 12 bytes of RIFF, size and WAVE come before the first chunk.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (id == "data") {
      // Cut to the bytes present, should the chunk claim more than the file holds.
      const size_t end = std::min(bytes.size(), at + 8 + size);
      for (size_t i = at + 8; i + 2 <= end; i += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        samples.push_back(sample);
      }
      return samples;
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return samples;
}

}  // namespace

std::string UniqueJackServerName() {
  static std::atomic<int> count{0};
  // Process ids come round again within minutes on a busy machine, while a
  // server whose test was killed may live on under its name; the random part
  // keeps a new server from finding that one answering in its place.
  static const unsigned token = std::random_device{}();
  char name[64];
  std::snprintf(name, sizeof name, "sound-%d-%08x-%d", static_cast<int>(::getpid()), token, count++);
  return name;
}

JackServer::JackServer(std::string name, int periodFrames, bool realTime)
    : name_(std::move(name)),
      periodFrames_(periodFrames),
      realTime_(realTime),
      logPath_(TempFolder() + "/" + name_ + ".log"),
      recordingPath_(TempFolder() + "/" + name_ + ".wav") {}

std::vector<std::string> JackServer::Environment() const {
  return {"PATH=/usr/bin:/bin", "JACK_NO_START_SERVER=1", "JACK_DEFAULT_SERVER=" + name_};
}

JackServer::~JackServer() {
  if (leftStaleEntry_ && !server_.Unreaped()) Start();
  Kill(SIGTERM);
}

std::string JackServer::Start() {
  const std::string jackd = FindInPath("jackd");
  if (jackd.empty()) return "jackd is not installed (package jackd2)";
  if (FindInPath("jack_lsp").empty() || FindInPath("jack_rec").empty())
    return "jack_lsp or jack_rec is missing (package jackd2)";
  SpawnRequest request;
  request.argv = {jackd, "-n",    name_,    realTime_ ? "-R" : "--no-realtime", "-d", "dummy", "-r", "48000",
                  "-p",  std::to_string(periodFrames_)};
  request.env = Environment();
  request.stderrPath = logPath_;
  server_ = Spawn(request);
  if (!server_.Unreaped()) return "jackd did not start";
  // Cleared only once the process runs, so a start that fails earlier leaves the destructor to try
  // again.
  leftStaleEntry_ = false;
  const auto deadline = Clock::now() + kStartLimit;
  while (Clock::now() < deadline) {
    jack_status_t status;
    jack_client_t* probe = jack_client_open(
        "probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, name_.c_str());
    if (probe) {
      jack_client_close(probe);
      return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Kill(SIGTERM);
  return "jackd did not answer: " + Log();
}

void JackServer::Kill(int signal) {
  if (!server_.Unreaped()) return;
  // A stopped process does not act on SIGTERM until it is continued, so the wait below would run
  // to its limit.
  Resume();
  server_.Signal(signal);
  server_.WaitForExit(std::chrono::seconds(10));
  leftStaleEntry_ = signal == SIGKILL;
}

std::string JackServer::Log() const { return ReadFileBytes(logPath_); }

std::vector<std::string> JackServer::Ports() const {
  SpawnRequest request;
  request.argv = {FindInPath("jack_lsp")};
  request.env = Environment();
  std::vector<std::string> ports;
  const std::optional<std::string> listed = OutputOf(std::move(request), std::chrono::seconds(10));
  if (!listed) return ports;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ports.push_back(line);
  return ports;
}

// Matches from the start of the full name, client:port, so "app" also finds the ports of "app2";
// pass "app:" for one client.
std::vector<std::string> JackServer::PortsOf(const std::string& clientPrefix) const {
  std::vector<std::string> ports;
  for (const std::string& port : Ports())
    if (port.rfind(clientPrefix, 0) == 0) ports.push_back(port);
  return ports;
}

// Tries to take the name itself: getting it proves that it was free. A failure counts as a
// registered client only if JACK reports the name as not unique, so an unreachable server gives
// false.
bool JackServer::HasClient(const std::string& clientName) const {
  // A client without ports shows nowhere, but its name is taken.
  jack_status_t status;
  jack_client_t* probe = jack_client_open(
      clientName.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName | JackServerName),
      &status, name_.c_str());
  if (probe) {
    jack_client_close(probe);
    return false;
  }
  return (status & JackNameNotUnique) != 0;
}

void JackServer::Pause() { paused_ = server_.Signal(SIGSTOP); }

void JackServer::Resume() {
  if (paused_) server_.Signal(SIGCONT);
  paused_ = false;
}

void JackServer::Stall(std::chrono::milliseconds time) {
  Pause();
  std::this_thread::sleep_for(time);
  Resume();
}

// Deletes the last recording first, so that a run that writes nothing cannot return old samples.
// jack_rec gets 10 seconds beyond the recording time, whose fraction is dropped: 2.5 gives a limit
// of 12. The 16-bit format asked for is the one WavSamples reads.
std::vector<int16_t> JackServer::Record(const std::vector<std::string>& ports, double seconds) const {
  ::unlink(recordingPath_.c_str());
  SpawnRequest request;
  request.argv = {FindInPath("jack_rec"), "-f", recordingPath_, "-d", std::to_string(seconds), "-b", "16"};
  request.argv.insert(request.argv.end(), ports.begin(), ports.end());
  request.env = Environment();
  if (!OutputOf(std::move(request),
                std::chrono::seconds(10) +
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::duration<double>(seconds))))
    return {};
  return WavSamples(ReadFileBytes(recordingPath_));
}

double JackServer::RecordPeak(const std::vector<std::string>& ports, double seconds) const {
  return PeakOf(Record(ports, seconds));
}

double PeakOf(const std::vector<int16_t>& samples) {
  if (samples.empty()) return -1.0;
  double peak = 0.0;
  for (const int16_t sample : samples) peak = std::max(peak, std::abs(sample / 32768.0));
  return peak;
}

// Compares each sample with the one a period later and counts the matches in a row. With 2
// channels, periods of 256 frames and a minimum of 1024, lag is 512 and the run must reach 2048.
// The run must also hold a nonzero sample, which keeps silence out. The signal played must not
// itself repeat every period, or it matches as well.
bool HoldsARepeatedBlock(const std::vector<int16_t>& samples, int channels, int periodFrames,
                         int minimumFrames) {
  const size_t lag = static_cast<size_t>(periodFrames) * channels;
  size_t run = 0;
  bool audible = false;
  // Written as a sum because size() - lag would wrap round for a recording shorter than one
  // period.
  for (size_t i = 0; i + lag < samples.size(); ++i) {
    if (samples[i] != samples[i + lag]) {
      run = 0;
      audible = false;
      continue;
    }
    audible = audible || samples[i] != 0;
    if (++run >= static_cast<size_t>(minimumFrames) * channels && audible) return true;
  }
  return false;
}

}  // namespace testsupport
