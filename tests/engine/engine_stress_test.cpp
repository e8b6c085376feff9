// The deck worker, an audio thread calling the mixer, a UI thread ejecting,
// seeking and pressing keys, a thread swapping decks the way a load does, and
// the media loader preparing tracks and handing them over, all at once for a
// bounded time. Built with ThreadSanitizer: the test passes when it finishes
// without a data race or a deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"
#include "engine_test_helpers.h"
#include "fake_plugin_items.h"
#include "support/fake_pcm_source.h"
#include "support/fake_pitch_shift.h"

namespace {

constexpr double kRate = 48000.0;
constexpr auto kRunTime = std::chrono::milliseconds(2500);
// A loaded machine (or a sanitizer) slows every thread down; the run goes on
// until each thread has done its share, up to this limit.
constexpr auto kLongestRunTime = std::chrono::seconds(60);
constexpr long kLeastCallbacks = 100;
constexpr long kLeastActions = 100;
constexpr long kLeastLoads = 5;

// A one-second ramp, through a shifter with some latency.
void LoadTrack(int deckIndex) {
  engine::Deck* deck = engine::DeckAt(deckIndex);
  auto source = std::make_unique<testsupport::FakePcmSource>(testsupport::MakeRampSignal(48000), kRate);
  deck->length = source->GetLength();
  deck->source = std::move(source);
  deck->pitchShifter = std::make_unique<testsupport::FakePitchShift>(64);
  deck->loaded = true;
}

void EjectAndLoad(int deckIndex) {
  if (engine::IsDeckBusy(deckIndex)) return;
  engine::EjectDeck(deckIndex);
  LoadTrack(deckIndex);
}

void RandomAction(std::mt19937& random) {
  const int deck = static_cast<int>(random() % 2);
  const int n = 1 + static_cast<int>(random() % 4);
  switch (random() % 14) {
    case 0:
      engine::TogglePlayDeck(deck);
      engine::ReleasePlayDeck(deck);
      break;
    case 1:
      if (engine::Deck* d = engine::DeckAt(deck)) d->Seek((random() % 1200) / 1000.0 - 0.1);
      break;
    case 2:
      engine::ToggleReverseDeck(deck);
      break;
    case 3:
      engine::RewindDeck(deck);
      break;
    case 4:
      engine::SetRewindDeck(deck, false);
      engine::SetFastForwardDeck(deck, false);
      break;
    case 5:
      engine::FastForwardDeck(deck);
      break;
    case 6:
      engine::EnableCueDeck(deck);
      break;
    case 7:
      engine::ReleaseCueDeck(deck);
      break;
    case 8:
      engine::SetHotCueDeck(deck, n);
      break;
    case 9:
      engine::ReleaseHotCueDeck(deck, n);
      break;
    case 10:
      engine::ClearHotCueDeck(deck, n);
      break;
    case 11:
      engine::FaderSmallDeck(deck);
      break;
    case 12:
      (random() % 2 ? engine::IncreaseTempoDeck : engine::DecreaseTempoSmallDeck)(deck);
      break;
    case 13:
      EjectAndLoad(deck);
      break;
  }
}

TEST(EngineStressTest, WorkerMixerAndUserDoNotRace) {
  enginetest::ScopedSettings settings;          // home of the cache files
  settings.SetInt("ebur128_normalization", 1);  // so a measured gain reaches the decks too
  enginetest::RegisterFakeMediaPlugins();
  const char* tracks[] = {"/music/one.flac", "/music/two.flac", "/music/One.flac"};
  for (const char* track : tracks) {
    enginetest::SetFakeTrack(track, [] {
      return std::make_unique<testsupport::FakePcmSource>(testsupport::MakeConstantSignal(24000, 0.25, -0.25),
                                                          kRate);
    });
  }
  engine::PublishActiveSampleRate(kRate);
  engine::CreatePlayer();
  {
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    LoadTrack(engine::kDeckA);
    LoadTrack(engine::kDeckB);
  }

  std::atomic<bool> stop{false};
  std::atomic<long> callbacks{0};
  engine::DeckWorkerStop() = false;
  std::thread worker(engine::DeckWorkerThread);
  std::thread audio([&] {
    std::vector<double> buffer(512 * 2);
    while (!stop) {
      engine::MixDecks(buffer.data(), static_cast<int>(buffer.size()), 2);
      ++callbacks;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::thread loader([&] {
    std::mt19937 random(7);
    while (!stop) {
      {
        std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
        EjectAndLoad(static_cast<int>(random() % 2));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // The playlist asks for loads without the GlobalStateLock; the loader's own
  // thread runs the jobs.
  std::atomic<long> loads{0};
  std::thread playlist([&] {
    std::mt19937 random(11);
    while (!stop) {
      if (!engine::TheMediaLoader().IsPending()) {
        engine::TheMediaLoader().Load(tracks[random() % 3], static_cast<int>(random() % 2));
        ++loads;
      } else if (random() % 16 == 0) {
        engine::TheMediaLoader().Cancel();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  std::mt19937 random(1);
  long actions = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto enoughDone = [&] {
    return callbacks.load() > kLeastCallbacks && actions > kLeastActions && loads.load() > kLeastLoads;
  };
  while (std::chrono::steady_clock::now() < start + kRunTime ||
         (!enoughDone() && std::chrono::steady_clock::now() < start + kLongestRunTime)) {
    {
      std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
      RandomAction(random);
      // Keep both decks mostly playing so the mixer has work.
      for (int deck = 0; deck < 2; ++deck)
        if (random() % 8 == 0) engine::DeckAt(deck)->playing = true;
    }
    ++actions;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  stop = true;
  audio.join();
  loader.join();
  playlist.join();
  engine::TheMediaLoader().Shutdown();
  engine::DeckWorkerStop() = true;
  worker.join();
  engine::DestroyPlayer();
  engine::PublishActiveSampleRate(0.0);

  EXPECT_GT(callbacks.load(), kLeastCallbacks);
  EXPECT_GT(actions, kLeastActions);
  EXPECT_GT(loads.load(), kLeastLoads);
  enginetest::ForgetFakeTracks();
}

}  // namespace
