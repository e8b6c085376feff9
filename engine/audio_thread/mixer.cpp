#include "engine/audio_thread/mixer.h"

#include <algorithm>
#include <mutex>

#include "engine/fader.h"
#include "engine/player.h"

namespace engine {

namespace {

// Adds frames of a block into the output from value outputStart on, channels
// 0 and 1 of each output frame. frameCount never exceeds what lies in both.
void AddFrames(const double* block, int frameCount, double gain, double* output, int outputStart,
               int channelCount) {
  double* out = output + outputStart;
  for (int frame = 0; frame < frameCount; ++frame) {
    out[frame * channelCount] += gain * block[frame * kDeckChannels];
    out[frame * channelCount + 1] += gain * block[frame * kDeckChannels + 1];
  }
}

// One deck's share of the period. The deck's queue lock is held from the
// first block taken to the return of the last, so a seek's flush never falls
// between taking a block and putting its rest back.
void MixDeck(Deck& deck, double* output, int sampleCount, int channelCount) {
  std::lock_guard<DeckMutex> lock(deck.DeckQueueLock);
  if (deck.endOfSource && deck.queuedBytes == 0) {
    // The end is carried out by the deck worker under the GlobalStateLock, so
    // it never overlaps the worker's use of the source or a UI action.
    deck.endOfTrackNoticed = true;
    return;
  }
  const double gain = DbToGain(deck.faderDb);
  int mixed = 0;
  while (mixed < sampleCount) {
    DeckBlock* block = deck.queuedBlocks.PopFront();
    if (!block) break;  // the worker has not caught up: the rest stays silent
    deck.queuedBytes -= block->UnreadBytes();
    deck.position = block->sourcePosition;

    const int blockFrames = static_cast<int>(block->UnreadValues() / kDeckChannels);
    const int remaining = sampleCount - mixed;
    const int roomFrames = remaining / channelCount;
    if (static_cast<int64_t>(blockFrames) * channelCount > remaining) {
      AddFrames(block->UnreadData(), roomFrames, gain, output, mixed, channelCount);
      block->Consume(static_cast<size_t>(roomFrames) * kDeckChannels);
      mixed = sampleCount;
      if (block->UnreadValues() > 0) {
        deck.queuedBlocks.PushFront(block);
        deck.queuedBytes += block->UnreadBytes();
        break;
      }
    } else {
      AddFrames(block->UnreadData(), blockFrames, gain, output, mixed, channelCount);
      mixed += blockFrames * channelCount;
    }
    block->Clear();
    deck.freeBlocks.PushFront(block);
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
  if (!buffer || !buffer->data || sampleCount <= 0) return 0;
  const int capacity = buffer->usedBytes / static_cast<int>(sizeof(double));
  MixDecks(static_cast<double*>(buffer->data), std::min(sampleCount, capacity), channelCount);
  return 0;
}

}  // namespace engine
