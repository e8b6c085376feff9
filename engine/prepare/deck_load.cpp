#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/deck.h"
#include "engine/output_rate.h"
#include "engine/peaks_file.h"
#include "engine/prepare/antidote_source.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"
#include "pluginhost/file_tagger.h"
#include "pluginhost/lookups.h"
#include "pluginhost/pitch_shift.h"

namespace engine {

bool Deck::LoadTrack(const std::string& path, int32_t blocksPerSecond, const LoudnessResults& results) {
  peakBlocksPerSecond = blocksPerSecond;
  normalize = static_cast<int64_t>(LoudnessValue(results, "ebur128normalization", 0.0)) != 0;
  downwardOnly = static_cast<int64_t>(LoudnessValue(results, "ebur128downwardonly", 0.0)) != 0;
  gainDb = LoudnessValue(results, "ebur128gain", 0.0);

  const std::string cachePath = CachePathFor(path, false);
  if (cachePath.empty()) {
    loaded = false;
    return false;
  }
  const bool peaksRead = ReadPeaksFile(PeaksPathFor(cachePath), &peaks);

  source.reset();
  auto cacheSource = std::make_unique<AntidoteSource>(&TheMediaLoader());
  // A source that does not open is destroyed at once, which gives the cache
  // file's reference back.
  if (cacheSource->Open(cachePath)) source = std::move(cacheSource);
  cacheSource.reset();

  pitchShifter.reset();
  pitchShifter.reset(NewPitchShift());

  // A source opened while no output stream existed has no rate to play at.
  const bool rateUsable = source && source->GetSampleRate() > 0.0;
  loaded = source && peaksRead && pitchShifter && rateUsable;

  FreeAllBlocks();
  shifterFramesOwed = 0.0;
  if (source) length = source->GetLength();
  endOfSource = false;

  if (FileTagger* tagger = GetCreateFileTagger(path.c_str())) {
    title = tagger->GetTitle();
    artist = tagger->GetArtist();
    delete tagger;
  }
  MakeReadyToPlay();
  return loaded;
}

namespace {
// How long the loader waits for the first blocks of a busy disk before it
// leaves them to the deck worker.
constexpr auto kFirstBlocksWait = std::chrono::seconds(1);
}  // namespace

// The deck worker may not allocate, so everything a playing deck needs is
// had here: the shifter's buffers for the output rate (which it grows when
// it first gets the rate), the kept cue point's blocks, and the first blocks
// of the queue, which also fill the shifter's latency.
void Deck::MakeReadyToPlay() {
  if (!loaded) return;
  GiveShifterItsSettings(ActiveSampleRate());
  KeepJumpTargetsInMemory();
  const auto deadline = std::chrono::steady_clock::now() + kFirstBlocksWait;
  while (BufferLevel() && std::chrono::steady_clock::now() < deadline) {
    if (NextRenderWaitsForDisk()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (!RenderBlock()) break;
  }
}

}  // namespace engine
