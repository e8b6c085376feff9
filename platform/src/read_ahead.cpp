#include "read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/file_io.h"

namespace platform {
namespace {
constexpr int kAlignment = 4096;
}

std::shared_ptr<ReadAhead> ReadAhead::Start(int fd, int blockBytes, int blocksAhead) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  std::shared_ptr<ReadAhead> ahead(new ReadAhead(own, blockBytes, blocksAhead));
  for (Slot& slot : ahead->slots_) {
    void* memory = nullptr;
    if (::posix_memalign(&memory, kAlignment, static_cast<size_t>(blockBytes)) != 0) return nullptr;
    slot.data = static_cast<unsigned char*>(memory);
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

ReadAhead::ReadAhead(int fd, int blockBytes, int blocksAhead)
    : fd_(fd),
      blockBytes_(blockBytes),
      blocksAhead_(blocksAhead),
      slots_(static_cast<size_t>(blocksAhead) + 1) {}

ReadAhead::~ReadAhead() {
  for (Slot& slot : slots_) std::free(slot.data);
  ::close(fd_);
}

void ReadAhead::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

void ReadAhead::Follow(int64_t block, bool backward) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (followCount_ > 0 && block == followBlock_ && backward == backward_) return;
  followBlock_ = block;
  backward_ = backward;
  ++followCount_;
  changed_.notify_all();
}

int ReadAhead::CopyHeld(int64_t position, unsigned char* out, int length) {
  const int64_t block = position / blockBytes_;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Slot* slot = SlotFor(block);
    if (!slot) return -1;
    if (slot->state == SlotState::kFilling) {
      changed_.wait(lock);
      continue;
    }
    const int offset = static_cast<int>(position - block * blockBytes_);
    // A block that is not full is the file's last.
    if (offset >= slot->length) return slot->length < blockBytes_ ? 0 : -1;
    const int take = std::min(length, slot->length - offset);
    std::memcpy(out, slot->data + offset, static_cast<size_t>(take));
    return take;
  }
}

bool ReadAhead::BeingRead(int64_t block) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* slot = SlotFor(block);
  return slot && slot->state == SlotState::kFilling;
}

ReadAhead::Slot* ReadAhead::SlotFor(int64_t block) {
  for (Slot& slot : slots_)
    if (slot.state != SlotState::kFree && slot.block == block) return &slot;
  return nullptr;
}

bool ReadAhead::InWindow(int64_t block) const {
  const int64_t distance = backward_ ? followBlock_ - block : block - followBlock_;
  return distance >= 0 && distance <= blocksAhead_;
}

int64_t ReadAhead::NextWanted(int64_t fileBytes) const {
  for (int i = 0; i <= blocksAhead_; ++i) {
    const int64_t block = backward_ ? followBlock_ - i : followBlock_ + i;
    if (block < 0 || block * blockBytes_ >= fileBytes) break;
    bool held = false;
    for (const Slot& slot : slots_) held = held || (slot.state != SlotState::kFree && slot.block == block);
    if (!held) return block;
  }
  return -1;
}

ReadAhead::Slot* ReadAhead::ReusableSlot() {
  for (Slot& slot : slots_)
    if (slot.state == SlotState::kFree) return &slot;
  for (Slot& slot : slots_)
    if (slot.state == SlotState::kFilled && !InWindow(slot.block)) return &slot;
  return nullptr;
}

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

void ReadAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  uint64_t failedAt = ~uint64_t{0};  // the follow count at which a read failed
  while (!stopping_) {
    // Nothing that may touch the disk happens under the lock the reader's
    // owner takes.
    lock.unlock();
    struct stat info;
    const int64_t fileBytes = ::fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    lock.lock();
    if (stopping_) break;
    // Nothing is read before the first read says where: a source is often
    // moved to its cue point before it plays.
    const bool wait = followCount_ == 0 || failedAt == followCount_;
    const int64_t wanted = wait ? -1 : NextWanted(fileBytes);
    Slot* slot = wanted >= 0 ? ReusableSlot() : nullptr;
    if (!slot) {
      const uint64_t seen = followCount_;
      changed_.wait(lock, [&] { return stopping_ || followCount_ != seen; });
      continue;
    }
    slot->state = SlotState::kFilling;
    slot->block = wanted;
    unsigned char* data = slot->data;
    lock.unlock();
    const int got = ReadBlock(data, wanted);
    lock.lock();
    if (got < 0) {
      slot->state = SlotState::kFree;
      failedAt = followCount_;
    } else {
      slot->state = SlotState::kFilled;
      slot->length = got;
    }
    changed_.notify_all();
  }
}

}  // namespace platform
