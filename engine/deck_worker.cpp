#include "engine/deck_worker.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/audio_thread/mixer.h"
#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/real_time_thread.h"
#include "platform/thread_priority.h"

namespace engine {

namespace {

// Blocks one deck may render in one pass. Far more than 200 ms needs at any
// tempo; it only keeps a shifter that never answers from holding the
// GlobalStateLock until the whole track is decoded.
constexpr int kMaxBlocksPerPass = 256;
// Passes between two looks at the audio thread's scheduling (about 50 ms).
constexpr int kPassesBetweenFollows = 50;

void FillDeck(Deck& deck) {
  for (int blocks = 0; blocks < kMaxBlocksPerPass && deck.BufferLevel(); ++blocks) {
    if (deck.NextRenderWaitsForDisk() || !deck.RenderBlock()) break;
  }
}

// The scheduling the worker has taken: -1 before the first, else its
// real-time priority (0: normal).
class AudioThreadFollower {
 public:
  void StartAtNormalPriority() {
    platform::LowerCurrentThreadNice();
    applied_ = 0;
  }
  void Follow() {
    const int audioPriority = platform::RealTimePriorityOf(AudioThreadId());
    if (audioPriority < 0) return;  // no audio thread (yet, or any more)
    const int wanted = DeckWorkerPriorityFor(audioPriority);
    if (wanted == applied_) return;
    if (wanted > 0 && platform::RequestRealTimeScheduling(wanted) > 0) {
      applied_ = wanted;
      return;
    }
    if (wanted > 0 && !refusalTold_) {
      platform::ReportRealTimeRefusal("deck worker", wanted);
      refusalTold_ = true;
    }
    platform::UseNormalScheduling();
    applied_ = 0;
  }

 private:
  int applied_ = -1;
  bool refusalTold_ = false;  // once per start of the audio system
};

}  // namespace

std::atomic<bool>& DeckWorkerStop() {
  static std::atomic<bool> stop{false};
  return stop;
}

void RunDeckWorkerPass() {
  std::lock_guard<GlobalStateMutex> lock(GlobalStateLock());
  Player* player = ThePlayer();
  if (!player) return;
  for (Deck* deck : player->decks) {
    if (!deck) continue;
    deck->HandleEndOfTrack();
    FillDeck(*deck);
  }
}

int DeckWorkerPriorityFor(int audioThreadPriority) {
  return audioThreadPriority >= 2 ? audioThreadPriority - 1 : 0;
}

int DeckWorkerThread() {
  AudioThreadFollower follower;
  follower.StartAtNormalPriority();
  platform::NameCurrentThread("deck worker");
  platform::MarkCurrentThread(platform::RealTimeThread::kDeckWorker);
  for (unsigned pass = 0; !DeckWorkerStop(); ++pass) {
    if (pass % kPassesBetweenFollows == 0) follower.Follow();
    RunDeckWorkerPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace engine
