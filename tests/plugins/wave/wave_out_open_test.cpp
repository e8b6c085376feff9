// The latencies the stream is opened at, in turn, until the device takes one.
#include "wave/wave_out_open.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct OpenCase {
  const char* name;
  int attemptsRefused;  // the first this many attempts fail
  std::vector<double> expectedTries;
  int expectedResult;
};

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
      return static_cast<int>(tries.size()) <= c.attemptsRefused ? paUnanticipatedHostError : paNoError;
    });
    EXPECT_EQ(tries, c.expectedTries) << c.name;
    EXPECT_EQ(result, c.expectedResult) << c.name;
  }
}

TEST(OpenAtFallbackLatencies, TriesHighThenLowThenNoLatencyOnASoundServer) {
  PaDeviceInfo device = {};
  device.defaultLowOutputLatency = 0.008;
  device.defaultHighOutputLatency = 0.032;
  const OpenCase cases[] = {
      {"opens at once", 0, {0.032}, paNoError},
      {"refuses the high latency", 1, {0.032, 0.008}, paNoError},
      {"refuses everything", 3, {0.032, 0.008, 0.0}, paUnanticipatedHostError},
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

}  // namespace
