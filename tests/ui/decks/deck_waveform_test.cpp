// The deck's waveform image from a peaks file the test writes.
#include "ui/decks/deck_waveform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "decks_test_support.h"
#include "engine/deck.h"

namespace {

using decks_test::BarRows;
using decks_test::ExpectColumnEmpty;
using decks_test::ExpectColumnShowsBlock;
using decks_test::MakeDeckShowPeaks;
using decks_test::NumberedBlocks;
using decks_test::WritePeaksFile;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class DeckWaveformTest : public ::testing::Test {
 protected:
  // A track of 5000 numbered blocks (12.5 s at 400 blocks per second).
  void SetUp() override {
    path_ = folder_.File("track.pk");
    WritePeaksFile(path_, NumberedBlocks(5000));
  }
  const engine::WaveformImage& Draw(double position, int width, int height = 100) {
    MakeDeckShowPeaks(deck_, path_, position);
    const engine::WaveformImage* image = ui::DrawDeckWaveform(deck_, width, height);
    EXPECT_EQ(image, &deck_.waveformBitmap);
    return deck_.waveformBitmap;
  }

  testsupport::TempDir folder_;
  std::string path_;
  engine::Deck deck_;
};

TEST_F(DeckWaveformTest, AtTheStartTheTrackBeginsUnderThePlayHead) {
  const engine::WaveformImage& image = Draw(0.0, 400);
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 100);
  for (int x = 0; x < 200; x += 37) ExpectColumnEmpty(image, x);
  ExpectColumnEmpty(image, 199);
  ExpectColumnShowsBlock(image, 200, 0);
  ExpectColumnShowsBlock(image, 201, 1);
  ExpectColumnShowsBlock(image, 399, 199);
}

