/*
 * Reduces interleaved samples to one float per channel and block, then turns those floats into
 * bytes. Sums and the frame count carry over between AddFrames calls, so a block may span several
 * of them.
 */
#include "engine/peaks_accumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

PeaksAccumulator::PeaksAccumulator(int channels, double rate, int blocksPerSecond)
    : channels_(std::max(1, channels)), sums_(static_cast<size_t>(std::max(1, channels)), 0.0f) {
  const double values = blocksPerSecond > 0 ? channels_ * rate / blocksPerSecond : 0.0;
  // Two channels at 44100 Hz and 400 blocks a second give 220.5, so 220 values or 110 frames. The
  // range test also keeps NaN from the cast; 0 makes each frame a block.
  blockValues_ = values > 0.0 && values < 1e9 ? static_cast<int>(values) : 0;
}

void PeaksAccumulator::AddFrames(const double* values, int frames, std::vector<float>* blocks) {
  blocks->clear();
  for (int frame = 0; frame < frames; ++frame) {
    for (int c = 0; c < channels_; ++c) {
      // Converted to a float first, as the peaks are kept.
      const float x = static_cast<float>(values[frame * channels_ + c]);
      sums_[c] += std::min(std::fabs(x), 1.0f);
    }
    ++framesHeld_;
    if (framesHeld_ * channels_ >= blockValues_) {
      for (int c = 0; c < channels_; ++c) {
        blocks->push_back(2.0f * sums_[c] / static_cast<float>(framesHeld_));
        sums_[c] = 0.0f;
      }
      framesHeld_ = 0;
    }
  }
}

void PeaksToBytes(const std::vector<float>& blocks, std::vector<uint8_t>* bytes) {
  bytes->resize(blocks.size() * 4);
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &blocks[i], sizeof bits);
    // Shifting puts the low byte first whatever the machine's byte order: 1.0f becomes 00 00 80
    // 3F.
    for (int b = 0; b < 4; ++b) (*bytes)[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
}

}  // namespace engine
