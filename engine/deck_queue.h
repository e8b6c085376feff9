#pragma once
// A deck's queue of processed blocks, between the deck worker, which fills
// it, and the audio thread, which mixes it into each period. Its blocks come
// from a pool that the deck gets before it can play, so that neither side
// allocates once the deck plays: a render that finds too few free blocks is
// simply not queued until the mixer has given some back.
//
// DeckQueueLock guards the two lists and the byte count. It is taken by the
// audio thread, so every holder keeps it only for a queue operation: the
// worker fills its blocks outside the lock, while they belong to no list.
// Lock order: GlobalStateLock, DeckSwapLock, then DeckQueueLock.
#include <cstdint>
#include <vector>

#include "engine/deck_block.h"
#include "engine/global_state_lock.h"

namespace engine {

constexpr int kDeckChannels = 2;

class DeckQueue {
 public:
  // Values one block holds: 2048 stereo frames.
  static constexpr int kBlockValues = 4096;

  DeckQueue() = default;
  DeckQueue(const DeckQueue&) = delete;
  DeckQueue& operator=(const DeckQueue&) = delete;

  // Empties the queue and gives it a pool of blockCount blocks, each of
  // kBlockValues; a pool of that size already held is kept. Only on a deck
  // that no other thread can reach (one being built or loaded): it
  // allocates and frees.
  void Reset(int blockCount);
  int BlockCount() const { return static_cast<int>(pool_.size()); }

  // --- The deck worker's side (and the UI's, under the GlobalStateLock) ---

  // Whether count values would find free blocks now. Only the worker takes
  // free blocks, so an answer of true holds until its next Push.
  bool HasRoomFor(int64_t count);
  // Queues count values with the source position of their first frame, over
  // as many blocks as they need. False, and nothing queued, when the pool
  // has too few free blocks.
  bool Push(const double* values, int count, double sourcePosition);
  // Empties every queued block back into the pool.
  void Flush();
  // Bytes of unread samples queued (8 a value).
  int64_t QueuedBytes();

  // --- The audio thread's side ---

  struct Mixed {
    bool wasEmpty = true;         // nothing was queued when mixing began
    bool heardBlock = false;      // at least one block was mixed
    double sourcePosition = 0.0;  // of the last block mixed
  };
  // Adds gain x the queued frames into channels 0 and 1 of the first
  // sampleCount values of output (frames x channelCount, interleaved),
  // oldest first; a block that does not fit goes back to the front with its
  // rest. The lock is held from the first block taken to the return of the
  // last, so a flush never falls between taking a block and putting its rest
  // back. Called on the audio thread; never allocates, waits only for a
  // queue operation.
  Mixed MixInto(double* output, int sampleCount, int channelCount, double gain);

 private:
  DeckBlock* TakeFreeBlocks(int count);

  DeckMutex DeckQueueLock{platform::RealTimeLockUse::kAudioAndDeckWorker};
  DeckBlockList queuedBlocks_;  // oldest first
  DeckBlockList freeBlocks_;    // emptied blocks, ready for the worker
  int freeBlockCount_ = 0;
  int64_t queuedBytes_ = 0;
  std::vector<DeckBlock> pool_;  // owns every block
};

}  // namespace engine