TEST_F(DeckWaveformTest, FollowsThePositionInStepsOfFourBlocks) {
  struct Case {
    double position;
    int64_t blockAtColumnZero;
  } cases[] = {
      {10.0, 4000 - 200},
      {10.004, 4000 - 200},  // the same hundredth of a second
      {10.01, 4004 - 200},   // one hundredth later: 4 columns to the left
      {1.0, 400 - 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const engine::WaveformImage& image = Draw(c.position, 400);
    ExpectColumnShowsBlock(image, 0, c.blockAtColumnZero);
    ExpectColumnShowsBlock(image, 200, c.blockAtColumnZero + 200);
    ExpectColumnShowsBlock(image, 399, c.blockAtColumnZero + 399);
  }
}

TEST_F(DeckWaveformTest, NearTheEndTheRightPartIsEmpty) {
  // Column 0 shows block 4800; the last block, 4999, is at column 199.
  const engine::WaveformImage& image = Draw(12.5, 400);
  ExpectColumnShowsBlock(image, 0, 4800);
  ExpectColumnShowsBlock(image, 199, 4999);
  ExpectColumnEmpty(image, 200);
  ExpectColumnEmpty(image, 399);
  // Past the end of the file: only background.
  const engine::WaveformImage& past = Draw(20.0, 400);
  for (int x = 0; x < 400; x += 19) ExpectColumnEmpty(past, x);
}

TEST_F(DeckWaveformTest, BarHeightsForPeakValues) {
  struct Case {
    float value;
    std::pair<int, int> upper;  // rows of the channel-1 bar
    std::pair<int, int> lower;  // rows of the channel-2 bar
  } cases[] = {
      {1.0f, {0, 49}, {52, 99}},  // the bottom two rows of channel 2 clipped
      {2.0f, {0, 49}, {52, 99}},
      {0.0f, {24, 24}, {76, 76}},
      {0.5f, {12, 36}, {64, 88}},
      {-0.5f, {24, 24}, {76, 76}},
      {std::numeric_limits<float>::quiet_NaN(), {24, 24}, {76, 76}},
      {std::numeric_limits<float>::infinity(), {0, 49}, {52, 99}},
      {-std::numeric_limits<float>::infinity(), {24, 24}, {76, 76}},
      {1e30f, {0, 49}, {52, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WritePeaksFile(path_, std::vector<decks_test::PeakBlock>(300, {c.value, c.value}));
    const engine::WaveformImage& image = Draw(0.0, 400);
    EXPECT_EQ(BarRows(image, 250, 0, 49), c.upper);
    EXPECT_EQ(BarRows(image, 250, 50, 99), c.lower);
  }
}

TEST_F(DeckWaveformTest, OddWidthsAndSmallHeights) {
  // Width 401: column 200 still shows the block at the position.
  const engine::WaveformImage& odd = Draw(5.0, 401);
  ExpectColumnShowsBlock(odd, 200, 2000);
  ExpectColumnShowsBlock(odd, 400, 2200);
  ExpectColumnShowsBlock(odd, 0, 1800);
  // Width 1: the play-head column is 0.
  const engine::WaveformImage& one = Draw(5.0, 1);
  ASSERT_EQ(one.width, 1);
  ExpectColumnShowsBlock(one, 0, 2000);
  // Heights 0 and 1 and width 0 draw without touching memory outside.
  EXPECT_EQ(Draw(5.0, 50, 1).pixels.size(), 50u);
  EXPECT_EQ(Draw(5.0, 50, 0).pixels.size(), 0u);
  EXPECT_EQ(Draw(5.0, 0, 100).pixels.size(), 0u);
}

TEST_F(DeckWaveformTest, PositionsOutOfRangeDrawNothingOrTheStart) {
  // Not a number reads as the start; huge and infinite positions lie beyond
  // any file, and huge negative ones before it: only background.
  const engine::WaveformImage& nan = Draw(kNaN, 400);
  ExpectColumnEmpty(nan, 199);
  ExpectColumnShowsBlock(nan, 200, 0);
  for (double position : {kInf, -kInf, 1e300, -1e300, 9.3e16, -9.3e16}) {
    SCOPED_TRACE(position);
    const engine::WaveformImage& image = Draw(position, 400);
    for (int x = 0; x < 400; x += 7) ExpectColumnEmpty(image, x);
  }
  EXPECT_EQ(ui::FirstPeakBlock(kNaN, 400, 400), -200);
  EXPECT_GT(ui::FirstPeakBlock(kInf, 400, 400), int64_t{1} << 40);
  // A product that would overflow saturates, leaving room for the byte offset.
  EXPECT_EQ(ui::FirstPeakBlock(kInf, INT32_MAX, 0), int64_t{1} << 58);
  EXPECT_EQ(ui::FirstPeakBlock(-kInf, INT32_MAX, 0), -(int64_t{1} << 58));
}

TEST_F(DeckWaveformTest, NothingForADeckNotLoadedOnlyBackgroundForAnUnreadableFile) {
  engine::Deck fresh;
  EXPECT_EQ(ui::DrawDeckWaveform(fresh, 400, 100), nullptr);

  MakeDeckShowPeaks(deck_, folder_.File("missing.pk"), 1.0);
  const engine::WaveformImage* image = ui::DrawDeckWaveform(deck_, 400, 100);
  ASSERT_NE(image, nullptr);
  for (int x = 0; x < 400; x += 13) ExpectColumnEmpty(*image, x);

  // A file whose length is no whole block: the trailing float still counts
  // for channel 1 of the last block.
  std::string bytes = testsupport::ReadFileBytes(path_).substr(0, 8 * 10 + 4);
  ASSERT_TRUE(testsupport::WriteFileBytes(path_, bytes + "\x01\x02"));
  const engine::WaveformImage& partial = Draw(0.0, 400);
  ExpectColumnShowsBlock(partial, 209, 9);
  // Block 10 has 10/64 on channel 1: a bar of 7 rows; no channel-2 value.
  EXPECT_EQ(BarRows(partial, 210, 0, 49), std::make_pair(21, 28));
  EXPECT_EQ(BarRows(partial, 210, 50, 99), std::make_pair(-1, -1));
  ExpectColumnEmpty(partial, 211);
}

}  // namespace
