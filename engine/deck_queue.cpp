/*
 * Moves a fixed set of blocks round between a free list and a queue, so that playing needs no
 * allocation. Push takes blocks off the free list, fills them and appends them to the queue;
 * MixInto takes them from the queue's front, adds their frames to the output and frees those it
 * has used up. Flush frees them unheard. The lists and both counts are shared state under
 * DeckQueueLock, and Reset must come first, because the pool starts out empty.
 */
#include "engine/deck_queue.h"

#include <algorithm>
#include <mutex>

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

// Rounds up, so a part-filled block counts as a whole one: 4096 values need 1 block, 4097 need 2.
int BlocksFor(int64_t values) {
  return static_cast<int>((values + DeckQueue::kBlockValues - 1) / DeckQueue::kBlockValues);
}

}  // namespace

void DeckQueue::Reset(int blockCount) {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  // Both lists are emptied first: they point into pool_, whose blocks may be replaced below.
  queuedBlocks_ = DeckBlockList();
  freeBlocks_ = DeckBlockList();
  queuedBytes_ = 0;
  if (static_cast<int>(pool_.size()) != blockCount) {
    pool_ = std::vector<DeckBlock>(static_cast<size_t>(std::max(blockCount, 0)));
    for (DeckBlock& block : pool_) block.samples.reserve(kBlockValues);
  }
  for (DeckBlock& block : pool_) {
    block.Clear();
    freeBlocks_.PushBack(&block);
  }
  freeBlockCount_ = static_cast<int>(pool_.size());
}

bool DeckQueue::HasRoomFor(int64_t count) {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  return BlocksFor(count) <= freeBlockCount_;
}

DeckBlock* DeckQueue::TakeFreeBlocks(int count) {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  // Tested before anything is popped, so a refusal leaves the free list as it was.
  if (count > freeBlockCount_) return nullptr;
  DeckBlockList taken;
  for (int i = 0; i < count; ++i) taken.PushBack(freeBlocks_.PopFront());
  freeBlockCount_ -= count;
  // The list object ends here, but its blocks stay chained through next, which is how Push walks
  // them.
  return taken.Front();
}

bool DeckQueue::Push(const double* values, int count, double sourcePosition) {
  if (!values || count <= 0) return false;
  DeckBlock* first = TakeFreeBlocks(BlocksFor(count));
  if (!first) return false;
  // Filled outside the lock: these blocks belong to no list meanwhile. They
  // hold kBlockValues each, so nothing here allocates.
  int offset = 0;
  for (DeckBlock* block = first; block; block = block->next) {
    // 5000 values become blocks of 4096 and 904, both carrying the same sourcePosition.
    const int length = std::min(kBlockValues, count - offset);
    block->Clear();
    block->samples.assign(values + offset, values + offset + length);
    block->sourcePosition = sourcePosition;
    offset += length;
  }
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  for (DeckBlock* block = first; block;) {
    // Read before PushBack, which links the block into the queue.
    DeckBlock* next = block->next;
    queuedBlocks_.PushBack(block);
    queuedBytes_ += block->UnreadBytes();
    block = next;
  }
  return true;
}

void DeckQueue::Flush() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  queuedBlocks_.DrainEach([this](DeckBlock* block) {
    block->Clear();
    freeBlocks_.PushFront(block);
    ++freeBlockCount_;
  });
  queuedBytes_ = 0;
}

int64_t DeckQueue::QueuedBytes() {
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  return queuedBytes_;
}

DeckQueue::Mixed DeckQueue::MixInto(double* output, int sampleCount, int channelCount, double gain) {
  Mixed mixed;
  std::lock_guard<DeckMutex> lock(DeckQueueLock);
  mixed.wasEmpty = queuedBlocks_.IsEmpty();
  int done = 0;
  while (done < sampleCount) {
    DeckBlock* block = queuedBlocks_.PopFront();
    if (!block) break;  // the worker has not caught up: the rest stays silent
    // The whole block leaves the count here; if part of it stays unread, that part is counted
    // again below.
    queuedBytes_ -= block->UnreadBytes();
    mixed.heardBlock = true;
    mixed.sourcePosition = block->sourcePosition;

    const int blockFrames = static_cast<int>(block->UnreadValues() / kDeckChannels);
    const int remaining = sampleCount - done;
    const int roomFrames = remaining / channelCount;
    // With 1024 stereo values to fill and 4096 unread, 512 frames are mixed and 3072 values return
    // to the front. An exact fit takes the other branch, which frees the block.
    if (static_cast<int64_t>(blockFrames) * channelCount > remaining) {
      AddFrames(block->UnreadData(), roomFrames, gain, output, done, channelCount);
      block->Consume(static_cast<size_t>(roomFrames) * kDeckChannels);
      done = sampleCount;
      if (block->UnreadValues() > 0) {
        queuedBlocks_.PushFront(block);
        queuedBytes_ += block->UnreadBytes();
        break;
      }
    } else {
      AddFrames(block->UnreadData(), blockFrames, gain, output, done, channelCount);
      done += blockFrames * channelCount;
    }
    block->Clear();
    freeBlocks_.PushFront(block);
    ++freeBlockCount_;
  }
  return mixed;
}

}  // namespace engine
