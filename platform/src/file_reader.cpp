#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/real_time_thread.h"
#include "read_ahead.h"

namespace platform {
namespace {

constexpr int kAlignment = 4096;
constexpr int kMinBufferBytes = 4096;
constexpr int kMaxBufferBytes = 64 * 1024 * 1024;
constexpr int kMinBuffersAhead = 1;
constexpr int kMaxBuffersAhead = 16;

bool IsUnbufferedReadMode(int mode) { return mode == 1 || mode == -1; }

std::atomic<FileReadCall> g_readCall{nullptr};

static_assert(FileReader::kKeptPoints == ReadAhead::kKeptPoints);

}  // namespace

ssize_t CallFileRead(int fd, void* buffer, size_t bytes, off_t offset) {
  CheckRealTimeFileRead();
  const FileReadCall call = g_readCall.load(std::memory_order_acquire);
  return call ? call(fd, buffer, bytes, offset) : ::pread(fd, buffer, bytes, offset);
}

void SetFileReadCall(FileReadCall call) { g_readCall.store(call, std::memory_order_release); }

FileReader::FileReader(const std::string& path, int mode, int bufferBytes, int bufferCount, bool readAhead) {
  int capacity = std::clamp(bufferBytes, kMinBufferBytes, kMaxBufferBytes);
  capacity = (capacity + kAlignment - 1) / kAlignment * kAlignment;
  if (IsUnbufferedReadMode(mode)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_DIRECT);
    direct_ = fd_ >= 0;
  }
  // Non-blocking, so that opening a FIFO or a device never waits; only
  // regular files are read.
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return;
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  void* memory = nullptr;
  if (::posix_memalign(&memory, kAlignment, static_cast<size_t>(capacity)) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  block_ = static_cast<unsigned char*>(memory);
  blockCapacity_ = capacity;
  sizeAtOpen_ = static_cast<int64_t>(info.st_size);
  // Enough blocks that a whole read of kWholeReadBytes fits the window.
  const int blocksAhead =
      std::max(std::clamp(bufferCount, kMinBuffersAhead, kMaxBuffersAhead), kWholeReadBytes / capacity);
  // Without a thread of its own the reader still reads, from the disk.
  // A kept point's first whole read, and the block after it.
  const int keptBlocks = kWholeReadBytes / capacity + 2;
  if (readAhead) readAhead_ = ReadAhead::Start(fd_, path, capacity, blocksAhead, keptBlocks);
}

FileReader::~FileReader() {
  if (readAhead_) readAhead_->Stop();
  if (fd_ >= 0) ::close(fd_);
  std::free(block_);
}

bool FileReader::ReopenBuffered() {
  // The open file itself drops O_DIRECT: opening the path again could reach
  // another file, since a reader may outlive its file's name (a cache file
  // replaced by a newer one while a deck still plays it).
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) return false;
  direct_ = false;
  return true;
}

bool FileReader::FillBlock(int64_t blockStart) {
  for (;;) {
    ssize_t got = CallFileRead(fd_, block_, static_cast<size_t>(blockCapacity_), blockStart);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EINVAL && direct_) {
      // The file system refuses direct I/O here: read through the cache.
      if (!ReopenBuffered()) break;
      continue;
    }
    if (got < 0) break;
    blockStart_ = blockStart;
    blockLength_ = static_cast<int>(got);
    return true;
  }
  error_ = true;
  blockStart_ = -1;
  blockLength_ = 0;
  return false;
}

int FileReader::Read(void* buffer, int length) {
  readWaits_ = false;
  if (fd_ < 0 || length <= 0 || !buffer) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (readAhead_) return ReadHeld(out, length);
  int done = 0;
  while (done < length) {
    if (blockStart_ < 0 || position_ < blockStart_ || position_ >= blockStart_ + blockLength_) {
      if (!FillBlock(position_ / kAlignment * kAlignment) || position_ >= blockStart_ + blockLength_) break;
    }
    int offset = static_cast<int>(position_ - blockStart_);
    int take = std::min(length - done, blockLength_ - offset);
    std::memcpy(out + done, block_ + offset, static_cast<size_t>(take));
    done += take;
    position_ += take;
  }
  return done;
}

int FileReader::ReadHeld(unsigned char* out, int length) {
  const int64_t size = GetSize();
  if (size < sizeAtOpen_) {
    // What was read ahead of a file that shrank since is no longer its text.
    readAhead_->GiveUp("the file shrank");
    error_ = true;
    return 0;
  }
  if (position_ >= size) return 0;
  length = static_cast<int>(std::min<int64_t>(length, size - position_));
  FollowReads(length);
  int done = 0;
  while (done < length) {
    const int copied = readAhead_->CopyHeld(position_, out + done, length - done);
    if (copied == ReadAhead::kFileEnds) break;
    if (copied == ReadAhead::kNotHeld) {
      readWaits_ = true;
      break;
    }
    if (copied == ReadAhead::kFailed) {
      error_ = true;
      break;
    }
    done += copied;
    position_ += copied;
  }
  return done;
}

bool FileReader::InMemory(int64_t position, int length, bool backward) {
  if (!readAhead_ || position < 0 || length <= 0) return true;
  readsBackward_ = backward;
  directionGiven_ = true;
  const int64_t end = position + length;
  const int64_t from = backward ? end - 1 : position;
  readAhead_->Follow(from / blockCapacity_, backward);
  return readAhead_->Holds(position / blockCapacity_, (end - 1) / blockCapacity_, GetSize());
}

void FileReader::KeepInMemory(int point, int64_t position) {
  if (readAhead_) readAhead_->Keep(point, position < 0 ? -1 : position / blockCapacity_);
}

// A read that starts before the last one goes backward (a deck in reverse
// reads each chunk just before the one it read last); one that starts after
// it goes forward. The blocks ahead count from the block where the read
// begins in its direction: its last byte's when going backward, so that a
// read across two blocks keeps both.
void FileReader::FollowReads(int length) {
  if (!directionGiven_ && position_ < lastReadStart_) readsBackward_ = true;
  if (!directionGiven_ && position_ > lastReadStart_) readsBackward_ = false;
  lastReadStart_ = position_;
  const int64_t from = readsBackward_ ? position_ + length - 1 : position_;
  readAhead_->Follow(from / blockCapacity_, readsBackward_);
}

int64_t FileReader::GetSize() {
  if (fd_ < 0) return 0;
  struct stat info;
  return ::fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

bool FileReader::SetPosition(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  position_ = position;
  return true;
}

}  // namespace platform
