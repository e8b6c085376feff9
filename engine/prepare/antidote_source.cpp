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
  // Read ahead of the play position, so that the deck worker, which reads
  // with the GlobalStateLock held, copies from memory while a deck plays on.
  reader_ = std::make_unique<platform::FileReader>(fileName_, readMode, readBuffer, readBuffers, true);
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
  if (reader_) {
    const double milliseconds = std::trunc(seconds * 1000.0);
    const double frame = std::floor(milliseconds * rate_ / 1000.0);
    const double byte = 2.0 * CacheBytesPerSample(format_) * frame;
    // The reader takes no negative offset; past the end it reads nothing.
    reader_->SetPosition(byte > 0.0 ? static_cast<int64_t>(std::min(byte, 9.0e18)) : 0);
  }
  position_ = seconds;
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

bool AntidoteSource::ReadChunk() {
  const int sampleBytes = CacheBytesPerSample(format_);
  const ChunkBytes chunk = NextChunkBytes();
  raw_.resize(static_cast<size_t>(kChunkValues * sampleBytes));
  int got = 0;
  if (!reverse_) {
    got = reader_->Read(raw_.data(), chunk.length);
  } else {
    reader_->SetPosition(chunk.from);
    got = chunk.length > 0 ? reader_->Read(raw_.data(), chunk.length) : 0;
    reader_->SetPosition(chunk.from);
  }
  if (got <= 0) return false;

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
  return true;
}

bool AntidoteSource::NextChunkWaitsForDisk() {
  if (!reader_ || atEnd_ || QueuedValues() >= static_cast<size_t>(kChunkValues)) return false;
  const ChunkBytes chunk = NextChunkBytes();
  return reader_->WaitsForReadAhead(chunk.from, chunk.length);
}

int AntidoteSource::GetSamples(double* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  while (reader_ && !atEnd_ && QueuedValues() < static_cast<size_t>(count)) {
    // A read that delivers nothing ends the source even before the file's
    // end (a file that shrank, a read error): otherwise the deck worker would
    // ask again for ever under the GlobalStateLock.
    if (!ReadChunk()) {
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
