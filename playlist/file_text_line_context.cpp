/*
 * Reads and writes text files line by line over byte streams, which the factory functions open on
 * platform files. Writing indents each line by the nesting its first character shows and ends with
 * Finish(), which the destructor calls too. ReadLine and ReadLongLine draw on one chunk buffer and
 * position: the first hands out an overlong line in pieces, the second drops it whole, and
 * lastLinePiece_ records which happened.
 */
#include "playlist/file_text_line_context.h"

#include <cstring>

#include "platform/file_io.h"

namespace playlist {
namespace {

constexpr int kWriterBufferBytes = 8192;
constexpr int kWriterBuffers = 16;
constexpr int kReaderBufferBytes = 65536;
constexpr int kReaderPlainMode = 0;
constexpr int kWriterBufferedMode = 1;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

class PlatformFileOutput final : public TextFileOutput {
 public:
  explicit PlatformFileOutput(const std::string& path)
      : writer_(path, kWriterBufferedMode, kWriterBufferBytes, kWriterBuffers, kWriterBuffers) {}
  bool IsOpen() const { return writer_.IsOpen(); }
  int Write(const void* data, int length) override { return writer_.Write(data, length); }
  bool Close() override { return writer_.Close(); }

 private:
  platform::FileWriter writer_;
};

class PlatformFileInput final : public TextFileInput {
 public:
  explicit PlatformFileInput(const std::string& path)
      : reader_(path, kReaderPlainMode, kReaderBufferBytes, 1) {}
  bool IsOpen() const { return reader_.IsOpen(); }
  int Read(void* buffer, int length) override { return reader_.Read(buffer, length); }

