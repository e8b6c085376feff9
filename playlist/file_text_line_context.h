#pragma once
// Lines of the line format in a file: each line is its indentation (two blanks
// per open block), its text and CR LF. No byte-order mark is written; one at
// the very start of a file is skipped on reading, since editors add it. A
// context is either a reader or a writer for its whole life.
#include <cstdint>
#include <memory>
#include <string>

#include "playlist/text_line_context.h"

namespace playlist {

// Where a writing context's bytes go: the platform file writer in the program,
// a writer that fails on purpose in tests.
class TextFileOutput {
 public:
  virtual ~TextFileOutput() = default;
  // Returns the bytes accepted; fewer than length means the write failed.
  virtual int Write(const void* data, int length) = 0;
  // Completes pending writes and closes; false when any of it failed.
  virtual bool Close() = 0;
};

// Where a reading context's bytes come from.
class TextFileInput {
 public:
  virtual ~TextFileInput() = default;
  // Returns the bytes read, 0 at the end (or on an error).
  virtual int Read(void* buffer, int length) = 0;
};

// The platform writer, buffered, 16 buffers of 8192 bytes; the file is created
// anew. Null when it cannot be created.
std::unique_ptr<TextFileOutput> CreateTextFileOutput(const std::string& path);
// The platform reader, plain synchronous with one 64 KB buffer. Null when the
// file cannot be opened.
std::unique_ptr<TextFileInput> OpenTextFileInput(const std::string& path);

class FileTextLineContext final : public TextLineContext {
 public:
  explicit FileTextLineContext(std::unique_ptr<TextFileInput> input);
  explicit FileTextLineContext(std::unique_ptr<TextFileOutput> output);
  ~FileTextLineContext() override;  // completes the writes and closes the file

  int ReadLine(char* buffer, int size) override;
  int ReadLongLine(std::string& line, size_t maxBytes) override;
  int64_t OutputSize() const override { return bytesWritten_; }

  // Completes the writes and closes the file. True only when every write and
  // the close succeeded; later lines are dropped.
  bool Finish();
  // True once a write came out short; from then on lines are dropped.
  bool WriteFailed() const { return writeFailed_; }

 protected:
  void AddLine(const char* text, int length) override;

 private:
  static constexpr int kReadChunkBytes = 4096;

  // The next byte without consuming it, or -1 at the end of the file.
  int Peek();
  // Reads the next chunk; false at the end of the file.
  bool FillReadBuffer();
  // Passes over one UTF-8 byte-order mark at the start of the first chunk.
  void SkipByteOrderMark();
  // Skips blanks, tabs, CR and LF; false at the end of the file.
  bool SkipLineSpace();
  void WriteBytes(const char* data, int length);

  int64_t bytesWritten_ = 0;
  std::unique_ptr<TextFileInput> input_;
  std::unique_ptr<TextFileOutput> output_;
  char readBuffer_[kReadChunkBytes];
  int32_t readPosition_ = 0;
  int32_t readLength_ = 0;
  int32_t indent_ = 0;
  std::string lineBuffer_;  // the line being written, indentation and line end included
  bool writeFailed_ = false;
  bool atEnd_ = false;
  bool atStart_ = true;
  // The last line returned was cut, and its rest comes next.
  bool restFollows_ = false;
};

// A context reading the file at path, or null when it cannot be opened.
std::unique_ptr<FileTextLineContext> OpenTextLineContextForRead(const std::string& path);
// A context writing the file at path (created anew), or null when it cannot be
// created.
std::unique_ptr<FileTextLineContext> OpenTextLineContextForWrite(const std::string& path);

}  // namespace playlist
