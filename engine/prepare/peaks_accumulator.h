#pragma once
// Builds the blocks of a peaks file: per block and channel, 2 x the mean of
// min(|x|, 1) over the block's frames, in 32-bit floats. Block k covers the
// frames from floor(k x rate / blocksPerSecond) up to, not including,
// floor((k + 1) x rate / blocksPerSecond), so that block k is the audio at
// k / blocksPerSecond seconds at every rate, also where a second does not
// divide into whole frames per block (44100 Hz: 110 or 111 frames). Frames
// after the last complete block are never written.
#include <cstdint>
#include <vector>

namespace engine {

class PeaksAccumulator {
 public:
  PeaksAccumulator(int channels, double rate, int blocksPerSecond);

  // Adds frames of interleaved values. Every block completed on the way is
  // appended to blocks (one float per channel) after blocks is cleared.
  void AddFrames(const double* values, int frames, std::vector<float>* blocks);

 private:
  // The frame at which block k ends (its first frame is where block k - 1
  // ends); beyond every frame when the rate gives no blocks.
  int64_t BlockEnd(int64_t block) const;
  void CompleteBlock(std::vector<float>* blocks);
  void AddStereo(const double* in, int frames);
  // Adds and completes the next few blocks at once when the present one has
  // no frames yet and they all lie inside the frames given; false (nothing
  // done) when they do not fit. used: the frames they took.
  bool AddWholeStereoBlocks(const double* values, int frames, int* used, std::vector<float>* blocks);

  int channels_;
  double framesPerBlock_;
  int64_t block_ = 0;        // the block being filled
  int64_t blockStart_ = 0;   // its first frame
  int64_t blockEnd_ = 0;     // the frame after its last
  int64_t framesSeen_ = 0;   // frames added so far
  std::vector<float> sums_;  // per channel, over the frames of the block so far
};

// The bytes of blocks as little-endian 32-bit floats.
void PeaksToBytes(const std::vector<float>& blocks, std::vector<uint8_t>* bytes);

}  // namespace engine
