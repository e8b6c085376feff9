/*
 * Lays out a zip in memory: for each entry a local header, its name and its data, then the central
 * directory, then the end record. The directory is collected in a second string during the same
 * loop, because it has to follow all the data yet needs the offset of each local header.
 * Overridden sizes and checksums change the header fields only; the bytes written stay the real
 * ones.
 */
#include "zip_builder.h"

#include <zlib.h>

namespace testui {
namespace {

// Zip fields are little-endian: 0x1234 is written as 34 12. Bits above the low 16 are dropped.
void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  // The negative window size makes zlib leave out its own header and checksum, as zip's method 8
  // requires.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case, so the single deflate call with Z_FINISH has room to
  // complete.
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string central;
  for (const ZipEntry& entry : entries) {
    const std::string stored = entry.deflate ? RawDeflate(entry.data) : entry.data;
    // A zip checksum covers the uncompressed data, hence entry.data even when the entry is
    // deflated.
    const uint32_t crc = entry.crc.value_or(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
    const uint32_t compressedSize = entry.compressedSize.value_or(static_cast<uint32_t>(stored.size()));
    const uint32_t uncompressedSize =
        entry.uncompressedSize.value_or(static_cast<uint32_t>(entry.data.size()));
    const uint32_t method = entry.deflate ? 8 : 0;
    // Taken before the local header is appended, since the directory must point at the header's
    // first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());

    Put32(out, 0x04034b50);
    Put16(out, 20);  // version needed
    Put16(out, 0);   // flags
    Put16(out, method);
    Put16(out, 0);     // time
    Put16(out, 0x21);  // date
    Put32(out, crc);
    Put32(out, compressedSize);
    Put32(out, uncompressedSize);
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    Put16(out, 0);  // extra
    out += entry.name;
    out += stored;

    // The directory record repeats the values of the local header, so a false size or checksum is
    // the same in both.
    Put32(central, 0x02014b50);
    Put16(central, 20);  // made by
    Put16(central, 20);  // needed
    Put16(central, 0);
    Put16(central, method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, compressedSize);
    Put32(central, uncompressedSize);
    Put16(central, static_cast<uint32_t>(entry.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central += entry.name;
  }
  // Must be read before the directory is appended, as it is the position where the directory
  // starts.
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The entry count is written twice, for this disk and for the whole archive, which are the same
  // here.
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

}  // namespace testui
