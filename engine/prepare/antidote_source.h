#pragma once
// The PcmSource every deck plays from: a track's decoded cache file, read in
// chunks of 4096 values forward or backwards and turned back into doubles.
// It holds the media loader's reference to its cache file and gives it back
// when it is destroyed (so the last holder's files are deleted). No lock of
// its own: used under the GlobalStateLock by the deck worker and the UI.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/prepare/cache_format.h"
#include "engine/reads_ahead.h"
#include "pluginhost/pcm_source.h"

namespace platform {
class FileReader;
}

namespace engine {

class MediaLoader;

class AntidoteSource : public PcmSource, public ReadsAhead {
 public:
  static constexpr int kChunkValues = 4096;

  // loader receives the cache file's reference at destruction (null: none).
  explicit AntidoteSource(MediaLoader* loader);
  ~AntidoteSource() override;

  // Opens the cache file with the format ("antidote") and the read settings
  // of the moment and the output rate of the moment. True when it opened. The
  // path and the version of the file the loader lists under it are kept
  // either way, so a source that failed to open still gives its reference
  // back, and a source whose file has been replaced by a newer version gives
  // back nothing of the newer one.
  bool Open(const std::string& cachePath);

  const char* GetType() override { return "ANTIDOTE"; }
  const char* GetFileName() override { return fileName_.c_str(); }
  int GetNumChannels() override { return 2; }
  double GetSampleRate() override { return rate_; }
  double GetLength() override;
  int GetBitsPerSample() override { return CacheBitsPerSample(format_); }
  double GetPosition() override { return position_; }
  void SetPosition(double seconds) override;
  bool GetReverse() override { return reverse_; }
  // Changes the direction only: the queued values, the file position and the
  // end flag stay as they are.
  void SetReverse(bool reverse) override { reverse_ = reverse; }
  int GetSamples(double* buffer, int count) override;
  bool GetReservedFlag() override { return false; }
  // True when the next chunk is not in memory yet; GetSamples then delivers
  // only what is queued, and the source does not end.
  bool NextChunkWaitsForDisk() override;
  void KeepInMemory(int point, double seconds) override;
  int GetReservedValue() override { return 0; }

 private:
  // Where in the file the next chunk lies, in the current direction.
  struct ChunkBytes {
    int64_t from;
    int length;
  };
  ChunkBytes NextChunkBytes() const;
  // The reader's byte for a position in seconds.
  int64_t ByteAt(double seconds) const;
  enum class ChunkRead { kQueued, kNotInMemory, kNothing };
  // Reads and queues one chunk in the current direction; kNothing when
  // nothing came (the end, or a read that failed for good).
  ChunkRead ReadChunk();
  size_t QueuedValues() const { return queue_.size() - queueRead_; }

  MediaLoader* loader_;
  std::unique_ptr<platform::FileReader> reader_;
  std::string fileName_;
  uint64_t generation_ = 0;
  std::vector<double> queue_;
  size_t queueRead_ = 0;
  bool atEnd_ = false;
  double position_ = 0.0;
  double rate_ = 44100.0;
  std::vector<double> decoded_;
  std::vector<uint8_t> raw_;
  CacheFormat format_ = kCacheInt16;
  bool reverse_ = false;
};

}  // namespace engine
