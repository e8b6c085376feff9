#include <cmath>
#include <memory>
#include <mutex>

#include "engine/deck.h"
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
  return loaded;
}

}  // namespace engine
