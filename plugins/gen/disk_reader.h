#pragma once
#include <memory>
#include <string>

#include "read_stream.h"

namespace platform {
class FileReader;
}

namespace gen {

// A ReadStream over the platform file reader, set up with the host's disk
// settings as they are when the reader is built. The file reader opens only
// regular files, without waiting on a FIFO; a reader without a file reads
// nothing and reports no size.
class DiskReader final : public ReadStream {
 public:
  explicit DiskReader(const std::string& path);
  ~DiskReader() override;

  bool IsOpen() const;
  int Read(void* buffer, int length) override;
  bool GetPosition(int64_t* position) override;
  bool SetPosition(int64_t position) override;
  bool GetSize(int64_t* size) override;
  bool IsStream() override { return false; }

 private:
  std::unique_ptr<platform::FileReader> file_;
};

}  // namespace gen
