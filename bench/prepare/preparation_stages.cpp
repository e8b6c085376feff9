#include "preparation_stages.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/output_rate.h"
#include "engine/prepare/cache_format.h"
#include "engine/prepare/loudness_meter.h"
#include "engine/prepare/media_loader.h"
#include "engine/prepare/peaks_accumulator.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "pluginhost/lookups.h"
#include "pluginhost/pcm_source.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlockValues = engine::MediaLoader::kDecodeBlockValues;
// The engine's stages run over this much of the decoded track, repeated up
// to the track's length: holding a whole track in doubles would take
// hundreds of megabytes and measure the memory more than the stages.
constexpr double kHeldSeconds = 30.0;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double MedianSeconds(int runs, const std::function<void()>& stage) {
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    stage();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(seconds);
}

// Reads the whole track at the given output rate; keeps the first values
// of it in held (when given) and returns the number of values delivered.
int64_t DecodeAt(const std::string& track, double rate, std::vector<double>* held) {
  engine::PublishActiveSampleRate(rate);
  std::unique_ptr<PcmSource> source(NewPcmSource(track.c_str()));
  if (!source) return 0;
  const size_t keep = static_cast<size_t>(kHeldSeconds * rate) * 2;
  if (held) held->clear();
  std::vector<double> block(kBlockValues);
  int64_t total = 0;
  for (;;) {
    const int got = source->GetSamples(block.data(), kBlockValues);
    if (got <= 0) break;
    total += got;
    if (held && held->size() < keep) held->insert(held->end(), block.begin(), block.begin() + got);
  }
  return total;
}

// Hands the held signal out in job-sized blocks, repeated until total values
// have been given.
void ForEachBlock(const std::vector<double>& held, int64_t total,
                  const std::function<void(const double*, int)>& take) {
  if (held.size() < static_cast<size_t>(kBlockValues)) return;
  size_t offset = 0;
  for (int64_t given = 0; given < total;) {
    if (offset + kBlockValues > held.size()) offset = 0;
    const int count = static_cast<int>(std::min<int64_t>(kBlockValues, total - given));
    take(held.data() + offset, count - count % 2);
    offset += kBlockValues;
    given += count;
  }
}

}  // namespace

StageSeconds TimeStages(const std::string& track, double fileRate, double outputRate, int cacheFormat,
                        const std::string& folder, int runs) {
  StageSeconds stages;
  std::vector<double> held;
  int64_t total = 0;
  stages.decode = MedianSeconds(runs, [&] { DecodeAt(track, fileRate, nullptr); });
  const double decodeAndResample = MedianSeconds(runs, [&] { total = DecodeAt(track, outputRate, &held); });
  stages.resample = decodeAndResample - stages.decode;
  engine::PublishActiveSampleRate(outputRate);

  const std::string cachePath = folder + "stage-cache";
  const auto format = engine::CacheFormatFromSetting(cacheFormat);
  stages.cacheWrite = MedianSeconds(runs, [&] {
    // The job's default write settings.
    platform::FileWriter writer(cachePath, 1, 65536, 16, 128);
    std::vector<uint8_t> bytes;
    ForEachBlock(held, total, [&](const double* values, int count) {
      engine::EncodeCacheSamples(values, count, format, &bytes);
      writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    });
    writer.Close();
  });
  platform::RemoveFile(cachePath);

  stages.peaks = MedianSeconds(runs, [&] {
    engine::PeaksAccumulator peaks(2, outputRate, engine::MediaLoader::kPeakBlocksPerSecond);
    std::vector<float> blocks;
    std::vector<uint8_t> bytes;
    ForEachBlock(held, total, [&](const double* values, int count) {
      peaks.AddFrames(values, count / 2, &blocks);
      engine::PeaksToBytes(blocks, &bytes);
    });
  });

  stages.loudness = MedianSeconds(runs, [&] {
    engine::LoudnessSettings settings;
    settings.normalize = true;
    settings.modeMask = engine::ModeMaskFor(2);
    engine::LoudnessMeter meter;
    meter.Reset(settings);
    meter.Start(2, outputRate);
    ForEachBlock(held, total, [&](const double* values, int count) { meter.AddFrames(values, count / 2); });
    meter.Finish();
  });
  return stages;
}

}  // namespace bench
