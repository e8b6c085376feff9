#include "ui/decks/deck_waveform.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace ui {

namespace {

constexpr int kBytesPerPeakValue = 4;
constexpr int kBytesPerPeakBlock = 8;  // channel 1, then channel 2
// Far beyond any peaks file (2^58 blocks), yet 8 x this still fits an int64.
constexpr int64_t kMaxFirstBlock = int64_t{1} << 58;
// Hundredths of a second beyond which no track reaches (about 2.8 million
// years); keeps the conversion to an integer defined.
constexpr double kMaxHundredths = 9.0e15;

float PeakValueAt(const unsigned char* bytes) {
  const uint32_t bits = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                        (uint32_t{bytes[3]} << 24);
  return std::bit_cast<float>(bits);
}

void ResizeImage(engine::WaveformImage& image, int width, int height) {
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
}

// A one-pixel-wide vertical line from y1 to y2, both included, clipped.
void VerticalLine(engine::WaveformImage& image, int64_t x, int y1, int y2, uint32_t argb) {
  if (x < 0 || x >= image.width) return;
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), image.height - 1);
  for (int y = top; y <= bottom; ++y) image.pixels[static_cast<size_t>(y) * image.width + x] = argb;
}

// One channel's bars: values valueIndex, valueIndex + 2, ... from column skip
// on, each bar centred in the rows areaTop to areaTop + tallest.
void DrawChannel(engine::WaveformImage& image, const unsigned char* values, int valueCount, int valueIndex,
                 int skip, int areaTop, int tallest) {
  int x = skip;
  for (int j = valueIndex; j < valueCount; j += 2) {
    const int height =
        PeakBarHeight(tallest, PeakValueAt(values + static_cast<size_t>(j) * kBytesPerPeakValue));
    const int top = areaTop + (tallest - height) / 2;
    VerticalLine(image, x, top, top + height, kWaveformBar);
    ++x;
    if (x > image.width) break;
  }
}

}  // namespace

int64_t FirstPeakBlock(double position, int32_t peakBlocksPerSecond, int width) {
  double hundredths = position * 100.0;
  if (std::isnan(hundredths)) hundredths = 0.0;
  hundredths = std::clamp(hundredths, -kMaxHundredths, kMaxHundredths);
  const int64_t wholeHundredths = static_cast<int64_t>(std::trunc(hundredths));
  const int64_t blocksPerHundredth = peakBlocksPerSecond / 100;
  int64_t first = 0;
  if (__builtin_mul_overflow(blocksPerHundredth, wholeHundredths, &first))
    first = (blocksPerHundredth < 0) != (wholeHundredths < 0) ? INT64_MIN / 2 : INT64_MAX / 2;
  first = std::clamp(first, -kMaxFirstBlock, kMaxFirstBlock);
  return first - width / 2;
}

int PeakBarHeight(int tallest, float value) {
  if (tallest < 0) return 0;
  const float product = static_cast<float>(tallest) * value;
  if (!(product > 0.0f)) return 0;  // negative, zero or not a number
  if (product >= static_cast<float>(tallest)) return tallest;
  return static_cast<int>(product);
}

WaveformInputs WaveformInputsOf(const engine::Deck* deck) {
  WaveformInputs inputs;
  if (!deck) return inputs;
  inputs.deckSerial = deck->serial;
  inputs.loaded = deck->loaded;
  if (!inputs.loaded) return inputs;
  inputs.peakBlocksPerSecond = deck->peakBlocksPerSecond;
  inputs.firstBlock = FirstPeakBlock(deck->position.load(), deck->peakBlocksPerSecond, 0);
  inputs.peaks = deck->peaks.data();
  inputs.peakBytes = deck->peaks.size();
  return inputs;
}

const engine::WaveformImage* DrawDeckWaveform(engine::Deck& deck, int width, int height) {
  if (!deck.loaded) return nullptr;
  engine::WaveformImage& image = deck.waveformBitmap;
  ResizeImage(image, width, height);
  width = image.width;
  height = image.height;

  int64_t first = FirstPeakBlock(deck.position.load(), deck.peakBlocksPerSecond, width);
  int skip = 0;
  if (first < 0) {
    // The track starts right of column 0; past the right edge nothing shows.
    skip = static_cast<int>(std::min<int64_t>(-first, int64_t{width} + 1));
    first = 0;
  }

  // From the peaks in memory: the GlobalStateLock is held here, and a read
  // of the disk could keep the deck worker waiting for seconds.
  int valueCount = 0;
  const unsigned char* values = deck.peaks.data();
  const int64_t available = static_cast<int64_t>(deck.peaks.size()) - first * kBytesPerPeakBlock;
  if (skip <= width && available > 0) {
    values += first * kBytesPerPeakBlock;
    const int64_t bytes = std::min(available, int64_t{kBytesPerPeakBlock} * width);
    valueCount = static_cast<int>(bytes / kBytesPerPeakValue);
  }

  std::fill(image.pixels.begin(), image.pixels.end(), kWaveformBackground);
  const int half = height / 2;
  const int tallest = half - 1;
  DrawChannel(image, values, valueCount, 0, skip, 0, tallest);
  DrawChannel(image, values, valueCount, 1, skip, half + 2, tallest);
  return &image;
}

}  // namespace ui
