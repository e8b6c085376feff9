#pragma once
// The read-ahead of a file reader: a thread of its own makes every read of
// the file, so that the reader's owner (the deck worker) only ever copies
// from memory and never waits for a busy disk. It keeps the next blocks of
// the file in memory, in the direction the reads go, and the first blocks
// of a few points the owner names (a deck's cue point and hot cues), so that
// a jump to one of them finds its block at once. A block not in memory is
// asked for and read on the thread; the owner comes back for it later.
//
// A read that fails, or comes back short before the file's end, is tried
// again a few times; a lasting failure (an I/O error, a file that shrank)
// makes the reader a failed one, and the thread says so on stderr, once.
#include <pthread.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/priority_inheriting_mutex.h"

namespace platform {

// The read call of the readers (the system's pread unless a test set its
// own, see SetFileReadCall).
ssize_t CallFileRead(int fd, void* buffer, size_t bytes, off_t offset);

class ReadAhead : public std::enable_shared_from_this<ReadAhead> {
 public:
  // CopyHeld's answers besides a count of bytes.
  static constexpr int kFileEnds = 0;
  static constexpr int kNotHeld = -1;
  static constexpr int kFailed = -2;
  // Points whose first blocks are kept (see Keep).
  static constexpr int kKeptPoints = 5;

  // Reads blocks of blockBytes (a multiple of 4096) at multiples of
  // blockBytes, blocksAhead of them beyond the block being read, and
  // keptBlocks from each kept point on, on its own duplicate of fd; path
  // only names the file in the failure's line. Null when the thread or its
  // memory could not be had.
  static std::shared_ptr<ReadAhead> Start(int fd, const std::string& path, int blockBytes, int blocksAhead,
                                          int keptBlocks);
  ~ReadAhead();

  // Ends the thread after the read it is making; returns at once, so a
  // reader that goes never waits for the disk.
  void Stop();
  // The reads are now in block, going backward or not: the blocks ahead of
  // it in that direction are read next, the others may be given up.
  void Follow(int64_t block, bool backward);
  // Copies up to length bytes at position from a block held in memory (it
  // never waits): the bytes copied, kFileEnds where the file ends, kNotHeld
  // when the block is not in memory (yet), kFailed once the reads failed
  // for good.
  int CopyHeld(int64_t position, unsigned char* out, int length);
  // Whether every block from first to last that lies within the file's
  // fileBytes is in memory; true too once the reads failed for good (a read
  // then finds the failure at once).
  bool Holds(int64_t first, int64_t last, int64_t fileBytes);
  // Keeps blocks block .. block + keptBlocks - 1 in memory for the
  // point (0 .. kKeptPoints - 1), read on the thread; -1 lets them go. Its
  // memory is had on the calling thread, the first time only.
  void Keep(int point, int64_t block);
  // Makes the reader a failed one for reason (a text that lives for the
  // whole run); the thread says so on stderr.
  void GiveUp(const char* reason);

 private:
  enum class SlotState { kFree, kFilling, kFilled };
  struct Slot {
    unsigned char* data = nullptr;
    SlotState state = SlotState::kFree;
    int64_t block = -1;
    int length = 0;
    // Kept slots only: the block the point wants there (-1: none).
    int64_t wanted = -1;
  };

  ReadAhead(int fd, std::string path, int blockBytes, int blocksAhead, int keptBlocks);
  void Run();
  bool InWindow(int64_t block) const;
  bool IsHeldOrRead(int64_t block) const;
  // The next block of the window that no slot holds or reads, or -1.
  int64_t NextWanted(int64_t fileBytes) const;
  // A kept slot whose point's block is still to be read, or null.
  Slot* KeptSlotToRead(int64_t fileBytes);
  const Slot* FilledSlotFor(int64_t block) const;
  Slot* ReusableSlot();
  Slot* KeptSlot(int point, int index) {
    return &slots_[windowSlots_ + static_cast<size_t>(point * keptBlocks_ + index)];
  }
  // The read's bytes, or -1 with errno set.
  int ReadBlock(unsigned char* data, int64_t block);
  // Waits for a change, until the monotonic deadline when it is not null.
  void WaitForChange(const struct timespec* deadline);
  void SayFailure(const char* reason);

  int fd_;
  const std::string path_;
  const int blockBytes_;
  const int blocksAhead_;
  const int keptBlocks_;
  const size_t windowSlots_;
  const int64_t bytesAtStart_;
  std::vector<Slot> slots_;
  // Made for the deck worker: it is held only for a copy or a look at the
  // slots, and it passes the holder's priority on.
  PriorityInheritingMutex mutex_{RealTimeLockUse::kDeckWorker};
  pthread_cond_t changed_;
  int64_t followBlock_ = 0;
  bool backward_ = false;
  uint64_t followCount_ = 0;
  uint64_t changeCount_ = 0;
  bool stopping_ = false;
  const char* failure_ = nullptr;
  bool failureSaid_ = false;
};

}  // namespace platform
