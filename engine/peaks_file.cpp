#include "engine/peaks_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/file_io.h"

namespace engine {

namespace {

// Unbuffered and synchronous: the file is read once, from start to end, and
// would only push other pages out of the cache.
constexpr int kPeaksReadMode = -1;
constexpr int kPeaksReadBytes = 1 << 20;
// Far beyond any track (about 186 hours at 400 blocks per second).
constexpr int64_t kMaxPeaksBytes = int64_t{2} << 30;

}  // namespace

bool ReadPeaksFile(const std::string& path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  platform::FileReader reader(path, kPeaksReadMode, kPeaksReadBytes, 1);
  if (!reader.IsOpen()) return false;
  const int64_t size = std::min(reader.GetSize(), kMaxPeaksBytes);
  bytes->resize(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    const int want = static_cast<int>(std::min<int64_t>(size - done, kPeaksReadBytes));
    const int got = reader.Read(bytes->data() + done, want);
    if (got <= 0) break;
    done += got;
  }
  bytes->resize(static_cast<size_t>(done));
  bytes->shrink_to_fit();
  return true;
}

}  // namespace engine
