#include "engine/prepare/peaks_accumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {
// Frames per block beyond any real rate; also keeps the block ends below
// 2^53 frames, where doubles still count whole frames exactly.
constexpr double kMaxFramesPerBlock = 1e9;
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

// Converted to a float first, as the peaks are kept; limited to 1.
float Magnitude(double x) { return std::min(std::fabs(static_cast<float>(x)), 1.0f); }

}  // namespace

PeaksAccumulator::PeaksAccumulator(int channels, double rate, int blocksPerSecond)
    : channels_(std::max(1, channels)), sums_(static_cast<size_t>(std::max(1, channels)), 0.0f) {
  const double frames = blocksPerSecond > 0 ? rate / blocksPerSecond : 0.0;
  framesPerBlock_ = frames > 0.0 && frames < kMaxFramesPerBlock ? frames : 0.0;
  blockEnd_ = BlockEnd(0);
}

// Every frame of every track passes through here: the two sums stay in
// registers and run side by side, each still in frame order.
void PeaksAccumulator::AddStereo(const double* in, int frames) {
  float left = sums_[0], right = sums_[1];
  for (int i = 0; i < frames; ++i, in += 2) {
    left += Magnitude(in[0]);
    right += Magnitude(in[1]);
  }
  sums_[0] = left;
  sums_[1] = right;
}

int64_t PeaksAccumulator::BlockEnd(int64_t block) const {
  if (framesPerBlock_ <= 0.0) return kNoEnd;
  const double end = std::floor(static_cast<double>(block + 1) * framesPerBlock_);
  return end < 9.0e15 ? static_cast<int64_t>(end) : kNoEnd;
}

void PeaksAccumulator::CompleteBlock(std::vector<float>* blocks) {
  // A rate below blocksPerSecond leaves some blocks without frames: they hold
  // no audio, so they show none.
  const int64_t frames = blockEnd_ - blockStart_;
  for (int c = 0; c < channels_; ++c) {
    blocks->push_back(frames > 0 ? 2.0f * sums_[c] / static_cast<float>(frames) : 0.0f);
    sums_[c] = 0.0f;
  }
  ++block_;
  blockStart_ = blockEnd_;
  blockEnd_ = BlockEnd(block_);
}

void PeaksAccumulator::AddFrames(const double* values, int frames, std::vector<float>* blocks) {
  blocks->clear();
  int frame = 0;
  while (frame < frames) {
    while (blockEnd_ <= framesSeen_) CompleteBlock(blocks);
    // The frames of this call that fall into the present block.
    const int run = static_cast<int>(std::min<int64_t>(frames - frame, blockEnd_ - framesSeen_));
    const double* in = values + static_cast<size_t>(frame) * channels_;
    if (channels_ == 2) {
      AddStereo(in, run);
    } else {
      for (int i = 0; i < run; ++i, in += channels_)
        for (int c = 0; c < channels_; ++c) sums_[c] += Magnitude(in[c]);
    }
    frame += run;
    framesSeen_ += run;
  }
  while (blockEnd_ <= framesSeen_) CompleteBlock(blocks);
}

void PeaksToBytes(const std::vector<float>& blocks, std::vector<uint8_t>* bytes) {
  bytes->resize(blocks.size() * 4);
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &blocks[i], sizeof bits);
    for (int b = 0; b < 4; ++b) (*bytes)[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
}

}  // namespace engine
