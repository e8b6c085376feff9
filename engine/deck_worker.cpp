#include "engine/deck_worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/global_state_lock.h"
#include "engine/player.h"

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
  RaiseCurrentThreadPriority();
  while (!DeckWorkerStop()) {
    RunDeckWorkerPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

bool RaiseCurrentThreadPriority() {
  // On Linux the nice value belongs to the thread (its task id), so this
  // changes the worker alone. Lowering it needs CAP_SYS_NICE or a raised
  // RLIMIT_NICE; without either the call fails and nothing changes.
  const id_t threadId = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, threadId);
  if (current == -1 && errno != 0) return false;
  return setpriority(PRIO_PROCESS, threadId, current - 1) == 0;
}

}  // namespace engine
