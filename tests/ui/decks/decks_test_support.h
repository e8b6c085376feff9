#pragma once
// Peaks files written by the tests, the engine's player for the length of a
// test, and decks made ready for the waveform without a media load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/deck.h"
#include "support/temp_dir.h"
#include "ui/kit/argb_bitmap.h"

namespace decks_test {

// One peak block: channel 1, channel 2.
using PeakBlock = std::pair<float, float>;

// Writes the blocks as little-endian floats, channel 1 first.
void WritePeaksFile(const std::string& path, const std::vector<PeakBlock>& blocks);

// Block b has the channel-1 value k1(b) / 64 and the channel-2 value
// k2(b) / 64, so every block draws its own bar heights, exactly.
int ChannelOneSixtyFourths(int64_t block);
int ChannelTwoSixtyFourths(int64_t block);
std::vector<PeakBlock> NumberedBlocks(int count);

// Makes deck look loaded with its peaks file at path: what the waveform
// reads, without a cache file or a pitch shifter.
void MakeDeckShowPeaks(engine::Deck& deck, const std::string& path, double position);

// The player for one test: made at construction, destroyed after.
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The deck at index, GlobalStateLock taken for the set-up by the caller's
  // single thread (tests run on the UI thread only).
  engine::Deck& DeckAtIndex(int index);

  testsupport::TempDir folder_;
};

// The rows of column x in rows [top, bottom] that hold the bar colour, as
// (first, last), or (-1, -1) when none does; fails when the bar is not one
// unbroken run or other colours than bar and background appear.
std::pair<int, int> BarRows(const engine::WaveformImage& image, int x, int top, int bottom);
std::pair<int, int> BarRows(const ui::ArgbBitmap& image, int x, int top, int bottom);

// Checks that column x shows block b in both halves of a 100-row image.
void ExpectColumnShowsBlock(const engine::WaveformImage& image, int x, int64_t block);
// Checks that column x holds only the background.
void ExpectColumnEmpty(const engine::WaveformImage& image, int x);

// Whether a thread of its own takes and releases the GlobalStateLock within
// limit: false while the calling thread, or any other, holds it throughout.
bool AnotherThreadTakesTheGlobalStateLockWithin(std::chrono::milliseconds limit);

}  // namespace decks_test
