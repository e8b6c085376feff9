/*
 * Turns block numbers into pictures that can be checked by arithmetic. Numbered blocks have known
 * heights, WritePeaksFile stores them, MakeDeckShowPeaks reads them into a deck, and the column
 * checks compare the drawn rows with heights worked out again from the block number. The fixture
 * creates the player before the test body and destroys it after, and decks are looked up in
 * between.
 */
#include "decks_test_support.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <thread>

#include "engine/global_state_lock.h"
#include "engine/peaks_file.h"
#include "engine/player.h"
#include "platform/file_io.h"
#include "ui/decks/deck_waveform.h"

namespace decks_test {

namespace {

// The low byte goes first whatever the host's byte order: 1.0f has the bits 0x3F800000 and is
// written as 00 00 80 3F.
void AppendFloat(std::string& bytes, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

template <typename Image>
uint32_t PixelOf(const Image& image, int x, int y);

template <>
uint32_t PixelOf(const engine::WaveformImage& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

template <>
uint32_t PixelOf(const ui::ArgbBitmap& image, int x, int y) {
  return image.GetPixel(x, y);
}

// A failed expectation does not stop the scan, so a broken bar still returns its outermost rows.
// Callers keep the play-head and the corner marks out of the range, because their colours fail the
// background check.
template <typename Image>
std::pair<int, int> BarRowsOf(const Image& image, int x, int top, int bottom) {
  int first = -1, last = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t pixel = PixelOf(image, x, y);
    if (pixel == ui::kWaveformBar) {
      if (first < 0) first = y;
      EXPECT_TRUE(last < 0 || last == y - 1) << "bar broken at column " << x << " row " << y;
      last = y;
    } else {
      EXPECT_EQ(pixel, ui::kWaveformBackground) << "column " << x << " row " << y;
    }
  }
  return {first, last};
}

// The rows a bar of k/64 takes in an area starting at top with tallest 49.
// A full channel-2 bar loses its last two rows at the image's bottom.
std::pair<int, int> ExpectedRows(int sixtyFourths, int top) {
  // Both ends are inclusive, so before the cut at row 99 a bar covers height + 1 rows: 10/64 from
  // top 52 gives height 7 and rows 73 to 80, and 0/64 still gives one row.
  const int height = 49 * sixtyFourths / 64;
  const int first = top + (49 - height) / 2;
  return {first, std::min(first + height, 99)};
}

}  // namespace

void WritePeaksFile(const std::string& path, const std::vector<PeakBlock>& blocks) {
  std::string bytes;
  for (const PeakBlock& block : blocks) {
    AppendFloat(bytes, block.first);
    AppendFloat(bytes, block.second);
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
}

// Both run through 0 to 64 and repeat after 65 blocks; 7 shares no factor with 65, so channel 2
// misses no value. Block 1 gives 1 and 10, and a 64th is exact in a float.
int ChannelOneSixtyFourths(int64_t block) { return static_cast<int>(block % 65); }
int ChannelTwoSixtyFourths(int64_t block) { return static_cast<int>((block * 7 + 3) % 65); }

std::vector<PeakBlock> NumberedBlocks(int count) {
  std::vector<PeakBlock> blocks;
  for (int b = 0; b < count; ++b)
    blocks.emplace_back(ChannelOneSixtyFourths(b) / 64.0f, ChannelTwoSixtyFourths(b) / 64.0f);
  return blocks;
}

void MakeDeckShowPeaks(engine::Deck& deck, const std::string& path, double position) {
  // Read as the deck's track loading reads it; a file that does not open
  // leaves no peaks.
  engine::ReadPeaksFile(path, &deck.peaks);
  deck.peakBlocksPerSecond = 400;
  deck.loaded = true;
  deck.position.store(position);
}

// A fatal failure here makes GoogleTest skip the test body, so no test runs without a player;
// TearDown runs all the same.
void PlayerFixture::SetUp() { ASSERT_NE(engine::CreatePlayer(), nullptr); }

void PlayerFixture::TearDown() { engine::DestroyPlayer(); }

engine::Deck& PlayerFixture::DeckAtIndex(int index) {
  // Covers the lookup only: the lock is released on return, before the caller uses the reference.
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  return *engine::DeckAt(index);
}

std::pair<int, int> BarRows(const engine::WaveformImage& image, int x, int top, int bottom) {
  return BarRowsOf(image, x, top, bottom);
}

std::pair<int, int> BarRows(const ui::ArgbBitmap& image, int x, int top, int bottom) {
  return BarRowsOf(image, x, top, bottom);
}

void ExpectColumnShowsBlock(const engine::WaveformImage& image, int x, int64_t block) {
  ASSERT_EQ(image.height, 100);
  EXPECT_EQ(BarRows(image, x, 0, 49), ExpectedRows(ChannelOneSixtyFourths(block), 0))
      << "channel 1, column " << x << ", block " << block;
  EXPECT_EQ(BarRows(image, x, 50, 51), std::make_pair(-1, -1)) << "the rows between the halves";
  EXPECT_EQ(BarRows(image, x, 52, 99), ExpectedRows(ChannelTwoSixtyFourths(block), 52))
      << "channel 2, column " << x << ", block " << block;
}

void ExpectColumnEmpty(const engine::WaveformImage& image, int x) {
  EXPECT_EQ(BarRows(image, x, 0, image.height - 1), std::make_pair(-1, -1)) << "column " << x;
}

bool AnotherThreadTakesTheGlobalStateLockWithin(std::chrono::milliseconds limit) {
  bool taken = false;
  std::thread other([&] {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!taken && std::chrono::steady_clock::now() < deadline) {
      if (engine::GlobalStateLock().try_lock()) {
        engine::GlobalStateLock().unlock();
        taken = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  // The join orders the other thread's write before the read below, so taken needs no atomic.
  other.join();
  return taken;
}

}  // namespace decks_test
