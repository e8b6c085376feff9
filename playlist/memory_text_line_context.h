#pragma once
// Lines of the line format in a growable memory buffer that the caller owns:
// each line is followed by one NUL byte, with no indentation and no CR or LF.
// The track clipboard text is built and read this way.
#include <cstdint>

#include "playlist/text_line_context.h"
#include "pluginhost/heap_buf.h"

namespace playlist {

enum MemoryTextMode : int {
  kMemoryTextRead = 1,
  kMemoryTextWrite = 2,
};

class MemoryTextLineContext final : public TextLineContext {
 public:
  // Writes lines behind the text the buffer holds. A buffer that cannot grow
  // (or would pass maxBytes) is emptied and the context stops: a text built
  // this way holds 0 bytes.
  explicit MemoryTextLineContext(HeapBuf* buffer, int32_t maxBytes = INT32_MAX);
  // Reads the lines the buffer holds.
  explicit MemoryTextLineContext(const HeapBuf& buffer);

  int ReadLine(char* buffer, int size) override;
  int ReadLongLine(std::string& line, size_t maxBytes) override;
  // The buffer's used bytes, NUL bytes included; 0 without a buffer.
  int64_t OutputSize() const override;

 protected:
  void AddLine(const char* text, int length) override;

 private:
  static constexpr int32_t kTextGranularityBytes = 262144;

  int32_t readPosition_ = 0;
  HeapBuf* writeBuffer_ = nullptr;
  const HeapBuf* readBuffer_ = nullptr;
  int mode_ = 0;
  int32_t maxBytes_ = INT32_MAX;
};

}  // namespace playlist
