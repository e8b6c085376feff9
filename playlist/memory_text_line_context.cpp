/*
 * Appends lines to a caller's HeapBuf, each closed by a NUL byte, or reads them back from one. The
 * constructor chosen fixes the direction, and calls for the other direction do nothing or return
 * -1. Reading keeps one byte offset that only moves forward, and takes LF as well as NUL for a
 * line end. A line that does not fit still returns 0 and is reported through lastLinePiece_.
 */
#include "playlist/memory_text_line_context.h"

#include <cstring>

namespace playlist {
namespace {

bool IsLineSpace(unsigned char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsBlankOrReturn(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// The buffer is borrowed, so it must outlive the context; the same holds for the reading
// constructor.
MemoryTextLineContext::MemoryTextLineContext(HeapBuf* buffer, int32_t maxBytes)
    : writeBuffer_(buffer), mode_(kMemoryTextWrite), maxBytes_(maxBytes) {}

MemoryTextLineContext::MemoryTextLineContext(const HeapBuf& buffer)
    : readBuffer_(&buffer), mode_(kMemoryTextRead) {}

int64_t MemoryTextLineContext::OutputSize() const {
  if (writeBuffer_) return writeBuffer_->GetSize();
  if (readBuffer_) return readBuffer_->GetSize();
  return 0;
}

void MemoryTextLineContext::AddLine(const char* text, int length) {
  if (!writeBuffer_ || !(mode_ & kMemoryTextWrite)) return;
  HeapBuf& buffer = *writeBuffer_;
  // Few reallocations for a text of thousands of rows.
  if (buffer.GetSize() == 0 && buffer.granularity < kTextGranularityBytes)
    buffer.granularity = kTextGranularityBytes;
  const int32_t start = buffer.GetSize();
  // Summed in 64 bits because the total can pass the int32_t range; the test against maxBytes_
  // then makes the narrowing cast exact.
  const int64_t newSize = static_cast<int64_t>(start) + length + 1;
  if (newSize > maxBytes_ || !buffer.Resize(static_cast<int32_t>(newSize))) {
    // A text with lines missing would paste wrong rows: give up on all of it.
    buffer.Free();
    // Without the pointer later lines are dropped and OutputSize returns 0.
    writeBuffer_ = nullptr;
    return;
  }
  char* out = static_cast<char*>(buffer.data) + start;
  std::memcpy(out, text, static_cast<size_t>(length));
  out[length] = '\0';
}

int MemoryTextLineContext::ReadLine(char* buffer, int size) {
  lastLinePiece_ = kLineWhole;
  if (!readBuffer_ || !(mode_ & kMemoryTextRead) || size < 1) return -1;
  const auto* text = static_cast<const unsigned char*>(readBuffer_->data);
  const int32_t end = readBuffer_->GetSize();
  int32_t position = readPosition_;
  while (position < end && IsLineSpace(text[position])) ++position;
  if (position >= end) {
    readPosition_ = end;
    if (size > 0) buffer[0] = '\0';
    return -1;
  }

  int32_t lineEnd = position;
  while (lineEnd < end && text[lineEnd] != '\0' && text[lineEnd] != '\n') ++lineEnd;
  // The offset passes the whole line even if the caller's buffer is too small, so the rest of a
  // cut line is not returned by the next call.
  readPosition_ = lineEnd < end ? lineEnd + 1 : end;

  int32_t length = lineEnd - position;
  if (length > size - 1) {
    // Losing only blanks, tabs or CR is no cut: with size 4, "abc" plus two blanks counts as
    // whole, while "abcd" yields "abc" and kLineCut.
    for (int32_t i = position + size - 1; i < lineEnd; ++i) {
      if (!IsBlankOrReturn(text[i])) {
        lastLinePiece_ |= kLineCut;
        break;
      }
    }
    length = size - 1;
  }
  std::memcpy(buffer, text + position, static_cast<size_t>(length));
  if (length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
  return 0;
}

int MemoryTextLineContext::ReadLongLine(std::string& line, size_t maxBytes) {
  lastLinePiece_ = kLineWhole;
  line.clear();
  if (!readBuffer_ || !(mode_ & kMemoryTextRead)) return -1;
  const auto* text = static_cast<const char*>(readBuffer_->data);
  const int32_t end = readBuffer_->GetSize();
  int32_t position = readPosition_;
  while (position < end && IsLineSpace(static_cast<unsigned char>(text[position]))) ++position;
  if (position >= end) {
    readPosition_ = end;
    return -1;
  }
  int32_t lineEnd = position;
  while (lineEnd < end && text[lineEnd] != '\0' && text[lineEnd] != '\n') ++lineEnd;
  readPosition_ = lineEnd < end ? lineEnd + 1 : end;
  size_t length = static_cast<size_t>(lineEnd - position);
  if (length > 0 && text[lineEnd - 1] == '\r') --length;
  // All or nothing: a line above maxBytes leaves the string empty, and reading goes on behind it.
  // The CR of a CR LF end is not counted.
  if (length > maxBytes) {
    lastLinePiece_ |= kLineCut;
    return 0;
  }
  line.assign(text + position, length);
  return 0;
}

}  // namespace playlist
