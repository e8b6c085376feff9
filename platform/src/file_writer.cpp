/*
 * Gathers the bytes given to Write in an aligned buffer and sends each full one to the file,
 * either on the calling thread (mode 0) or through a queue that one background thread empties. In
 * the queued modes a buffer goes from the caller to the queue, then to the free list and back, so
 * memory stays bounded and a slow disk makes the caller wait. A failed write sets error_, after
 * which Write takes no more data and Close returns false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"

namespace platform {
namespace {

constexpr int kAlignment = 4096;
constexpr int kMinBufferBytes = 4096;
constexpr int kMaxBufferBytes = 64 * 1024 * 1024;
// Two buffers let decoding fill one while the other goes to the disk; the
// upper bounds keep a wild setting from taking all the memory.
constexpr int kMinQueuedBuffers = 2;
constexpr int kMaxQueuedBuffers = 256;
constexpr int64_t kMaxQueuedBytes = 256LL * 1024 * 1024;

bool WriteAll(int fd, const unsigned char* data, size_t length) {
  while (length > 0) {
    ssize_t put = ::write(fd, data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// Direct I/O wants the memory address aligned as well as the length. Memory from posix_memalign
// goes back through std::free, as the destructor does, not through delete.
unsigned char* AllocateBuffer(int capacity) {
  void* memory = nullptr;
  if (::posix_memalign(&memory, kAlignment, static_cast<size_t>(capacity)) != 0) return nullptr;
  return static_cast<unsigned char*>(memory);
}

}  // namespace

FileWriter::FileWriter(const std::string& path, int mode, int bufferBytes, int minBuffers, int maxBuffers)
    : mode_(mode) {
  int capacity = std::clamp(bufferBytes, kMinBufferBytes, kMaxBufferBytes);
  // Rounds up to whole blocks so that a full buffer suits direct I/O: 5000 becomes 9095 / 4096 *
  // 4096 = 8192. The largest size is itself a multiple of 4096, so rounding never passes it.
  capacity = (capacity + kAlignment - 1) / kAlignment * kAlignment;
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (mode == 3) {
    fd_ = ::open(path.c_str(), flags | O_DIRECT, 0644);
    direct_ = fd_ >= 0;
  }
  if (fd_ < 0) fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) return;
  capacity_ = capacity;
  buffer_ = AllocateBuffer(capacity);
  if (!buffer_) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  allocated_ = 1;
  if (mode_ == 0) return;

  // Buffers of 64 MiB allow 256 / 64 = 4 of them; at 4096 bytes the memory limit alone would allow
  // 65536, so the count limit of 256 decides.
  const int byMemory = static_cast<int>(std::max<int64_t>(kMinQueuedBuffers, kMaxQueuedBytes / capacity));
  maxBuffers_ = std::clamp(maxBuffers, kMinQueuedBuffers, std::min(kMaxQueuedBuffers, byMemory));
  // The rest are made when the queue first needs them; a failed allocation
  // then only means waiting for a buffer the thread gives back.
  const int initial = std::clamp(minBuffers, 1, maxBuffers_);
  while (allocated_ < initial) {
    unsigned char* spare = AllocateBuffer(capacity);
    if (!spare) break;
    free_.push_back(spare);
    ++allocated_;
  }
  thread_ = std::thread([this] { Run(); });
}

FileWriter::~FileWriter() {
  Close();
  std::free(buffer_);
  for (unsigned char* spare : free_) std::free(spare);
}

bool FileWriter::WriteBuffer(const unsigned char* data, int used, bool final) {
  if (used == 0) return true;
  if (direct_ && (final || used % kAlignment != 0)) {
    // Direct I/O wants whole aligned blocks; the tail goes through the cache.
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) return false;
    direct_ = false;
  }
  if (WriteAll(fd_, data, static_cast<size_t>(used))) return true;
  if (direct_ && errno == EINVAL) {
    // The file system refuses direct I/O: fall back to buffered writes.
    int flags = ::fcntl(fd_, F_GETFL);
    direct_ = false;
    return flags != -1 && ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) == 0 &&
           WriteAll(fd_, data, static_cast<size_t>(used));
  }
  return false;
}

void FileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return;
    const Pending pending = queue_.front();
    lock.unlock();
    // After an error the rest is dropped: the file is unusable anyway.
    const bool ok =
        error_.load(std::memory_order_acquire) || WriteBuffer(pending.data, pending.used, pending.final);
    lock.lock();
    if (!ok) error_.store(true, std::memory_order_release);
    queue_.pop_front();
    // Given back even after an error: HandOff waits for a free buffer without looking at error_
    // and would otherwise wait forever.
    free_.push_back(pending.data);
    changed_.notify_all();
  }
}

// Queues the current buffer and gives the caller an empty one, except after the final buffer, when
// buffer_ stays null. The result covers errors known so far, so a bad write may show only at a
// later call or in Close.
bool FileWriter::HandOff(bool final) {
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.push_back({buffer_, used_, final});
  buffer_ = nullptr;
  used_ = 0;
  changed_.notify_all();
  if (final) return true;
  if (free_.empty() && allocated_ < maxBuffers_) {
    // The lock is let go so that the thread can work on during the allocation. The count checked
    // above still holds afterwards, because only the calling side changes allocated_.
    lock.unlock();
    unsigned char* fresh = AllocateBuffer(capacity_);
    lock.lock();
    if (fresh) {
      ++allocated_;
      buffer_ = fresh;
    }
  }
  if (!buffer_) {
    changed_.wait(lock, [this] { return !free_.empty(); });
    buffer_ = free_.back();
    free_.pop_back();
  }
  return !error_.load(std::memory_order_acquire);
}

int FileWriter::Write(const void* data, int length) {
  if (fd_ < 0 || HadError() || length <= 0 || !data) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  int done = 0;
  while (done < length) {
    int take = std::min(length - done, capacity_ - used_);
    std::memcpy(buffer_ + used_, in + done, static_cast<size_t>(take));
    used_ += take;
    done += take;
    // Below capacity means the input is used up. With a capacity of 8192, 8000 bytes held and 500
    // coming, 192 fill the buffer, it goes out, and 308 start the next.
    if (used_ < capacity_) continue;
    if (thread_.joinable()) {
      if (!HandOff(false)) return 0;
    } else {
      const bool ok = WriteBuffer(buffer_, used_, false);
      used_ = 0;
      if (!ok) {
        error_.store(true, std::memory_order_release);
        return 0;
      }
    }
  }
  position_ += length;
  return length;
}

bool FileWriter::Close() {
  if (fd_ < 0) return !HadError();
  if (thread_.joinable()) {
    HandOff(true);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Run looks at the queue before it obeys this flag, so the final buffer queued above is
      // still handled before the join returns.
      stopping_ = true;
      changed_.notify_all();
    }
    thread_.join();
  } else if (!HadError() && !WriteBuffer(buffer_, used_, true)) {
    error_.store(true, std::memory_order_release);
  }
  used_ = 0;
  if (!HadError() && mode_ == 2 && ::fdatasync(fd_) != 0) error_.store(true, std::memory_order_release);
  if (::close(fd_) != 0) error_.store(true, std::memory_order_release);
  fd_ = -1;
  return !HadError();
}

}  // namespace platform