 private:
  platform::FileReader reader_;
};

}  // namespace

// The open can fail inside the constructor, so IsOpen() is asked afterwards; a caller gets either
// an open stream or null.
std::unique_ptr<TextFileOutput> CreateTextFileOutput(const std::string& path) {
  auto output = std::make_unique<PlatformFileOutput>(path);
  if (!output->IsOpen()) return nullptr;
  return output;
}

std::unique_ptr<TextFileInput> OpenTextFileInput(const std::string& path) {
  auto input = std::make_unique<PlatformFileInput>(path);
  if (!input->IsOpen()) return nullptr;
  return input;
}

// A context has an input or an output, not both: on a reading one AddLine does nothing, on a
// writing one the read calls return -1.
FileTextLineContext::FileTextLineContext(std::unique_ptr<TextFileInput> input) : input_(std::move(input)) {}

FileTextLineContext::FileTextLineContext(std::unique_ptr<TextFileOutput> output)
    : output_(std::move(output)) {}

FileTextLineContext::~FileTextLineContext() { Finish(); }

// A failed close counts as a failed write. The output is released after the first call, so later
// calls repeat the same answer and AddLine writes nothing more.
bool FileTextLineContext::Finish() {
  if (!output_) return !writeFailed_;
  const bool closed = output_->Close();
  output_.reset();
  if (!closed) writeFailed_ = true;
  return !writeFailed_;
}

// A short write sets writeFailed_ for good, and the lines after it are skipped.
void FileTextLineContext::WriteBytes(const char* data, int length) {
  if (writeFailed_ || length <= 0) return;
  if (output_->Write(data, length) < length) writeFailed_ = true;
}

// A leading '>' takes a level off before its own line is written, a leading '<' adds one after.
// From indent_ 0, the lines "<a", "b" and ">" get 0, 2 and 0 spaces. text[0] is read whatever the
// length, so text must point to at least one readable byte.
void FileTextLineContext::AddLine(const char* text, int length) {
  if (!output_ || writeFailed_) return;
  if (text[0] == '>') indent_ -= 2;
  // One write a line: a playlist of a large library has millions of them.
  lineBuffer_.assign(static_cast<size_t>(indent_ > 0 ? indent_ : 0), ' ');
  lineBuffer_.append(text, static_cast<size_t>(length));
  lineBuffer_.append("\r\n", 2);
  WriteBytes(lineBuffer_.data(), static_cast<int>(lineBuffer_.size()));
  bytesWritten_ += (indent_ > 0 ? indent_ : 0) + length + 2;
  if (text[0] == '<') indent_ += 2;
}

// The first read that yields nothing sets atEnd_, after which Peek no longer asks the input.
bool FileTextLineContext::FillReadBuffer() {
  readPosition_ = 0;
  readLength_ = input_->Read(readBuffer_, kReadChunkBytes);
  if (readLength_ <= 0) {
    readLength_ = 0;
    atEnd_ = true;
    return false;
  }
  if (atStart_) SkipByteOrderMark();
  return true;
}

// Runs once, on the first chunk. Reading goes on only while the bytes so far match the mark's
// beginning; a file that ends within the mark keeps those bytes as text.
void FileTextLineContext::SkipByteOrderMark() {
  atStart_ = false;
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  constexpr int kMarkBytes = 3;
  // An input may hand over fewer bytes than asked for before its end.
  while (readLength_ < kMarkBytes && std::memcmp(readBuffer_, kMark, readLength_) == 0) {
    const int more = input_->Read(readBuffer_ + readLength_, kReadChunkBytes - readLength_);
    if (more <= 0) break;
    readLength_ += more;
  }
  if (readLength_ >= kMarkBytes && std::memcmp(readBuffer_, kMark, kMarkBytes) == 0)
    readPosition_ = kMarkBytes;
}

int FileTextLineContext::Peek() {
  // This loops because a first chunk that holds just the byte order mark is used up as soon as it
  // is filled.
  while (readPosition_ >= readLength_)
    if (atEnd_ || !FillReadBuffer()) return -1;
  // The cast keeps a 0xFF byte at 255, apart from the -1 that means the end.
  return static_cast<unsigned char>(readBuffer_[readPosition_]);
}

// Returns 0 with a line, or -1 at the end; indentation and blank lines before the text are
// skipped. With size 5, "abcdef" comes as "abcd" marked kLineCut, then as "ef" marked kLineRest. A
// last line without a line feed still counts as a line.
int FileTextLineContext::ReadLine(char* buffer, int size) {
  lastLinePiece_ = kLineWhole;
  // This return leaves buffer untouched, whereas at the end of the input it becomes an empty
  // string.
  if (!input_ || size < 3) return -1;

  bool isRest = restFollows_;
  restFollows_ = false;
  int c;
  while ((c = Peek()) >= 0 && (IsBlank(c) || c == '\r' || c == '\n')) {
    if (c == '\n') isRest = false;
    ++readPosition_;
  }
  if (c < 0) {
    buffer[0] = '\0';
    return -1;
  }

  const int room = size - 1;
  int length = 0;
  bool sawLineFeed = false;
  while (length < room && (c = Peek()) >= 0) {
    ++readPosition_;
    if (c == '\n') {
      sawLineFeed = true;
      break;
    }
    buffer[length++] = static_cast<char>(c);
  }
  // With size 5, "abcd" followed by two spaces and a line feed is whole: the blanks are consumed
  // and no cut is marked.
  if (length == room && !sawLineFeed) {
    // The buffer is full: the line is whole when nothing but blanks or a CR
    // stands before its line feed; otherwise its rest is read as the next line.
    while ((c = Peek()) >= 0) {
      if (c == '\n') {
        ++readPosition_;
        break;
      }
      if (!IsBlank(c) && c != '\r') {
        lastLinePiece_ |= kLineCut;
        restFollows_ = true;
        break;
      }
      ++readPosition_;
    }
  }
  if (length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
  if (isRest) lastLinePiece_ |= kLineRest;
  return 0;
}

// True leaves the position on the first byte of text; Peek refills the chunk when the blanks run
// past its end.
bool FileTextLineContext::SkipLineSpace() {
  // Over the chunk itself: every line of a file starts with its indentation.
  while (Peek() >= 0) {
    while (readPosition_ < readLength_) {
      const char c = readBuffer_[readPosition_];
      if (!IsBlank(c) && c != '\r' && c != '\n') return true;
      ++readPosition_;
    }
  }
  return false;
}

// Collects a line across chunks. One over maxBytes still returns 0, but empty and marked kLineCut,
// so callers must look at lastLinePiece_ to tell it from text.
int FileTextLineContext::ReadLongLine(std::string& line, size_t maxBytes) {
  lastLinePiece_ = kLineWhole;
  line.clear();
  if (!input_) return -1;
  // After a cut in ReadLine, what remains of that line is read here as a line of its own, without
  // the kLineRest mark.
  restFollows_ = false;
  if (!SkipLineSpace()) return -1;
  // One more byte than the limit makes room for the CR before the LF.
  const size_t room = maxBytes + 1;
  bool tooLong = false;
  while (Peek() >= 0) {
    const char* start = readBuffer_ + readPosition_;
    const size_t available = static_cast<size_t>(readLength_ - readPosition_);
    const void* lineFeed = std::memchr(start, '\n', available);
    const size_t take =
        lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - start) : available;
    if (!tooLong && line.size() + take <= room) {
      line.append(start, take);
    } else {
      // Bytes are still consumed up to the line feed, so the next call starts on the next line.
      tooLong = true;
    }
    readPosition_ += static_cast<int32_t>(take + (lineFeed ? 1 : 0));
    if (lineFeed) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // With maxBytes 4, "abcd" and its CR fill the room of 5 and pass once the CR is gone; "abcde"
  // fits the room too and is refused only here.
  if (tooLong || line.size() > maxBytes) {
    line.clear();
    lastLinePiece_ |= kLineCut;
  }
  return 0;
}

std::unique_ptr<FileTextLineContext> OpenTextLineContextForRead(const std::string& path) {
  auto input = OpenTextFileInput(path);
  if (!input) return nullptr;
  return std::make_unique<FileTextLineContext>(std::move(input));
}

std::unique_ptr<FileTextLineContext> OpenTextLineContextForWrite(const std::string& path) {
  auto output = CreateTextFileOutput(path);
  if (!output) return nullptr;
  return std::make_unique<FileTextLineContext>(std::move(output));
}

}  // namespace playlist
