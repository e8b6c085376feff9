// The body of a load job: decode the whole track once, write its cache file
// and peaks file, measure its loudness, and hand it to its deck.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/global_state_lock.h"
#include "engine/player.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"
#include "engine/prepare/peaks_accumulator.h"
#include "engine/prepare/peaks_origin.h"
#include "engine/settings_access.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "pluginhost/lookups.h"
#include "pluginhost/pcm_source.h"

namespace engine {

namespace {

struct DiskSettings {
  int readMode, readBuffer, readBuffers;
  int writeMode, writeBuffer, minWriteBuffers, maxWriteBuffers;
};

DiskSettings ReadDiskSettings() {
  return {ReadPreferenceInt("read_mode", 2),          ReadPreferenceInt("read_buffer", 262144),
          ReadPreferenceInt("read_buffers", 3),       ReadPreferenceInt("write_mode", 1),
          ReadPreferenceInt("write_buffer", 65536),   ReadPreferenceInt("min_write_buffers", 16),
          ReadPreferenceInt("max_write_buffers", 128)};
}

bool FileIsPresent(const std::string& path, const DiskSettings& disk) {
  platform::FileReader probe(path, disk.readMode, disk.readBuffer, disk.readBuffers);
  return probe.IsOpen();
}

// Whole seconds of the position against whole seconds of the length; a length
// under one second (or unknown) leaves the figure where it is.
int PercentDone(double position, double length, int previous) {
  if (!(length >= 1.0) || !std::isfinite(length) || !std::isfinite(position)) return previous;
  const int64_t total = static_cast<int64_t>(length);
  const int64_t done = position > 0.0 ? static_cast<int64_t>(position) : 0;
  return static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 100));
}

}  // namespace

// The files a job writes and whether writing went wrong.
struct MediaLoader::Preparation {
  std::unique_ptr<platform::FileWriter> cacheWriter;
  std::unique_ptr<platform::FileWriter> peaksWriter;
  bool writeFailed = false;

  void Write(platform::FileWriter* writer, const std::vector<uint8_t>& bytes) {
    if (!writer || bytes.empty()) return;
    const int length = static_cast<int>(bytes.size());
    if (writer->Write(bytes.data(), length) != length) writeFailed = true;
  }
  void Close() {
    for (platform::FileWriter* writer : {cacheWriter.get(), peaksWriter.get()})
      if (writer && !writer->Close()) writeFailed = true;
  }
};

void MediaLoader::RunJob() {
  Preparation job;
  bool prepared = false;
  {
    std::unique_ptr<PcmSource> source(NewPcmSource(sourcePath_.c_str()));
    if (source) prepared = PrepareTrack(*source, job);
  }
  job.Close();
  meter_.Destroy();
  // Only a whole peaks file gets the record that lets a later run reuse it.
  if (prepared && job.peaksWriter && !job.writeFailed && !Aborted()) WritePeaksOrigin(cachePath_, track_);

  if (prepared && !job.writeFailed && !Aborted()) {
    HandOver();
  } else if (job.writeFailed) {
    // Only the files this job made are removed: one that was there already
    // may be another deck's. A later load of the path prepares it again.
    if (job.cacheWriter) platform::RemoveFile(cachePath_);
    if (job.peaksWriter) platform::RemoveFile(PeaksPathFor(cachePath_));
    DropReferenceKeepingFiles(cachePath_);
  } else {
    ReleaseCacheFile(cachePath_);
  }
}

bool MediaLoader::PrepareTrack(PcmSource& source, Preparation& job) {
  // One rate for the whole job: the rate of the samples the source delivers.
  // Without an output stream the decoder has none, and nothing can be made.
  const int channels = source.GetNumChannels();
  const double rate = source.GetSampleRate();
  if (channels != 2 || !std::isfinite(rate) || rate <= 0.0) return false;

  meter_.Start(channels, rate);
  const DiskSettings disk = ReadDiskSettings();
  const std::string peaksPath = PeaksPathFor(cachePath_);
  const bool cachePresent = FileIsPresent(cachePath_, disk);
  const bool peaksPresent = PeaksFileFitsTrack(FileIsPresent(peaksPath, disk));
  // A file that cannot be created counts as a write error: handing over a
  // track whose cache file is missing would only eject the deck for nothing.
  if (!cachePresent) {
    job.cacheWriter = std::make_unique<platform::FileWriter>(cachePath_, disk.writeMode, disk.writeBuffer,
                                                             disk.minWriteBuffers, disk.maxWriteBuffers);
    if (!job.cacheWriter->IsOpen()) job.writeFailed = true;
  }
  if (!peaksPresent) {
    // A peaks file of another version of the track goes first, with its
    // record, so that nothing is left that claims to fit what is written.
    platform::RemoveFile(PeaksOriginPathFor(cachePath_));
    platform::RemoveFile(peaksPath);
    job.peaksWriter = std::make_unique<platform::FileWriter>(peaksPath, disk.writeMode, disk.writeBuffer,
                                                             disk.minWriteBuffers, disk.maxWriteBuffers);
    if (!job.peaksWriter->IsOpen()) job.writeFailed = true;
  }
  if (job.writeFailed) return false;

  PeaksAccumulator peaks(channels, rate, kPeakBlocksPerSecond);
  std::vector<double> block(kDecodeBlockValues);
  std::vector<uint8_t> cacheBytes, peakBytes;
  std::vector<float> peakBlocks;
  const double length = source.GetLength();
  int values = 0;
  do {
    values = std::clamp(source.GetSamples(block.data(), kDecodeBlockValues), 0, kDecodeBlockValues);
    // Whole frames only, so the cache file never falls out of step.
    values -= values % channels;
    const int frames = values / channels;
    meter_.AddFrames(block.data(), frames);
    EncodeCacheSamples(block.data(), values, cacheFormat_, &cacheBytes);
    percent_ = PercentDone(source.GetPosition(), length, percent_);
    job.Write(job.cacheWriter.get(), cacheBytes);
    peaks.AddFrames(block.data(), frames, &peakBlocks);
    PeaksToBytes(peakBlocks, &peakBytes);
    job.Write(job.peaksWriter.get(), peakBytes);
    if (job.writeFailed) return false;
  } while (values > 0 && !Aborted());

  meter_.Finish();
  return true;
}

// A peaks file shared with a deck of this run was made from the same version
// of the track (TakeReference saw to that); one found without a holder, left
// by an earlier run, must carry the record of the track as it is now.
bool MediaLoader::PeaksFileFitsTrack(bool peaksPresent) const {
  if (!peaksPresent) return false;
  return sharesCache_ || PeaksOriginMatches(cachePath_, track_);
}

void MediaLoader::HandOver() {
  // The deck is made ready before the GlobalStateLock is taken: its files,
  // its pitch shifter and the tagger, which opens the media file, take time
  // on a busy disk, and the deck worker needs the lock to keep the other deck
  // playing. Nobody else can reach the deck until it is swapped in.
  auto fresh = std::make_unique<Deck>();
  // From here the job's reference belongs to the deck's cache-file source.
  fresh->LoadTrack(sourcePath_, kPeakBlocksPerSecond, meter_.Results());
  Deck* replaced = nullptr;
  {
    std::lock_guard<GlobalStateMutex> lock(GlobalStateLock());
    replaced = ReplaceIdleDeck(deckIndex_, fresh.get());
    if (replaced) fresh.release();
  }
  // The replaced deck gives its reference back; a deck that found its place
  // busy gives back the job's. Files whose last reference goes are deleted
  // after the job, with no lock held.
  DestroyDeck(replaced);
}

}  // namespace engine
