#pragma once
// The read-ahead of a file reader in an asynchronous mode: a thread of its
// own keeps the next blocks of the file in memory, in the direction the
// reads go, so that a reader that walks through the file (a deck playing,
// forward or in reverse) copies from memory and never waits for a busy disk.
// Only a jump (a seek, a change of direction) may wait for its first block.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The read call of the readers (the system's pread unless a test set its
// own, see SetFileReadCall).
ssize_t CallFileRead(int fd, void* buffer, size_t bytes, off_t offset);

class ReadAhead : public std::enable_shared_from_this<ReadAhead> {
 public:
  // Reads blocks of blockBytes (a multiple of 4096) at multiples of
  // blockBytes, blocksAhead of them beyond the block being read, on its own
  // duplicate of fd. Null when the thread or its memory could not be had.
  static std::shared_ptr<ReadAhead> Start(int fd, int blockBytes, int blocksAhead);
  ~ReadAhead();

  // Ends the thread after the read it is making; returns at once, so a
  // reader that goes never waits for the disk.
  void Stop();
  // The reads are now in block, going backward or not: the blocks ahead of
  // it in that direction are read next, the others may be given up.
  void Follow(int64_t block, bool backward);
  // Copies up to length bytes at position from a block held in memory, or
  // waits for the block when it is being read right now. -1 when the block
  // is not held (the caller reads it itself), 0 when the file ends there.
  int CopyHeld(int64_t position, unsigned char* out, int length);
  // Whether the block is being read right now (CopyHeld would wait for it).
  bool BeingRead(int64_t block);

 private:
  enum class SlotState { kFree, kFilling, kFilled };
  struct Slot {
    unsigned char* data = nullptr;
    SlotState state = SlotState::kFree;
    int64_t block = -1;
    int length = 0;
  };

  ReadAhead(int fd, int blockBytes, int blocksAhead);
  void Run();
  bool InWindow(int64_t block) const;
  // The next block of the window that no slot holds or reads, or -1.
  int64_t NextWanted(int64_t fileBytes) const;
  Slot* SlotFor(int64_t block);
  Slot* ReusableSlot();
  int ReadBlock(unsigned char* data, int64_t block);

  int fd_;
  const int blockBytes_;
  const int blocksAhead_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t followBlock_ = 0;
  bool backward_ = false;
  uint64_t followCount_ = 0;
  bool stopping_ = false;
};

}  // namespace platform
