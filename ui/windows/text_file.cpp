/*
 * Loads a whole file into memory in pieces, ends it at the first NUL byte and turns the rest into
 * a QString. The cut comes before the decoding, so bytes after the NUL cannot influence which
 * encoding is chosen. Decoding tries UTF-8 on all the bytes and uses the cp1252 table only when
 * that reports an error.
 */
#include "ui/windows/text_file.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_io.h"

namespace ui::windows {
namespace {

constexpr int kReadMode = 1;
constexpr int kReadBufferBytes = 8192;
constexpr int kReadBuffers = 4;
constexpr int kChunkBytes = 1 << 20;

// cp1252's characters for the bytes 0x80 to 0x9F; 0 where the code page
// leaves a byte undefined (shown as that code point, as Latin-1 would).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString DecodeCp1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char byte : bytes) {
    char16_t unit = byte;
    // Byte 0x80 becomes 0x20AC, while 0x81 has a 0 entry and 0xE9 lies outside the table, so both
    // keep their own value.
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0) unit = kCp1252High[byte - 0x80];
    text.append(QChar(unit));
  }
  return text;
}

}  // namespace

QString DecodeTextBytes(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  return DecodeCp1252(bytes);
}

QString ReadShippedTextFile(const std::string& path) {
  platform::FileReader reader(path, kReadMode, kReadBufferBytes, kReadBuffers);
  if (!reader.IsOpen()) return QString();
  const int64_t size = reader.GetSize();
  std::string bytes;
  // A size of 1,500,000 is asked for as 1,048,576 and then 451,424 bytes. A short read just leads
  // to another round.
  while (static_cast<int64_t>(bytes.size()) < size) {
    const int want =
        static_cast<int>(std::min<int64_t>(kChunkBytes, size - static_cast<int64_t>(bytes.size())));
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(want));
    const int got = reader.Read(bytes.data() + at, want);
    // The string was grown before the read, so it is trimmed to what arrived. On failure or early
    // end this removes the unused zero bytes and keeps the earlier pieces.
    bytes.resize(at + static_cast<size_t>(std::max(got, 0)));
    if (got <= 0) break;
  }
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return DecodeTextBytes(bytes);
}

}  // namespace ui::windows
