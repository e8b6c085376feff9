#pragma once
// The deck's waveform image: peak bars around the play position, drawn from
// the track's peaks file into the deck's own waveformBitmap. One column per
// peak block; channel 1 in the upper half, channel 2 in the lower half.
#include <cstddef>
#include <cstdint>

#include "engine/deck.h"

namespace ui {

constexpr uint32_t kWaveformBackground = 0xFF333333u;
constexpr uint32_t kWaveformBar = 0xFF378DF7u;

// The peak block shown in column 0 for a window width wide: the position
// truncated to hundredths, times the blocks per hundredth, less half the
// width. Out-of-range positions (huge, infinite, not a number) are limited in
// floating point before they become integers, and the product saturates.
int64_t FirstPeakBlock(double position, int32_t peakBlocksPerSecond, int width);

// The height of a bar for a peak value in an area whose tallest bar is
// tallest: the product truncated in single precision, limited to 0 ..
// tallest; negative products, not-a-number values and a negative tallest
// give 0 (a one-pixel bar).
int PeakBarHeight(int tallest, float value);

// What a deck's waveform image is drawn from, for a window of a given size:
// equal inputs draw the same picture, so a window need not be repainted.
struct WaveformInputs {
  uint64_t deckSerial = 0;
  bool loaded = false;
  int64_t firstBlock = 0;  // FirstPeakBlock for a window of width 0
  int32_t peakBlocksPerSecond = 0;
  const unsigned char* peaks = nullptr;
  size_t peakBytes = 0;
  bool operator==(const WaveformInputs&) const = default;
};

// The inputs of the deck's waveform; all zero for no deck. GlobalStateLock
// held.
WaveformInputs WaveformInputsOf(const engine::Deck* deck);

// Resizes the deck's waveformBitmap to width x height and draws it, or
// returns null when the deck is not loaded. Uses at most 8 x width bytes of
// the deck's peaks, from memory. GlobalStateLock held.
const engine::WaveformImage* DrawDeckWaveform(engine::Deck& deck, int width, int height);

}  // namespace ui
