#include "engine/audio_thread/mixer.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/fader.h"
#include "engine/player.h"
#include "platform/real_time_thread.h"
#include "platform/thread_priority.h"

namespace engine {

namespace {

static_assert(std::atomic<pid_t>::is_always_lock_free);
std::atomic<pid_t> audioThreadId{0};

// One deck's share of the period.
void MixDeck(Deck& deck, double* output, int sampleCount, int channelCount) {
  // Read before the queue: a deck whose source has ended and whose queue is
  // empty has played out. A seek in between can only make this a notice the
  // worker finds stale and drops.
  const bool sourceEnded = deck.endOfSource;
  const DeckQueue::Mixed mixed =
      deck.queue.MixInto(output, sampleCount, channelCount, DbToGain(deck.faderDb));
  if (mixed.heardBlock) {
    deck.position = mixed.sourcePosition;
  } else if (mixed.wasEmpty && sourceEnded) {
    // The end is carried out by the deck worker under the GlobalStateLock, so
    // it never overlaps the worker's use of the source or a UI action.
    deck.endOfTrackNoticed = true;
  }
}

}  // namespace

void MixDecks(double* buffer, int sampleCount, int channelCount) {
  if (!buffer || sampleCount <= 0) return;
  std::fill_n(buffer, sampleCount, 0.0);
  if (channelCount < 2) return;

  std::lock_guard<DeckMutex> swap(DeckSwapLock());
  Player* player = ThePlayer();
  if (!player) return;
  for (Deck* deck : player->decks) {
    if (deck && deck->IsBusy()) MixDeck(*deck, buffer, sampleCount, channelCount);
  }
}

int MixerRenderCallback(HeapBuf* buffer, int sampleCount, int channelCount) {
  platform::RealTimeThreadMark mark(platform::RealTimeThread::kAudio);
  audioThreadId.store(platform::CurrentThreadId(), std::memory_order_relaxed);
  if (!buffer || !buffer->data || sampleCount <= 0) return 0;
  const int capacity = buffer->usedBytes / static_cast<int>(sizeof(double));
  MixDecks(static_cast<double*>(buffer->data), std::min(sampleCount, capacity), channelCount);
  return 0;
}

pid_t AudioThreadId() { return audioThreadId.load(std::memory_order_relaxed); }

void ForgetAudioThread() { audioThreadId.store(0, std::memory_order_relaxed); }

}  // namespace engine
