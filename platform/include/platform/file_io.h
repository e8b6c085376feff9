#pragma once
// File reader and writer with the program's disk modes. Unbuffered modes use
// O_DIRECT with aligned buffers where the file system allows it and fall back
// to ordinary buffered I/O where it refuses; alignment never makes an
// operation fail. The asynchronous reader modes read ahead on a thread of
// their own where the reader asks for it (below); the asynchronous writer
// modes hand full buffers to a thread of their own so that the caller does
// not wait for the disk.
// Buffer sizes and counts are clamped to sane ranges. Not thread-safe: one
// object is used by one thread at a time.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The positioned read the readers make, so that tests can make a file slow
// or failing. Null restores the system's pread. Reports failures through
// errno, as pread does. Any thread.
using FileReadCall = ssize_t (*)(int fd, void* buffer, size_t bytes, off_t offset);
void SetFileReadCall(FileReadCall call);

class ReadAhead;

// Reader modes, as stored in "read_mode": 1 asynchronous unbuffered,
// 2 asynchronous buffered, -1 synchronous unbuffered, 0 plain synchronous.
// Any other value reads buffered. With readAhead in an asynchronous mode, a
// thread of the reader's own keeps bufferCount blocks of bufferBytes ahead
// of the reads in memory, in the direction they go, so that reading on
// through the file, forward or backward, copies from memory; a jump waits
// for its first block. Without it, the page cache does the read-ahead.
class FileReader {
 public:
  FileReader(const std::string& path, int mode = 0, int bufferBytes = 65536, int bufferCount = 1,
             bool readAhead = false);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to length bytes at the current position; returns the bytes read
  // (0 at the end of the file or on an error).
  int Read(void* buffer, int length);
  int64_t GetSize();
  int64_t GetPosition() const { return position_; }
  // False for a negative position; a position past the end reads nothing.
  bool SetPosition(int64_t position);
  bool HadError() const { return error_; }
  // Whether reading length bytes at position would wait for a block that
  // the read-ahead is reading right now. A caller that must not wait for the
  // disk (one holding a lock that others need) reads later instead; the
  // read-ahead goes on without it. False without a read-ahead: a jump to a
  // block nobody reads is read by the caller, as before.
  bool WaitsForReadAhead(int64_t position, int length);

 private:
  bool FillBlock(int64_t blockStart);
  bool ReopenBuffered();
  void FollowReads(int length);

  int fd_ = -1;
  bool direct_ = false;
  bool error_ = false;
  int64_t position_ = 0;
  unsigned char* block_ = nullptr;  // aligned cache of one buffer's worth
  int blockCapacity_ = 0;
  int64_t blockStart_ = -1;
  int blockLength_ = 0;
  std::shared_ptr<ReadAhead> readAhead_;
  int64_t lastReadStart_ = 0;
  bool readsBackward_ = false;
};

// Writer modes, as stored in "write_mode": 0 synchronous, 1 asynchronous
// buffered, 2 asynchronous write-through (data synced at close),
// 3 asynchronous unbuffered (O_DIRECT, buffers rounded up to 4096 bytes).
// The file is created anew (an existing file is replaced). In the
// asynchronous modes full buffers are written in order by one background
// thread; Write waits only while every buffer (at most maxBuffers, at least 2)
// is queued for the disk.
class FileWriter {
 public:
  FileWriter(const std::string& path, int mode = 1, int bufferBytes = 65536, int minBuffers = 1,
             int maxBuffers = 16);
  ~FileWriter();  // completes pending writes and closes
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Queues length bytes; returns length, or 0 once a write error happened.
  int Write(const void* data, int length);
  int64_t GetPosition() const { return position_; }
  // Writes everything pending and closes the file; false when any write, the
  // sync or the close failed.
  bool Close();
  // True once any write failed (full disk, removed folder, ...).
  bool HadError() const { return error_.load(std::memory_order_acquire); }

 private:
  struct Pending {
    unsigned char* data;
    int used;
    bool final;
  };

  // Writes one buffer to the file; on the background thread in the
  // asynchronous modes, so only that thread touches direct_ meanwhile.
  bool WriteBuffer(const unsigned char* data, int used, bool final);
  // Queues the current buffer and takes an empty one; false on an error.
  bool HandOff(bool final);
  void Run();

  int fd_ = -1;
  int mode_ = 1;
  bool direct_ = false;
  std::atomic<bool> error_{false};
  int64_t position_ = 0;
  unsigned char* buffer_ = nullptr;  // the buffer Write fills
  int capacity_ = 0;
  int used_ = 0;

  // Asynchronous modes only.
  int maxBuffers_ = 1;
  int allocated_ = 0;
  std::vector<unsigned char*> free_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace platform
