#pragma once
// Load jobs driven by the test against stand-ins of the decoder and
// pitch-shift plug-ins: a player with two decks, a settings folder of the
// test's own, and tracks that are paths given a maker of fake sources.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../engine_test_helpers.h"
#include "../fake_plugin_items.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"

namespace loadertest {

using enginetest::ScopedSettings;
using testsupport::FakePcmSource;

inline engine::MediaLoader& Loader() { return engine::TheMediaLoader(); }

std::string CacheOf(const std::string& path);
std::string PeaksOf(const std::string& path);
bool Exists(const std::string& path);

// A stereo sine at 0.5 of full scale.
std::vector<double> Sine(double seconds, double rate);

void AddTrack(const std::string& path, std::vector<double> values, double rate = 48000.0,
              std::function<void(FakePcmSource&)> adjust = nullptr);

// Polls for up to four seconds.
bool WaitFor(const std::function<bool()>& condition);

// The loader's thread is off: a test runs each job with Prepare or
// RunPendingJob.
class MediaLoaderTest : public enginetest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Prepare(const std::string& path, int deckIndex);

  ScopedSettings settings;
};

}  // namespace loadertest
