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

}  // namespace

FileWriter::FileWriter(const std::string& path, int mode, int bufferBytes, int minBuffers, int maxBuffers)
    : mode_(mode) {
  // One buffer of the given size; the counts only shape an asynchronous
  // queue, which this writer does not need.
  (void)minBuffers;
  (void)maxBuffers;
  int capacity = std::clamp(bufferBytes, kMinBufferBytes, kMaxBufferBytes);
  capacity = (capacity + kAlignment - 1) / kAlignment * kAlignment;
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (mode == 3) {
    fd_ = ::open(path.c_str(), flags | O_DIRECT, 0644);
    direct_ = fd_ >= 0;
  }
  if (fd_ < 0) fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) return;
  void* memory = nullptr;
  if (::posix_memalign(&memory, kAlignment, static_cast<size_t>(capacity)) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  buffer_ = static_cast<unsigned char*>(memory);
  capacity_ = capacity;
}

FileWriter::~FileWriter() {
  Close();
  std::free(buffer_);
}

bool FileWriter::FlushBuffer(bool final) {
  if (used_ == 0 || error_) return !error_;
  if (direct_ && (final || used_ % kAlignment != 0)) {
    // Direct I/O wants whole aligned blocks; the tail goes through the cache.
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) {
      error_ = true;
      return false;
    }
    direct_ = false;
  }
  if (!WriteAll(fd_, buffer_, static_cast<size_t>(used_))) {
    if (direct_ && errno == EINVAL) {
      // The file system refuses direct I/O: fall back to buffered writes.
      int flags = ::fcntl(fd_, F_GETFL);
      direct_ = false;
      if (flags != -1 && ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) == 0 &&
          WriteAll(fd_, buffer_, static_cast<size_t>(used_))) {
        used_ = 0;
        return true;
      }
    }
    error_ = true;
    return false;
  }
  used_ = 0;
  return true;
}

int FileWriter::Write(const void* data, int length) {
  if (fd_ < 0 || error_ || length <= 0 || !data) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  int done = 0;
  while (done < length) {
    int take = std::min(length - done, capacity_ - used_);
    std::memcpy(buffer_ + used_, in + done, static_cast<size_t>(take));
    used_ += take;
    done += take;
    if (used_ == capacity_ && !FlushBuffer(false)) return 0;
  }
  position_ += length;
  return length;
}

bool FileWriter::Close() {
  if (fd_ < 0) return !error_;
  FlushBuffer(true);
  if (!error_ && mode_ == 2 && ::fdatasync(fd_) != 0) error_ = true;
  if (::close(fd_) != 0) error_ = true;
  fd_ = -1;
  return !error_;
}

}  // namespace platform
