#pragma once
// Builds the blocks of a peaks file: per block and channel, 2 x the mean of
// min(|x|, 1) over the block's frames, in 32-bit floats. A block takes whole
// frames until it holds at least channels x rate / blocksPerSecond values
// (truncated); frames after the last complete block are never written.
#include <cstdint>
#include <vector>

namespace engine {

class PeaksAccumulator {
 public:
  PeaksAccumulator(int channels, double rate, int blocksPerSecond);

  // Adds frames of interleaved values. Every block completed on the way is
  // appended to blocks (one float per channel) after blocks is cleared.
  void AddFrames(const double* values, int frames, std::vector<float>* blocks);
  int BlockValues() const { return blockValues_; }

 private:
  int channels_;
  int blockValues_;
  int framesHeld_ = 0;
  std::vector<float> sums_;
};

// The bytes of blocks as little-endian 32-bit floats.
void PeaksToBytes(const std::vector<float>& blocks, std::vector<uint8_t>* bytes);

}  // namespace engine
