// The latencies the stream is opened at, in turn, until the device takes one.
#include "wave/wave_out_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One run of the fallback: how many attempts fail, the exact latencies that must be tried in
// order, and the result the caller gets.
struct OpenCase {
  const char* name;
  int attemptsRefused;  // the first this many attempts fail
  std::vector<double> expectedTries;
  int expectedResult;
};

// The search ends at the first latency that opens, so the length of expectedTries matters as much
// as its order. When all are refused, the error comes back to the caller.
TEST(OpenAtFallbackLatencies, TriesLowThenHighThenNoLatencyOnADevice) {
  PaDeviceInfo device = {};
  device.defaultLowOutputLatency = 0.008;
  device.defaultHighOutputLatency = 0.032;
  const OpenCase cases[] = {
      {"opens at once", 0, {0.008}, paNoError},
      {"refuses the low latency", 1, {0.008, 0.032}, paNoError},
      {"refuses both latencies", 2, {0.008, 0.032, 0.0}, paNoError},
      {"refuses everything", 3, {0.008, 0.032, 0.0}, paUnanticipatedHostError},
  };
  for (const OpenCase& c : cases) {
    std::vector<double> tries;
    const int result = OpenAtFallbackLatencies(device, OutputDeviceKind::kDevice, [&](double latency) {
      tries.push_back(latency);
      // The current attempt is already in tries when it is compared. With attemptsRefused at 1,
      // the first call sees size 1 and fails, the second sees size 2 and succeeds.
      return static_cast<int>(tries.size()) <= c.attemptsRefused ? paUnanticipatedHostError : paNoError;
    });
    EXPECT_EQ(tries, c.expectedTries) << c.name;
    EXPECT_EQ(result, c.expectedResult) << c.name;
  }
}

// Here the high latency comes before the low one, the reverse of a plain device, and zero is still
// the last resort.
TEST(OpenAtFallbackLatencies, TriesTheServerLatencyThenHighThenLowThenNoLatencyOnASoundServer) {
  PaDeviceInfo device = {};
  device.defaultLowOutputLatency = 0.008;
  device.defaultHighOutputLatency = 0.032;
  const OpenCase cases[] = {
      {"opens at once", 0, {kSoundServerLatency}, paNoError},
      {"refuses the server latency", 1, {kSoundServerLatency, 0.032}, paNoError},
      {"refuses everything", 4, {kSoundServerLatency, 0.032, 0.008, 0.0}, paUnanticipatedHostError},
  };
  for (const OpenCase& c : cases) {
    std::vector<double> tries;
    const int result = OpenAtFallbackLatencies(device, OutputDeviceKind::kSoundServer, [&](double latency) {
      tries.push_back(latency);
      return static_cast<int>(tries.size()) <= c.attemptsRefused ? paUnanticipatedHostError : paNoError;
    });
    EXPECT_EQ(tries, c.expectedTries) << c.name;
    EXPECT_EQ(result, c.expectedResult) << c.name;
  }
}

TEST(OutputDeviceKindFor, ADesktopServersDeviceIsASoundServerJacksIsNot) {
  struct KindCase {
    std::vector<std::string> servers;
    OutputDeviceKind kind;
  };
  // An empty list means a plain device. JACK's addresses also give a plain device, but "jack_" in
  // the middle of a name is not enough, as "/tmp/myjack_0" shows.
  const KindCase cases[] = {
      {{}, OutputDeviceKind::kDevice},
      {{"/run/user/1000/pulse/native"}, OutputDeviceKind::kSoundServer},
      {{"/run/user/1000/pipewire-0"}, OutputDeviceKind::kSoundServer},
      {{"@/tmp/.X11-unix/X0", "/run/user/1000/pipewire-0"}, OutputDeviceKind::kSoundServer},
      {{"/dev/shm/jack_default_0_0", "/dev/shm/jack_default_0_0"}, OutputDeviceKind::kDevice},
      {{"/dev/shm/jack_sound-1-2-0_0_0"}, OutputDeviceKind::kDevice},
      {{"/tmp/myjack_0"}, OutputDeviceKind::kSoundServer},
  };
  // back() on an empty vector is undefined, so the case without servers needs its own label.
  for (const KindCase& c : cases)
    EXPECT_EQ(OutputDeviceKindFor(c.servers), c.kind) << (c.servers.empty() ? "none" : c.servers.back());
}

// JACK's address counts as a server here although OutputDeviceKindFor treats its device as a plain
// one; the two answer different questions. The false rows include near misses:
// "pipewire-0-manager" goes on after the number, and "natives" has one letter too many.
TEST(IsSoundServerAddress, OnlyTheAddressesTheServersPlugInsConnectTo) {
  const struct {
    const char* address;
    bool server;
  } cases[] = {
      {"/run/user/1000/pulse/native", true},
      {"/tmp/run/pulse/native", true},
      {"/run/user/1000/pipewire-0", true},
      {"/dev/shm/jack_default_0_0", true},
      {"/run/dbus/system_bus_socket", false},
      {"@/tmp/dbus-Xh2kQ", false},
      {"@/tmp/.X11-unix/X0", false},
      {"/run/user/1000/at-spi/bus_0", false},
      {"/run/user/1000/pipewire-0-manager", false},
      {"/tmp/natives", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSoundServerAddress(c.address), c.server) << c.address;
}

TEST(OpenAtFallbackLatencies, AServerDeviceWithALongerHighLatencyStartsThere) {
  PaDeviceInfo device = {};
  device.defaultLowOutputLatency = 0.05;
  device.defaultHighOutputLatency = 0.2;
  std::vector<double> tries;
  OpenAtFallbackLatencies(device, OutputDeviceKind::kSoundServer, [&](double latency) {
    tries.push_back(latency);
    return paNoError;
  });
  // A single try of 0.2 shows that the longer high latency takes the place of kSoundServerLatency
  // at the front, and is not merely tried after it.
  EXPECT_EQ(tries, std::vector<double>{0.2});
}

}  // namespace
