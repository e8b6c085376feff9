// Both decks loaded from generated in-memory tracks, played at tempo 1.1 and
// pitch 1.05 through the pitch-shift plug-in (a pass-through stand-in when the
// plug-in is not built), driven the way the audio system drives them: a worker
// pass, then one 512-frame mixer call, period after period.
//   bench_engine [seconds of audio, default 20]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "platform/paths.h"
#include "pluginhost/lookups.h"
#include "pluginhost/pitch_shift.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/registries.h"
#include "support/fake_pcm_source.h"
#include "support/fake_pitch_shift.h"

namespace {

using Clock = std::chrono::steady_clock;

// The one rate used for the tones, the engine's published rate and the conversion between
// callbacks and seconds. If these differed, the played seconds and the period printed at the end
// would be wrong.
constexpr double kRate = 48000.0;
constexpr int kFramesPerCallback = 512;

// Interleaved stereo, with the right channel the negative of the left, so the two channels always
// differ except at zero crossings.
std::vector<double> Tone(double seconds, double hz) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<double> values(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double x = 0.5 * std::sin(2.0 * M_PI * hz * i / kRate);
    values[2 * i] = x;
    values[2 * i + 1] = -x;
  }
  return values;
}

// Sets up a deck by writing its fields directly, so the caller must hold the global state lock.
// Returns whether the real plug-in supplied the shifter; otherwise the pass-through one is
// installed and the timings leave out the cost of pitch shifting.
bool LoadDeck(int deckIndex, double seconds, double hz) {
  engine::Deck* deck = engine::DeckAt(deckIndex);
  std::unique_ptr<PitchShift> shifter(NewPitchShift());
  const bool real = shifter != nullptr;
  if (!real) shifter = std::make_unique<testsupport::FakePitchShift>();
  auto source = std::make_unique<testsupport::FakePcmSource>(Tone(seconds, hz), kRate);
  // Read before the next line moves the source away and leaves this pointer null.
  deck->length = source->GetLength();
  deck->source = std::move(source);
  deck->pitchShifter = std::move(shifter);
  deck->loaded = true;
  deck->tempo = 1.1;
  deck->shift = 1.05;
  deck->playing = true;
  return real;
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
  // Without the plug-in the loader would only complain that there is none.
  if (platform::IsRegularFile(std::string(BRANSOMELLE_PLUGIN_DIR) + "bransomelle-st.so"))
    pluginhost::LoadPluginsFrom(BRANSOMELLE_PLUGIN_DIR);
  engine::PublishActiveSampleRate(kRate);
  engine::CreatePlayer();
  bool realShifter = false;
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    // Long enough that neither deck ends during the run at tempo 1.1.
    realShifter = LoadDeck(engine::kDeckA, audioSeconds * 1.2 + 1.0, 440.0);
    LoadDeck(engine::kDeckB, audioSeconds * 1.2 + 1.0, 523.25);
  }

  // Whole periods only: 20 s gives 1875 callbacks. The one-second minimum gives 93, so the mean
  // below never divides by zero.
  const int callbacks = static_cast<int>(audioSeconds * kRate / kFramesPerCallback);
  std::vector<double> buffer(kFramesPerCallback * 2);
  Clock::duration workerTime{}, mixTotal{}, mixMax{};
  for (int i = 0; i < callbacks; ++i) {
    // Three clock readings split each period, so that the middle one ends the worker's share and
    // begins the mixer's with no gap between them.
    const auto start = Clock::now();
    engine::RunDeckWorkerPass();
    const auto mixed = Clock::now();
    // The size passed is in samples, 1024 for 512 stereo frames.
    engine::MixDecks(buffer.data(), static_cast<int>(buffer.size()), 2);
    const auto end = Clock::now();
    workerTime += mixed - start;
    mixTotal += end - mixed;
    mixMax = std::max(mixMax, end - mixed);
  }

  // Counted from the callbacks made, not the seconds asked for: 93 callbacks are 0.992 s.
  const double played = callbacks * static_cast<double>(kFramesPerCallback) / kRate;
  const double workerSeconds = std::chrono::duration<double>(workerTime).count();
  const double periodUs = kFramesPerCallback / kRate * 1e6;
  std::printf("pitch shifter: %s\n",
              realShifter ? "pitch_shift:SoundTouch" : "pass-through stand-in (plug-in not built)");
  std::printf("audio played: %.1f s on each of 2 decks at tempo 1.1, pitch 1.05, %g Hz\n", played, kRate);
  std::printf("deck worker: %.3f s for both decks = %.1f x real time\n", workerSeconds,
              workerSeconds > 0 ? played / workerSeconds : 0.0);
  std::printf("MixDecks (%d frames): mean %.2f us, max %.2f us, period %.0f us (max uses %.2f%%)\n",
              kFramesPerCallback, Microseconds(mixTotal) / callbacks, Microseconds(mixMax), periodUs,
              100.0 * Microseconds(mixMax) / periodUs);

  // The player goes before the plug-in modules, because a deck may own a shifter whose code lives
  // in one of them, and destroying it after the module is unloaded would run code that is gone.
  engine::DestroyPlayer();
  engine::PublishActiveSampleRate(0.0);
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
  pluginhost::ClearHostFunctionRegistry();
  return 0;
}
