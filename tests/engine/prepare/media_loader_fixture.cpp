/*
 * Gives the loader tests their paths, signals and set-up. AddTrack registers a maker of fake
 * sources under a path, and Prepare then loads that path and runs the job on the test's own
 * thread. The loader and the fake plug-ins outlive a single test, so TearDown puts back what a
 * test may have changed.
 */
#include "media_loader_fixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/paths.h"

namespace loadertest {

std::string CacheOf(const std::string& path) { return engine::CachePathFor(path, false); }
std::string PeaksOf(const std::string& path) { return engine::PeaksPathFor(CacheOf(path)); }
bool Exists(const std::string& path) { return platform::IsRegularFile(path); }

std::vector<double> Sine(double seconds, double rate) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i)
    values[2 * i] = values[2 * i + 1] = 0.5 * std::sin(2 * M_PI * 440.0 * i / rate);
  return values;
}

void AddTrack(const std::string& path, std::vector<double> values, double rate,
              std::function<void(FakePcmSource&)> adjust) {
  // The samples are captured by value because the maker runs later, once for each source that is
  // opened, and each source needs its own copy.
  enginetest::SetFakeTrack(path, [values, rate, adjust] {
    auto source = std::make_unique<FakePcmSource>(values, rate);
    if (adjust) adjust(*source);
    return source;
  });
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 4000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

void MediaLoaderTest::SetUp() {
  enginetest::EngineTest::SetUp();
  enginetest::RegisterFakeMediaPlugins();
  Loader().SetBackgroundThreadEnabled(false);
}

void MediaLoaderTest::TearDown() {
  // Shutdown comes first: a job still running on the loader's thread may use the fake tracks and
  // the player that the lines below take away.
  Loader().Shutdown();
  Loader().SetBackgroundThreadEnabled(false);
  Loader().SetFileRemover(nullptr);
  enginetest::SetFakeTaggerWatcher(nullptr);
  enginetest::ForgetFakeTracks();
  enginetest::SetFakeShifterAvailable(true);
  enginetest::EngineTest::TearDown();
}

void MediaLoaderTest::Prepare(const std::string& path, int deckIndex) {
  Loader().Load(path, deckIndex);
  Loader().RunPendingJob();
  EXPECT_FALSE(Loader().IsPending());
}

}  // namespace loadertest
