#include "decks_while_preparing.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio_thread/mixer.h"
#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/media_loader.h"

namespace bench {
namespace {

constexpr int kFramesPerPeriod = 512;
constexpr int kChannels = 2;
constexpr int64_t kPeriodBytes = int64_t{kFramesPerPeriod} * kChannels * sizeof(double);
constexpr double kTempo = 1.1;
constexpr double kShift = 1.05;
// Deck B plays backwards from here, far from both ends of a long track.
constexpr double kReverseStartShare = 0.8;
// Real-time like the output's stream callback; a priority the system
// refuses leaves the thread at normal priority, which the result tells.
constexpr int kMixerPriority = 70;

bool LoadDeck(const std::string& track, int deckIndex) {
  engine::MediaLoader& loader = engine::TheMediaLoader();
  loader.Load(track, deckIndex);
  loader.RunPendingJob();
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  return engine::DeckAt(deckIndex) && engine::DeckAt(deckIndex)->loaded;
}

bool StartPlaying() {
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  engine::Deck* a = engine::DeckAt(engine::kDeckA);
  engine::Deck* b = engine::DeckAt(engine::kDeckB);
  if (!a || !b) return false;
  b->Seek(b->length * kReverseStartShare);
  engine::ToggleReverseDeck(engine::kDeckB);
  for (engine::Deck* deck : {a, b}) {
    deck->tempo = kTempo;
    deck->shift = kShift;
    deck->playing = true;
  }
  return true;
}

void StopPlaying() {
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  engine::StopDeck(engine::kDeckA);
  engine::StopDeck(engine::kDeckB);
}

int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Mixes a period at each period's deadline and counts the periods in which a
// deck that plays had less than the period queued. The counts go to the
// phase that is current at that period.
class PeriodMixer {
 public:
  explicit PeriodMixer(double outputRate) : period_(kFramesPerPeriod / outputRate) {}

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool realTime() const { return realTime_; }

  // Starts counting into gaps (null: not counting); returns when the mixer
  // has taken it.
  void CountInto(DeckGaps* gaps) {
    std::lock_guard<std::mutex> lock(phaseLock_);
    gaps_ = gaps;
  }

 private:
  void Run() {
    sched_param priority{};
    priority.sched_priority = kMixerPriority;
    realTime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    std::vector<double> buffer(static_cast<size_t>(kFramesPerPeriod) * kChannels);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto step = static_cast<long>(period_ * 1e9);
    while (!stop_) {
      deadline.tv_nsec += step;
      while (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
      std::lock_guard<std::mutex> lock(phaseLock_);
      if (gaps_) {
        ++gaps_->periods;
        if (Short(engine::kDeckA)) ++gaps_->shortDeckA;
        if (Short(engine::kDeckB)) ++gaps_->shortDeckB;
      }
      engine::MixDecks(buffer.data(), static_cast<int>(buffer.size()), kChannels);
    }
  }

  // Read the way the mixer reads it: the deck's own fields, no GlobalStateLock.
  static bool Short(int deckIndex) {
    engine::Deck* deck = engine::DeckAt(deckIndex);
    return deck && deck->playing && deck->QueuedBytes() < kPeriodBytes;
  }

  const double period_;
  std::atomic<bool> stop_{false};
  bool realTime_ = false;
  std::mutex phaseLock_;
  DeckGaps* gaps_ = nullptr;
  std::thread thread_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

DecksWhilePreparing PlayDecksWhilePreparing(const std::string& playedTrack, const std::string& preparedTrack,
                                            double outputRate, double quietSeconds, int preparations) {
  DecksWhilePreparing result;
  result.cores = Cores();
  if (!LoadDeck(playedTrack, engine::kDeckA) || !LoadDeck(playedTrack, engine::kDeckB) || !StartPlaying())
    return result;

  engine::DeckWorkerStop() = false;
  std::thread worker(engine::DeckWorkerThread);
  PeriodMixer mixer(outputRate);
  mixer.Start();
  // The worker fills both decks before anything is counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  auto start = std::chrono::steady_clock::now();
  mixer.CountInto(&result.quiet);
  std::this_thread::sleep_for(std::chrono::duration<double>(quietSeconds));
  mixer.CountInto(nullptr);
  result.quiet.seconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  mixer.CountInto(&result.preparing);
  engine::MediaLoader& loader = engine::TheMediaLoader();
  for (int run = 0; run < preparations; ++run) {
    loader.Load(preparedTrack, engine::kDeckA);
    loader.RunPendingJob();
  }
  mixer.CountInto(nullptr);
  result.preparing.seconds = SecondsSince(start);
  result.preparations = preparations;

  mixer.Stop();
  engine::DeckWorkerStop() = true;
  worker.join();
  StopPlaying();
  result.realTimeMixer = mixer.realTime();
  result.ok = true;
  return result;
}

}  // namespace bench
