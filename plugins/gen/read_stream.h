#pragma once
// The byte source FFmpeg's custom I/O reads through (its opaque value).
#include <cstdint>

namespace gen {

class ReadStream {
 public:
  virtual ~ReadStream() {}
  // Bytes read into buffer; 0 at the end of the file, negative on failure.
  virtual int Read(void* buffer, int length) = 0;
  // The current byte position; false (position -1) when no file is open.
  virtual bool GetPosition(int64_t* position) = 0;
  virtual bool SetPosition(int64_t position) = 0;
  // The size in bytes; true only when it is above 0.
  virtual bool GetSize(int64_t* size) = 0;
  // True for a source that cannot seek.
  virtual bool IsStream() = 0;
};

}  // namespace gen
