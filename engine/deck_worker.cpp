#include "engine/deck_worker.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "platform/thread_priority.h"

namespace engine {

namespace {

// Blocks one deck may render in one pass. Far more than 200 ms needs at any
// tempo; it only keeps a shifter that never answers from holding the
// GlobalStateLock until the whole track is decoded.
constexpr int kMaxBlocksPerPass = 256;

void FillDeck(Deck& deck) {
  for (int blocks = 0; blocks < kMaxBlocksPerPass && deck.BufferLevel(); ++blocks) {
    if (!deck.RenderBlock()) break;
  }
}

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

int DeckWorkerThread() {
  if (platform::RequestRealTimeScheduling(kDeckWorkerRealTimePriority) == 0)
    platform::RaiseCurrentThreadNice();
  platform::NameCurrentThread("deck worker");
  while (!DeckWorkerStop()) {
    RunDeckWorkerPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace engine
