/*
 * Ties a peaks file to its track by comparing text: writing and checking both format the identity
 * through RecordText, so a changed format makes records already on disk mismatch.
 */
#include "engine/prepare/peaks_origin.h"

#include <cinttypes>
#include <cstdio>

#include "engine/prepare/cache_naming.h"
#include "platform/file_io.h"

namespace engine {

namespace {

// Three 64-bit numbers of up to 20 characters, two spaces, the newline and the terminator take 64
// bytes, so nothing is truncated.
constexpr int kMaxRecordBytes = 96;

std::string RecordText(const platform::FileIdentity& track) {
  char text[kMaxRecordBytes];
  std::snprintf(text, sizeof text, "%" PRId64 " %" PRId64 " %" PRId64 "\n", track.sizeBytes,
                track.modifiedSeconds, track.modifiedNanoseconds);
  return text;
}

}  // namespace

bool WritePeaksOrigin(const std::string& cachePath, const platform::FileIdentity& track) {
  if (!track.known) return false;
  const std::string text = RecordText(track);
  platform::FileWriter writer(PeaksOriginPathFor(cachePath), 0);
  if (!writer.IsOpen()) return false;
  const int length = static_cast<int>(text.size());
  const bool written = writer.Write(text.data(), length) == length;
  // Close stands first so that it runs even after a short write.
  return writer.Close() && written;
}

bool PeaksOriginMatches(const std::string& cachePath, const platform::FileIdentity& track) {
  if (!track.known) return false;
  platform::FileReader reader(PeaksOriginPathFor(cachePath));
  if (!reader.IsOpen()) return false;
  char bytes[kMaxRecordBytes];
  // The buffer exceeds the longest record, so extra trailing bytes also cause a mismatch.
  const int length = reader.Read(bytes, sizeof bytes);
  // A record cut short by a crash never matches: the line must be whole.
  return length > 0 && std::string(bytes, static_cast<size_t>(length)) == RecordText(track);
}

}  // namespace engine
