#pragma once
// One entry of a deck's queue of processed samples, and the intrusive lists
// that hold them. Blocks move between the queued and the free list by their
// own link, so the mixer can take, put back and recycle blocks on the audio
// thread without allocating; an emptied block keeps its memory for reuse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct DeckBlock {
  // Interleaved stereo samples (left, right) after normalisation, pitch shift
  // and time stretch.
  std::vector<double> samples;
  // Doubles at the front that the mixer has already used.
  size_t readOffset = 0;
  // Source position in seconds of the first frame of the block.
  double sourcePosition = 0.0;
  DeckBlock* next = nullptr;

  size_t UnreadValues() const { return samples.size() - readOffset; }
  int64_t UnreadBytes() const { return static_cast<int64_t>(UnreadValues() * sizeof(double)); }
  const double* UnreadData() const { return samples.data() + readOffset; }

  // Marks values as used. Once half of the stored values are used the unread
  // rest moves to the front; shrinking a vector never allocates.
  void Consume(size_t values) {
    readOffset = std::min(samples.size(), readOffset + values);
    if (readOffset * 2 >= samples.size()) {
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(readOffset), samples.end(), samples.begin());
      samples.resize(samples.size() - readOffset);
      readOffset = 0;
    }
  }
  // Empties the block and keeps its memory.
  void Clear() {
    samples.clear();
    readOffset = 0;
  }
};

// A singly linked list of blocks that it does not own.
class DeckBlockList {
 public:
  bool IsEmpty() const { return head_ == nullptr; }
  DeckBlock* Front() const { return head_; }

  void PushBack(DeckBlock* block) {
    block->next = nullptr;
    if (tail_) {
      tail_->next = block;
    } else {
      head_ = block;
    }
    tail_ = block;
  }
  void PushFront(DeckBlock* block) {
    block->next = head_;
    head_ = block;
    if (!tail_) tail_ = block;
  }
  DeckBlock* PopFront() {
    DeckBlock* block = head_;
    if (!block) return nullptr;
    head_ = block->next;
    if (!head_) tail_ = nullptr;
    block->next = nullptr;
    return block;
  }
  // Hands every block to the caller, front first, and leaves the list empty.
  template <typename Function>
  void DrainEach(Function&& function) {
    while (DeckBlock* block = PopFront()) function(block);
  }

 private:
  DeckBlock* head_ = nullptr;
  DeckBlock* tail_ = nullptr;
};

}  // namespace engine
