#include "engine/prepare/peaks_accumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four whole stereo blocks side by side, each starting at its first frame:
// every lane (block b, channel c) adds its magnitudes in frame order, as
// AddStereo does, so the sums are the same floats; the four chains of
// additions only overlap in time instead of waiting for one another.
bool PeaksAccumulator::AddWholeStereoBlocks(const double* values, int frames, int* used,
                                            std::vector<float>* blocks) {
  constexpr int kBlocks = 4;
  int64_t ends[kBlocks];
  for (int b = 0; b < kBlocks; ++b) {
    ends[b] = b == 0 ? blockEnd_ : BlockEnd(block_ + b);
    if (ends[b] - framesSeen_ > frames) return false;
  }
  int lengths[kBlocks];
  const double* starts[kBlocks];
  int shortest = frames;
  for (int b = 0; b < kBlocks; ++b) {
    const int64_t first = b == 0 ? framesSeen_ : ends[b - 1];
    lengths[b] = static_cast<int>(ends[b] - first);
    starts[b] = values + 2 * (first - framesSeen_);
    shortest = std::min(shortest, lengths[b]);
  }
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 one = _mm_set1_ps(1.0f);
  __m128 first = _mm_setzero_ps(), second = _mm_setzero_ps();
  for (int i = 0; i < shortest; ++i) {
    const __m128 a = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(starts[0] + 2 * i)),
                                   _mm_cvtpd_ps(_mm_loadu_pd(starts[1] + 2 * i)));
    const __m128 b = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(starts[2] + 2 * i)),
                                   _mm_cvtpd_ps(_mm_loadu_pd(starts[3] + 2 * i)));
    // min(1, m) keeps a NaN as std::min(m, 1.0f) does.
    first = _mm_add_ps(first, _mm_min_ps(one, _mm_and_ps(a, magnitude)));
    second = _mm_add_ps(second, _mm_min_ps(one, _mm_and_ps(b, magnitude)));
  }
  alignas(16) float lanes[2 * kBlocks];
  _mm_store_ps(lanes, first);
  _mm_store_ps(lanes + 4, second);
  *used = 0;
  for (int b = 0; b < kBlocks; ++b) {
    sums_[0] = lanes[2 * b];
    sums_[1] = lanes[2 * b + 1];
    AddStereo(starts[b] + 2 * shortest, lengths[b] - shortest);
    framesSeen_ += lengths[b];
    *used += lengths[b];
    CompleteBlock(blocks);
  }
  return true;
}
#endif

void PeaksAccumulator::AddFrames(const double* values, int frames, std::vector<float>* blocks) {
  blocks->clear();
  int frame = 0;
  while (frame < frames) {
    while (blockEnd_ <= framesSeen_) CompleteBlock(blocks);
#if defined(__SSE2__)
    int used = 0;
    if (channels_ == 2 && framesSeen_ == blockStart_ &&
        AddWholeStereoBlocks(values + static_cast<size_t>(frame) * 2, frames - frame, &used, blocks)) {
      frame += used;
      continue;
    }
#endif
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
