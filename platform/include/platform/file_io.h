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
// Any other value reads buffered. Without readAhead the reader reads the
// file itself and the page cache does the read-ahead. With it, in every
// mode, a thread of the reader's own makes every read of the file: it keeps
// bufferCount blocks of bufferBytes ahead of the reads in memory, in the
// direction they go, and the first blocks of a few kept points, and Read
// only copies from memory. A read of bytes not in memory yet stops there
// (ReadWaitsForDisk) and asks the thread for them; reads of up to
// kWholeReadBytes that InMemory approved are served whole.
class FileReader {
 public:
  FileReader(const std::string& path, int mode = 0, int bufferBytes = 65536, int bufferCount = 1,
             bool readAhead = false);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  static constexpr int kWholeReadBytes = 65536;
  // Points KeepInMemory takes: 0 .. kKeptPoints - 1.
  static constexpr int kKeptPoints = 5;

  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to length bytes at the current position; returns the bytes read
  // (0 at the end of the file, on an error, or, with a read-ahead, when the
  // bytes at the position are not in memory yet).
  int Read(void* buffer, int length);
  int64_t GetSize();
  int64_t GetPosition() const { return position_; }
  // False for a negative position; a position past the end reads nothing.
  bool SetPosition(int64_t position);
  // A read failed for good (with a read-ahead: an I/O error that lasted, or
  // a file that shrank, which its thread reports on stderr).
  bool HadError() const { return error_; }
  // The last Read stopped at bytes that were not in memory yet.
  bool ReadWaitsForDisk() const { return readWaits_; }
  // Whether length bytes at position can be read now without waiting for
  // the disk, the reads going backward or not. When they cannot, the
  // read-ahead is asked for them, and the caller, which must not wait (a
  // deck worker), comes back later. Always true without a read-ahead, and
  // once the reads failed for good.
  bool InMemory(int64_t position, int length, bool backward);
  // Keeps the blocks at position (a byte; negative: none) in memory for the
  // point, read ahead on the reader's thread, so that a jump there reads
  // from memory. Nothing without a read-ahead. Not for a thread that may
  // not allocate: the point's memory is had here, the first time.
  void KeepInMemory(int point, int64_t position);

 private:
  bool FillBlock(int64_t blockStart);
  bool ReopenBuffered();
  void FollowReads(int length);
  int ReadHeld(unsigned char* out, int length);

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
  // Set by InMemory: the direction is then the caller's, not guessed.
  bool directionGiven_ = false;
  bool readWaits_ = false;
  int64_t sizeAtOpen_ = 0;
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
