#include "engine/prepare/antidote_source.h"

#include <algorithm>
#include <cmath>

#include "engine/output_rate.h"
#include "engine/prepare/media_loader.h"
#include "engine/settings_access.h"
#include "platform/file_io.h"

namespace engine {

AntidoteSource::AntidoteSource(MediaLoader* loader) : loader_(loader) {}

AntidoteSource::~AntidoteSource() {
  reader_.reset();
  if (loader_ && !fileName_.empty()) loader_->ReleaseCacheFile(fileName_, generation_);
}

bool AntidoteSource::Open(const std::string& cachePath) {
  format_ = ReadCacheFormatSetting();
  const int readMode = ReadPreferenceInt("read_mode", 2);
  const int readBuffer = ReadPreferenceInt("read_buffer", 262144);
  const int readBuffers = ReadPreferenceInt("read_buffers", 3);
  fileName_ = cachePath;
  if (loader_) generation_ = loader_->Generation(cachePath);
  rate_ = ActiveSampleRate();
  // Every read on the reader's own thread: the deck worker only copies from
  // memory, and never waits for the disk.
  reader_ = std::make_unique<platform::FileReader>(fileName_, readMode, readBuffer, readBuffers, true);
  // Sized once here, so that rendering never grows them: at most a chunk
  // plus the caller's count is queued.
  raw_.reserve(static_cast<size_t>(kChunkValues) * CacheBytesPerSample(format_));
  decoded_.reserve(kChunkValues);
  queue_.reserve(4 * kChunkValues);
  if (reader_->IsOpen()) return true;
  reader_.reset();
  return false;
}

double AntidoteSource::GetLength() {
  if (!reader_ || rate_ <= 0.0) return 0.0;
  const int64_t samples = reader_->GetSize() / CacheBytesPerSample(format_);
  return static_cast<double>(samples) / rate_ / 2.0;
}

void AntidoteSource::SetPosition(double seconds) {
  if (std::isnan(seconds)) seconds = 0.0;
  const double length = GetLength();
  if (seconds < 0.0) {
    atEnd_ = false;
  } else {
    atEnd_ = seconds - length > std::max(std::fabs(length), std::fabs(seconds)) * 0x1p-52;
  }
  queue_.clear();
  queueRead_ = 0;
  if (reader_) reader_->SetPosition(ByteAt(seconds));
  position_ = seconds;
}

int64_t AntidoteSource::ByteAt(double seconds) const {
  const double milliseconds = std::trunc(seconds * 1000.0);
  const double frame = std::floor(milliseconds * rate_ / 1000.0);
  const double byte = 2.0 * CacheBytesPerSample(format_) * frame;
  // The reader takes no negative offset; past the end it reads nothing.
  return byte > 0.0 ? static_cast<int64_t>(std::min(byte, 9.0e18)) : 0;
}

void AntidoteSource::KeepInMemory(int point, double seconds) {
  if (!reader_ || std::isnan(seconds)) return;
  reader_->KeepInMemory(point, seconds < 0.0 ? -1 : ByteAt(seconds));
}

AntidoteSource::ChunkBytes AntidoteSource::NextChunkBytes() const {
  const int sampleBytes = CacheBytesPerSample(format_);
  const int chunkBytes = kChunkValues * sampleBytes;
  if (!reverse_) return {reader_->GetPosition(), chunkBytes};
  // Whole frames backwards from the position, which walks toward the start.
  const int frameBytes = 2 * sampleBytes;
  const int64_t position = reader_->GetPosition() / frameBytes * frameBytes;
  const int length = static_cast<int>(std::min<int64_t>(chunkBytes, position));
  return {position - length, length};
}

AntidoteSource::ChunkRead AntidoteSource::ReadChunk() {
  const int sampleBytes = CacheBytesPerSample(format_);
  const ChunkBytes chunk = NextChunkBytes();
  // Read only when the whole chunk is there: a chunk read in parts could
  // split a sample, and backward it could not be read in parts at all.
  if (!reader_->InMemory(chunk.from, chunk.length, reverse_)) return ChunkRead::kNotInMemory;
  raw_.resize(static_cast<size_t>(kChunkValues * sampleBytes));
  int got = 0;
  if (!reverse_) {
    got = reader_->Read(raw_.data(), chunk.length);
  } else {
    reader_->SetPosition(chunk.from);
    got = chunk.length > 0 ? reader_->Read(raw_.data(), chunk.length) : 0;
    reader_->SetPosition(chunk.from);
  }
  if (got <= 0) return reader_->ReadWaitsForDisk() ? ChunkRead::kNotInMemory : ChunkRead::kNothing;

  decoded_.resize(static_cast<size_t>(got / sampleBytes));
  const int values = DecodeCacheSamples(raw_.data(), got, format_, decoded_.data());
  if (reverse_) {
    // Frames in reverse order, channels in place within each frame.
    const int frames = values / 2;
    for (int k = 0; k < frames / 2; ++k) {
      std::swap(decoded_[2 * k], decoded_[2 * (frames - 1 - k)]);
      std::swap(decoded_[2 * k + 1], decoded_[2 * (frames - 1 - k) + 1]);
    }
  }
  if (queueRead_ >= queue_.size()) {
    queue_.clear();
    queueRead_ = 0;
  }
  queue_.insert(queue_.end(), decoded_.begin(), decoded_.begin() + values);
  return ChunkRead::kQueued;
}

bool AntidoteSource::NextChunkWaitsForDisk() {
  if (!reader_ || atEnd_ || QueuedValues() >= static_cast<size_t>(kChunkValues)) return false;
  const ChunkBytes chunk = NextChunkBytes();
  return !reader_->InMemory(chunk.from, chunk.length, reverse_);
}

int AntidoteSource::GetSamples(double* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  while (reader_ && !atEnd_ && QueuedValues() < static_cast<size_t>(count)) {
    // A chunk not in memory yet is asked for and delivered by a later call.
    // Only a read that fails for good (an I/O error that lasts, a file that
    // shrank) ends the source before the file's end; its reader says so.
    const ChunkRead read = ReadChunk();
    if (read == ChunkRead::kNotInMemory) break;
    if (read == ChunkRead::kNothing) {
      atEnd_ = true;
      break;
    }
    const int64_t at = reader_->GetPosition();
    if (reverse_ ? at == 0 : at >= reader_->GetSize()) atEnd_ = true;
  }

  int result = 0;
  if (QueuedValues() > static_cast<size_t>(count)) {
    std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(queueRead_), count, buffer);
    queueRead_ += static_cast<size_t>(count);
    if (queueRead_ * 2 >= queue_.size()) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueRead_));
      queueRead_ = 0;
    }
    result = count;
  } else {
    result = static_cast<int>(QueuedValues());
    std::copy(queue_.begin() + static_cast<std::ptrdiff_t>(queueRead_), queue_.end(), buffer);
    queue_.clear();
    queueRead_ = 0;
  }

  if (atEnd_ && QueuedValues() == 0) {
    position_ = reverse_ ? 0.0 : GetLength();
  } else if (rate_ > 0.0) {
    position_ += (reverse_ ? -1.0 : 1.0) * result / rate_ / 2.0;
  }
  return result;
}

}  // namespace engine
