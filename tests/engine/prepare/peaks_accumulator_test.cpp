// The blocks of the peaks file: which frames each covers, and its values.
#include "engine/prepare/peaks_accumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<float> PeaksOf(const std::vector<double>& interleaved, double rate) {
  engine::PeaksAccumulator peaks(2, rate, 400);
  std::vector<float> blocks;
  peaks.AddFrames(interleaved.data(), static_cast<int>(interleaved.size() / 2), &blocks);
  return blocks;
}

// Block k covers frames floor(k x R / 400) .. floor((k + 1) x R / 400) - 1.
TEST(PeaksTest, BlocksEndWhereTheirTimeEnds) {
  // 1000 frames at 44100 Hz: blocks end at frames 110, 220, 330, 441, 551,
  // 661, 771, 882 and 992; the last 8 frames are not written.
  std::vector<double> square(2000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 2 / 7) % 2 ? 1.0 : -1.0;
  const std::vector<float> blocks = PeaksOf(square, 44100.0);
  ASSERT_EQ(blocks.size(), 18u);
  for (float value : blocks) EXPECT_EQ(value, 2.0f);

  struct Case {
    double rate;
    int firstBlockFrames;
  } cases[] = {{44100.0, 110}, {48000.0, 120}, {88200.0, 220}};
  for (const Case& c : cases) {
    EXPECT_EQ(PeaksOf(std::vector<double>(2 * c.firstBlockFrames, 0.5), c.rate).size(), 2u) << c.rate;
    EXPECT_EQ(PeaksOf(std::vector<double>(2 * (c.firstBlockFrames - 1), 0.5), c.rate).size(), 0u) << c.rate;
  }

  // The fourth block at 44100 Hz takes 111 frames (330 .. 440): frame 440 is
  // its last, frame 441 the next block's first.
  std::vector<double> marked(2 * 552, 0.0);
  marked[2 * 440] = 1.0;
  marked[2 * 441 + 1] = 1.0;
  const std::vector<float> five = PeaksOf(marked, 44100.0);
  ASSERT_EQ(five.size(), 10u);
  EXPECT_FLOAT_EQ(five[6], 2.0f / 111.0f);
  EXPECT_EQ(five[7], 0.0f);
  EXPECT_EQ(five[8], 0.0f);
  EXPECT_FLOAT_EQ(five[9], 2.0f / 110.0f);
}

// A 300-second track has 120000 blocks at every rate, and a mark at 299.5 s
// lands in block 119800: the waveform stays on the audio to the end.
TEST(PeaksTest, BlockAtATimeIsThatTimeTimesFourHundredAtEveryRate) {
  constexpr int kChunkFrames = 2048;
  for (double rate : {44100.0, 48000.0, 88200.0}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    engine::PeaksAccumulator peaks(2, rate, 400);
    const int64_t total = static_cast<int64_t>(300 * rate);
    const int64_t mark = static_cast<int64_t>(299.5 * rate);
    std::vector<double> silence(2 * kChunkFrames, 0.0), chunk;
    std::vector<float> blocks;
    int64_t blockCount = 0, markedBlock = -1;
    for (int64_t frame = 0; frame < total; frame += kChunkFrames) {
      const int frames = static_cast<int>(std::min<int64_t>(kChunkFrames, total - frame));
      const bool marked = mark >= frame && mark < frame + frames;
      if (marked) {
        chunk = silence;
        chunk[2 * (mark - frame)] = 1.0;
      }
      peaks.AddFrames(marked ? chunk.data() : silence.data(), frames, &blocks);
      for (size_t b = 0; b < blocks.size(); b += 2)
        if (blocks[b] > 0.0f && markedBlock < 0) markedBlock = blockCount + static_cast<int64_t>(b / 2);
      blockCount += static_cast<int64_t>(blocks.size() / 2);
    }
    EXPECT_EQ(blockCount, 120000);
    EXPECT_EQ(markedBlock, 119800);
  }
}

TEST(PeaksTest, ValuesAreTwiceTheMeanOfTheLimitedMagnitudes) {
  std::vector<double> values(2 * 120);
  for (int frame = 0; frame < 120; ++frame) {
    values[2 * frame] = frame % 2 ? 3.0 : 0.0;  // limited to 1: mean 0.5
    values[2 * frame + 1] = -0.25;
  }
  const std::vector<float> blocks = PeaksOf(values, 48000.0);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_FLOAT_EQ(blocks[0], 1.0f);
  EXPECT_FLOAT_EQ(blocks[1], 0.5f);
  EXPECT_EQ(PeaksOf(std::vector<double>(2 * 120, 0.0), 48000.0), (std::vector<float>{0.0f, 0.0f}));

  std::vector<uint8_t> bytes;
  engine::PeaksToBytes({2.0f}, &bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x40}));
}

// Frames handed over one at a time make the same blocks as one call, and
// both are the plain rule: magnitudes as floats, limited to 1, summed in
// frame order.
TEST(PeaksTest, BlocksDoNotDependOnHowTheFramesArrive) {
  std::vector<double> values(2 * 3000);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = (i % 7 == 3 ? 1e-9 : i % 11 == 5 ? -3.0 : 1.0) * std::sin(0.01 * static_cast<double>(i));
  for (double rate : {44100.0, 48000.0}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const std::vector<float> whole = PeaksOf(values, rate);
    engine::PeaksAccumulator peaks(2, rate, 400);
    std::vector<float> blocks, joined;
    for (int frame = 0; frame < 3000; ++frame) {
      peaks.AddFrames(values.data() + 2 * frame, 1, &blocks);
      joined.insert(joined.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(joined, whole);

    std::vector<float> plain;
    for (int64_t block = 0;; ++block) {
      const auto first = static_cast<int64_t>(std::floor(block * rate / 400));
      const auto end = static_cast<int64_t>(std::floor((block + 1) * rate / 400));
      if (end > 3000) break;
      for (int c = 0; c < 2; ++c) {
        float sum = 0.0f;
        for (int64_t frame = first; frame < end; ++frame)
          sum += std::min(std::fabs(static_cast<float>(values[2 * frame + c])), 1.0f);
        plain.push_back(2.0f * sum / static_cast<float>(end - first));
      }
    }
    EXPECT_EQ(whole, plain);
  }
}

}  // namespace
