/*
 * Keeps blocks of a file in memory so that a reader can copy bytes without touching the disk.
 * Follow moves a window of blocks ahead of the reader, in either direction, and Keep names fixed
 * points to hold as well. A detached thread in Run reads the missing blocks one at a time, and
 * CopyHeld hands out bytes from the filled slots. One mutex guards slots and requests, and is
 * released around file access; changeCount_ and changed_ wake the thread. Stop has to be called at
 * the end, because the thread's own reference otherwise keeps the object alive.
 */
#include "read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/file_io.h"

namespace platform {
namespace {

// Direct I/O needs aligned buffers, which plain malloc does not promise at this size.
constexpr int kAlignment = 4096;
// Tries of one block before the reads count as failed for good, and the
// pause before the next try, which grows with each.
constexpr int kAttempts = 5;
constexpr long kRetryPauseNs = 20L * 1000 * 1000;

unsigned char* AlignedBlock(int bytes) {
  void* memory = nullptr;
  if (::posix_memalign(&memory, kAlignment, static_cast<size_t>(bytes)) != 0) return nullptr;
  return static_cast<unsigned char*>(memory);
}

int64_t SizeOf(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// The carry keeps tv_nsec below one second, as timed waits require: 990,000,000 plus 20,000,000
// becomes one more second and 10,000,000.
timespec MonotonicNowPlus(long nanoseconds) {
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_nsec += nanoseconds;
  at.tv_sec += at.tv_nsec / 1000000000L;
  at.tv_nsec %= 1000000000L;
  return at;
}

bool IsBefore(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

std::shared_ptr<ReadAhead> ReadAhead::Start(int fd, const std::string& path, int blockBytes, int blocksAhead,
                                            int keptBlocks) {
  // A descriptor of its own, closed by the destructor, lets the caller close fd while a read is
  // still under way.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  std::shared_ptr<ReadAhead> ahead(new ReadAhead(own, path, blockBytes, blocksAhead, keptBlocks));
  // Only the window's slots get memory here; those of the kept points get theirs in Keep.
  for (size_t i = 0; i < ahead->windowSlots_; ++i) {
    ahead->slots_[i].data = AlignedBlock(blockBytes);
    if (!ahead->slots_[i].data) return nullptr;
  }
  try {
    // Detached: the thread holds the read-ahead until its last read ends, so
    // the reader's owner never waits for it.
    std::thread([ahead] { ahead->Run(); }).detach();
  } catch (...) {
    return nullptr;
  }
  return ahead;
}

ReadAhead::ReadAhead(int fd, std::string path, int blockBytes, int blocksAhead, int keptBlocks)
    : fd_(fd),
      path_(std::move(path)),
      blockBytes_(blockBytes),
      blocksAhead_(blocksAhead),
      keptBlocks_(keptBlocks),
      windowSlots_(static_cast<size_t>(blocksAhead) + 1),
      bytesAtStart_(SizeOf(fd)),
      slots_(windowSlots_ + static_cast<size_t>(kKeptPoints * keptBlocks)) {
  // Deadlines come from MonotonicNowPlus, so the condition must use the same clock; its default is
  // the wall clock.
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&changed_, &attributes);
  pthread_condattr_destroy(&attributes);
}

ReadAhead::~ReadAhead() {
  for (Slot& slot : slots_) std::free(slot.data);
  pthread_cond_destroy(&changed_);
  ::close(fd_);
}

// Returns without waiting: the thread leaves after the read it is in, and whoever drops the last
// reference runs the destructor.
void ReadAhead::Stop() {
  std::lock_guard<PriorityInheritingMutex> lock(mutex_);
  stopping_ = true;
  ++changeCount_;
  pthread_cond_broadcast(&changed_);
}

void ReadAhead::Follow(int64_t block, bool backward) {
  std::lock_guard<PriorityInheritingMutex> lock(mutex_);
  // An unchanged request does not wake the thread. The count lets the first call through even when
  // it matches the initial values.
  if (followCount_ > 0 && block == followBlock_ && backward == backward_) return;
  followBlock_ = block;
  backward_ = backward;
  ++followCount_;
  ++changeCount_;
  pthread_cond_broadcast(&changed_);
}

// Copies from one block at most, so the caller asks again for the rest. With blocks of 4096,
// position 10000 is offset 1808 of block 2, and a full block gives up to 2288 bytes.
int ReadAhead::CopyHeld(int64_t position, unsigned char* out, int length) {
  const int64_t block = position / blockBytes_;
  std::lock_guard<PriorityInheritingMutex> lock(mutex_);
  if (failure_) return kFailed;
  const Slot* slot = FilledSlotFor(block);
  if (!slot) return kNotHeld;
  const int offset = static_cast<int>(position - block * blockBytes_);
  // Short blocks are only ever the file's last: a short read before the end
  // is read again.
  if (offset >= slot->length) return slot->length < blockBytes_ ? kFileEnds : kNotHeld;
  const int take = std::min(length, slot->length - offset);
  std::memcpy(out, slot->data + offset, static_cast<size_t>(take));
  return take;
}

// Blocks outside the file count as held, since they will never be read. So does everything after a
// failure, which CopyHeld then reports.
bool ReadAhead::Holds(int64_t first, int64_t last, int64_t fileBytes) {
  std::lock_guard<PriorityInheritingMutex> lock(mutex_);
  if (failure_) return true;
  for (int64_t block = std::max<int64_t>(first, 0); block <= last && block * blockBytes_ < fileBytes; ++block)
    if (!FilledSlotFor(block)) return false;
  return true;
}

// With two kept blocks, block 7 asks for 7 and 8; a negative block drops the point. Memory is
// allocated and freed outside the lock so that the reader is not held up by it, hence the two
// locked passes.
void ReadAhead::Keep(int point, int64_t block) {
  if (point < 0 || point >= kKeptPoints) return;
  std::vector<unsigned char*> fresh(static_cast<size_t>(keptBlocks_), nullptr);
  bool needMemory = false;
  {
    std::lock_guard<PriorityInheritingMutex> lock(mutex_);
    for (int i = 0; i < keptBlocks_; ++i) needMemory = needMemory || !KeptSlot(point, i)->data;
  }
  if (block >= 0 && needMemory)
    for (unsigned char*& memory : fresh) memory = AlignedBlock(blockBytes_);
  {
    std::lock_guard<PriorityInheritingMutex> lock(mutex_);
    for (int i = 0; i < keptBlocks_; ++i) {
      Slot* slot = KeptSlot(point, i);
      // What is not swapped in stays in fresh and is freed below. After a failed allocation the
      // slot stays without memory, and KeptSlotToRead passes over it.
      if (!slot->data) std::swap(slot->data, fresh[i]);
      slot->wanted = block >= 0 ? block + i : -1;
      // A slot being read is left to the thread, which sees the change.
      if (slot->state == SlotState::kFilled && slot->block != slot->wanted) slot->state = SlotState::kFree;
    }
    ++changeCount_;
    pthread_cond_broadcast(&changed_);
  }
  for (unsigned char* memory : fresh) std::free(memory);
}

// The first reason stands. Only the pointer is stored, so the text must outlive this object, as a
// literal does.
void ReadAhead::GiveUp(const char* reason) {
  std::lock_guard<PriorityInheritingMutex> lock(mutex_);
  if (failure_) return;
  failure_ = reason;
  ++changeCount_;
  pthread_cond_broadcast(&changed_);
}

const ReadAhead::Slot* ReadAhead::FilledSlotFor(int64_t block) const {
  for (const Slot& slot : slots_)
    if (slot.state == SlotState::kFilled && slot.block == block) return &slot;
  return nullptr;
}

// Covers kept slots too, so the window does not read a block that a kept point already holds.
bool ReadAhead::IsHeldOrRead(int64_t block) const {
  for (const Slot& slot : slots_)
    if (slot.state != SlotState::kFree && slot.block == block) return true;
  return false;
}

// Going backward from block 10 with three ahead, the window is 10, 9, 8 and 7.
bool ReadAhead::InWindow(int64_t block) const {
  const int64_t distance = backward_ ? followBlock_ - block : block - followBlock_;
  return distance >= 0 && distance <= blocksAhead_;
}

// Nearest block first, since the reader needs that one soonest; -1 when nothing is missing.
int64_t ReadAhead::NextWanted(int64_t fileBytes) const {
  for (int i = 0; i <= blocksAhead_; ++i) {
    const int64_t block = backward_ ? followBlock_ - i : followBlock_ + i;
    if (block < 0 || block * blockBytes_ >= fileBytes) break;
    if (!IsHeldOrRead(block)) return block;
  }
  return -1;
}

ReadAhead::Slot* ReadAhead::KeptSlotToRead(int64_t fileBytes) {
  for (size_t i = windowSlots_; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.data && slot.wanted >= 0 && slot.wanted * blockBytes_ < fileBytes &&
        slot.state == SlotState::kFree)
      return &slot;
  }
  return nullptr;
}

// When NextWanted finds a block, a slot is there for it: three ahead means four slots for four
// blocks, and one of those blocks is missing.
ReadAhead::Slot* ReadAhead::ReusableSlot() {
  for (size_t i = 0; i < windowSlots_; ++i)
    if (slots_[i].state == SlotState::kFree) return &slots_[i];
  for (size_t i = 0; i < windowSlots_; ++i)
    if (slots_[i].state == SlotState::kFilled && !InWindow(slots_[i].block)) return &slots_[i];
  return nullptr;
}

// Gives the bytes read, possibly fewer than a block, or -1 with errno set. Direct I/O is given up
// only once; a second EINVAL is a real failure.
int ReadAhead::ReadBlock(unsigned char* data, int64_t block) {
  for (bool retried = false;;) {
    const ssize_t got = CallFileRead(fd_, data, static_cast<size_t>(blockBytes_), block * blockBytes_);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    if (errno == EINVAL && !retried) {
      // The file system refuses direct I/O here: read through the cache.
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags >= 0 && (flags & O_DIRECT) && ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) == 0) {
        retried = true;
        continue;
      }
    }
    return -1;
  }
}

// Lock held since the caller looked at the state, so no change slips in before the wait. The count
// tells a real change from a spurious wake-up.
void ReadAhead::WaitForChange(const timespec* deadline) {
  const uint64_t seen = changeCount_;
  while (!stopping_ && changeCount_ == seen) {
    if (!deadline) {
      pthread_cond_wait(&changed_, mutex_.native_handle());
    } else if (pthread_cond_timedwait(&changed_, mutex_.native_handle(), deadline) == ETIMEDOUT) {
      return;
    }
  }
}

void ReadAhead::SayFailure(const char* reason) {
  std::fprintf(stderr, "bransomelle: cannot read \"%s\": %s\n", path_.c_str(), reason);
}

void ReadAhead::Run() {
  std::unique_lock<PriorityInheritingMutex> lock(mutex_);
  int64_t failingBlock = -1;
  int attempts = 0;
  int failedErrno = 0;
  timespec retryAt{};
  bool retrying = false;
  while (!stopping_) {
    if (failure_) {
      // Reached for failures set by GiveUp or by the shrink check below. Once the failure is said,
      // the thread only waits for Stop.
      if (!failureSaid_) {
        failureSaid_ = true;
        const char* reason = failure_;
        lock.unlock();
        SayFailure(reason);
        lock.lock();
      } else {
        WaitForChange(nullptr);
      }
      continue;
    }
    // Nothing that may touch the disk happens under the lock the reader's
    // owner takes.
    lock.unlock();
    const int64_t fileBytes = SizeOf(fd_);
    lock.lock();
    if (stopping_ || failure_) continue;
    if (fileBytes >= 0 && fileBytes < bytesAtStart_) {
      failure_ = "the file shrank";
      continue;
    }
    if (retrying) {
      // A request that arrives during the pause wakes the thread but does not shorten the pause;
      // the deadline is checked again.
      if (IsBefore(MonotonicNowPlus(0), retryAt)) {
        WaitForChange(&retryAt);
        continue;
      }
      retrying = false;
    }
    // The window first, which keeps a playing deck going; then the kept
    // points. Nothing is read before the first read says where: a source is
    // often moved to its cue point before it plays.
    int64_t wanted = followCount_ > 0 ? NextWanted(fileBytes) : -1;
    Slot* slot = wanted >= 0 ? ReusableSlot() : nullptr;
    if (!slot) {
      slot = KeptSlotToRead(fileBytes);
      wanted = slot ? slot->wanted : -1;
    }
    if (!slot) {
      WaitForChange(nullptr);
      continue;
    }
    // Marked before the lock is released: CopyHeld passes over a slot being filled, and Keep
    // leaves its state and memory alone.
    slot->state = SlotState::kFilling;
    slot->block = wanted;
    unsigned char* data = slot->data;
    lock.unlock();
    const int got = ReadBlock(data, wanted);
    // Saved at once, because the calls that follow may overwrite errno.
    const int readErrno = errno;
    const int64_t bytesNow = SizeOf(fd_);
    lock.lock();
    // In a file of 20000 bytes with blocks of 4096, block 4 starts at 16384 and rightly ends after
    // 3616 bytes; 2000 bytes would count as a failed try.
    const bool shortBeforeEnd = got >= 0 && got < blockBytes_ && wanted * blockBytes_ + got < bytesNow;
    // Keep may have moved the point during the read; the block is then dropped and the slot is
    // free for the new one.
    const bool keptAndMoved = slot >= &slots_[windowSlots_] && slot->wanted != wanted;
    if (got < 0 || shortBeforeEnd) {
      slot->state = SlotState::kFree;
      slot->block = -1;
      // Counts failures of the same block; a failure of another block starts again at 1.
      attempts = wanted == failingBlock ? attempts + 1 : 1;
      failingBlock = wanted;
      if (got < 0) failedErrno = readErrno;
      if (attempts >= kAttempts) {
        // strerrordesc_np gives fixed text, so the pointer can be kept in failure_; it is null for
        // an unknown errno.
        const char* text = got < 0 ? strerrordesc_np(failedErrno) : "its reads come back short";
        // Said before the owner can see it: the deck stops with its line out.
        text = text ? text : "a read failed";
        lock.unlock();
        SayFailure(text);
        lock.lock();
        failureSaid_ = true;
        failure_ = text;
      } else {
        // The pauses are 20, 40, 60 and 80 ms; the fifth failure gives up instead.
        retryAt = MonotonicNowPlus(kRetryPauseNs * attempts);
        retrying = true;
      }
    } else {
      slot->state = keptAndMoved ? SlotState::kFree : SlotState::kFilled;
      slot->length = got;
      if (wanted == failingBlock) failingBlock = -1;
    }
    ++changeCount_;
    pthread_cond_broadcast(&changed_);
  }
}

}  // namespace platform
