/*
 * Tests the lookup of cover files, the layout and scrolling of the thumbnail grid, and the
 * background search for artwork. The first two are plain calls checked against tables of results.
 * The search runs on files in a temporary folder and on embedded pictures of the fake plug-in,
 * with GatedDecode as its cover-file decoder. Tests and decoder share one global gate, which
 * counts decodes and can hold one in place; it must be open again before the search is stopped.
 */
#include "ui/windows/artwork_search.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "fake_plugins.h"
#include "jpeg_fixture.h"
#include "support/temp_dir.h"
#include "ui/windows/cover_files.h"
#include "ui/windows/jpeg_thumbnail.h"
#include "ui/windows/thumbnail_grid.h"

namespace {

using namespace ui::windows;
using windowtest::MakeJpeg;
using windowtest::NearColour;

constexpr uint32_t kRed = 0xE01010, kGreen = 0x10C010, kBlue = 0x1010E0, kYellow = 0xE0E010;

// The third candidate is the track's path with a new extension. Only a dot after the last slash
// starts one, so /a.b/track becomes /a.b/track.jpg, and x.y.mp3 gives x.y.jpg.
TEST(WindowsCoverFiles, CandidatesInTheirOrder) {
  struct Case {
    const char* track;
    std::vector<std::string> candidates;
  } cases[] = {
      {"/music/Album/01 Song.flac",
       {"/music/Album/front.jpg", "/music/Album/cover.jpg", "/music/Album/01 Song.jpg",
        "/music/Album/folder.jpg"}},
      {"/a.b/track", {"/a.b/front.jpg", "/a.b/cover.jpg", "/a.b/track.jpg", "/a.b/folder.jpg"}},
      {"/m/x.y.mp3", {"/m/front.jpg", "/m/cover.jpg", "/m/x.y.jpg", "/m/folder.jpg"}},
      {"song.mp3", {"front.jpg", "cover.jpg", "song.jpg", "folder.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverCandidates(c.track), c.candidates) << c.track;
  EXPECT_EQ(FileNameOf("/m/01 Song.flac"), "01 Song.flac");
  EXPECT_EQ(FileNameOf("plain"), "plain");
}

// Needs a file system that tells case apart, as both spellings end up side by side. A match in
// another case comes back spelled as on disk.
TEST(WindowsCoverFiles, NamesDifferingOnlyInCaseAreFoundExactSpellingFirst) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("Cover.JPG"), "x"));
  EXPECT_EQ(ResolveCoverFile(dir.File("cover.jpg")), dir.File("Cover.JPG"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("cover.jpg"), "x"));
  EXPECT_EQ(ResolveCoverFile(dir.File("cover.jpg")), dir.File("cover.jpg"));
  EXPECT_EQ(ResolveCoverFile(dir.File("front.jpg")), "");
  EXPECT_EQ(ResolveCoverFile(dir.File("missing/front.jpg")), "");
}

// Thumbnails are 200 wide and start 220 apart, from 20. The third column ends at 460 + 200 = 660
// and so needs a width of 680: 700 holds three, 679 only two. A width of 150 is less than one
// thumbnail, yet each row still takes one.
TEST(WindowsThumbnailGrid, RowsTakeThumbnailsWhileTwentyPixelsRemain) {
  struct Case {
    int width;
    std::vector<int> xs;
    std::vector<int> ys;
  } cases[] = {
      {700, {20, 240, 460, 20}, {20, 20, 20, 240}},
      {679, {20, 240, 20, 240}, {20, 20, 240, 240}},
      {150, {20, 20, 20, 20}, {20, 240, 460, 680}},
  };
  for (const Case& c : cases) {
    const ThumbnailGrid grid = LayoutThumbnails(4, c.width);
    ASSERT_EQ(grid.topLeft.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(grid.topLeft[k].x, c.xs[k]) << c.width << " #" << k;
      EXPECT_EQ(grid.topLeft[k].y, c.ys[k]) << c.width << " #" << k;
    }
  }
  // The height is the last row's top plus 180: 20 + 180 for three in one row, 240 + 180 for four
  // in two. An empty grid still gets 180.
  EXPECT_EQ(LayoutThumbnails(0, 700).contentHeight, 180);
  EXPECT_EQ(LayoutThumbnails(3, 700).contentHeight, 200);
  EXPECT_EQ(LayoutThumbnails(4, 700).contentHeight, 420);
}

TEST(WindowsThumbnailGrid, CaptionsLongerThanFortyTwoBytesAreShortened) {
  EXPECT_EQ(ShortenCaption(std::string(42, 'a')), std::string(42, 'a'));
  EXPECT_EQ(ShortenCaption(std::string(50, 'b')), std::string(38, 'b') + "...");
  // "é" takes bytes 37 and 38: it is left out whole rather than cut.
  const std::string accented = std::string(37, 'c') + "\xC3\xA9" + std::string(10, 'd');
  EXPECT_EQ(ShortenCaption(accented), std::string(37, 'c') + "...");
}

TEST(WindowsThumbnailGrid, ScrollingFollowsTheBarsRangeAndPage) {
  // The values are maximum, page and position. The clamp's upper end is maximum - page + 1, so 200
  // - 200 + 1 = 1 for one row and 420 - 200 + 1 = 221 for two.
  const ScrollState oneRow{200, 200, 0};
  EXPECT_EQ(ClampToScrollBar(500, oneRow), 1);
  const ScrollState twoRows{420, 200, 100};
  EXPECT_EQ(ClampToScrollBar(500, twoRows), 221);
  EXPECT_EQ(ClampToScrollBar(-5, twoRows), 0);

  // Keys start from position 100: Down adds 15, Up takes 30, the page keys move by 200. The upper
  // end is not applied here, as 300 and End's 420 show, so a caller has to pass the result through
  // ClampToScrollBar.
  int position = 0;
  struct KeyCase {
    int key;
    int expected;
  } keys[] = {{kVkDown, 115}, {kVkUp, 70}, {kVkPageDown, 300}, {kVkPageUp, 0}, {kVkEnd, 420}, {kVkHome, 0}};
  for (const KeyCase& k : keys) {
    ASSERT_TRUE(KeyScrollPosition(k.key, twoRows, &position));
    EXPECT_EQ(position, k.expected) << k.key;
  }
  EXPECT_FALSE(KeyScrollPosition(0x41, twoRows, &position));

  // The bar's own requests do stop, at maximum - page = 220, one short of the clamp's 221: a page
  // down from 100 would reach 300, and the tracked 221 is cut as well.
  struct BarCase {
    ScrollBarCode code;
    int expected;
  } bars[] = {{ScrollBarCode::kLineDown, 130},   {ScrollBarCode::kLineUp, 70},
              {ScrollBarCode::kPageDown, 220},   {ScrollBarCode::kPageUp, 0},
              {ScrollBarCode::kTop, 0},          {ScrollBarCode::kBottom, 220},
              {ScrollBarCode::kThumbTrack, 220}, {ScrollBarCode::kOther, 100}};
  for (const BarCase& b : bars) EXPECT_EQ(ScrollBarPosition(b.code, 221, twoRows), b.expected);
  EXPECT_EQ(ScrollBarPosition(ScrollBarCode::kBottom, 0, oneRow), 0);

  EXPECT_EQ(WheelScrollPosition(-120, twoRows), 160);  // towards the user: down, 60 a notch
  EXPECT_EQ(WheelScrollPosition(120, twoRows), 40);
  EXPECT_EQ(WheelScrollPosition(-1200, twoRows), 220);
  EXPECT_EQ(WheelScrollPosition(1200, twoRows), 0);
}

// The search's cover-file decoder, counted, and held at its start while the
// gate is shut.
struct DecodeGate {
  std::mutex lock;
  std::condition_variable changed;
  bool shut = false;
  bool decoding = false;
  int calls = 0;

  // This wakes nobody, so it can't free a held decoder; Open does that.
  void Reset(bool shutNow) {
    std::lock_guard<std::mutex> hold(lock);
    shut = shutNow;
    decoding = false;
    calls = 0;
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    shut = false;
    changed.notify_all();
  }
  // The flag stays true until the next Reset, so a decode that began before this call is seen too.
  // The limit turns a search that never decodes into a failed test instead of a hang.
  bool WaitForDecoding() {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(10), [&] { return decoding; });
  }
};
DecodeGate gate;

// Only the count and the wait are under the lock, and waiting gives it up, so Open can get in. The
// cancel flag is not looked at meanwhile: a held decode goes on only when the gate opens.
std::optional<ThumbnailPixels> GatedDecode(const std::string& path, int width, int height,
                                           const std::atomic<bool>* cancel) {
  {
    std::unique_lock<std::mutex> hold(gate.lock);
    ++gate.calls;
    gate.decoding = true;
    gate.changed.notify_all();
    gate.changed.wait(hold, [] { return !gate.shut; });
  }
  return DecodeJpegFileThumbnail(path, width, height, cancel);
}

class WindowsArtworkSearch : public ::testing::Test {
 protected:
  WindowsArtworkSearch() : search_(nullptr, &GatedDecode) {}
  void SetUp() override {
    windowtest::ResetFakePlugins();
    gate.Reset(false);
  }
  // The gate opens first because a decode held there ignores its cancel flag, and Stop could wait
  // for it for good. After Stop no fake picture may be left alive.
  void TearDown() override {
    gate.Open();
    search_.Stop();
    EXPECT_EQ(windowtest::LiveFakePictures(), 0);
  }

  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File(name), bytes));
  }
  // Runs a search to its end; the colour at the middle of each thumbnail.
  std::vector<uint32_t> SearchColours(std::vector<std::string> paths, std::vector<int> rows = {}) {
    // Default rows start at 10, so that a row number can't pass for a list index.
    if (rows.empty()) {
      for (size_t i = 0; i < paths.size(); ++i) rows.push_back(static_cast<int>(i) + 10);
    }
    search_.Start(paths, rows);
    while (search_.searchedCount() < search_.pathCount())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<uint32_t> colours;
    search_.WithThumbnails([&](const std::vector<std::unique_ptr<ArtworkThumb>>& thumbs) {
      for (const auto& thumb : thumbs) {
        // Row 100, column 100 of a picture 200 wide; the mask drops the alpha byte.
        colours.push_back((*thumb->picture)[100 * 200 + 100] & 0xFFFFFF);
        captions_.push_back(thumb->caption);
        rows_.push_back(thumb->rowIndex);
      }
    });
    search_.Stop();
    return colours;
  }

  testsupport::TempDir dir_;
  ArtworkSearch search_;
  std::vector<std::string> captions_;
  std::vector<int> rows_;
};

TEST_F(WindowsArtworkSearch, CoverFilesAreTriedInTheirOrder) {
  const std::string track = dir_.File("01 Song.flac");
  Write("01 Song.jpg", MakeJpeg(32, 32, kRed));
  std::vector<uint32_t> colours = SearchColours({track});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kRed));  // found at the third try

  Write("folder.jpg", MakeJpeg(32, 32, kYellow));
  Write("cover.jpg", MakeJpeg(32, 32, kGreen));
  colours = SearchColours({track});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kGreen));

  Write("front.jpg", MakeJpeg(32, 32, kBlue));
  colours = SearchColours({track});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kBlue));
  EXPECT_EQ(windowtest::FakePictureRequests(), 0);  // a cover file beside it: no embedded picture asked for
}

// Two rules at once: the search goes on past a file that exists but is no JPEG, and it finds
// Folder.JPG under the name folder.jpg.
TEST_F(WindowsArtworkSearch, AFileThatDoesNotDecodeIsPassedOver) {
  Write("front.jpg", "not a picture");
  Write("Folder.JPG", MakeJpeg(32, 32, kYellow));
  const std::vector<uint32_t> colours = SearchColours({dir_.File("a.mp3")});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kYellow));
}

TEST_F(WindowsArtworkSearch, EmbeddedPicturesAreUsedWhenNothingLiesBesideTheTrack) {
  const std::string jpegTrack = dir_.File("jpeg.flac");
  const std::string pngTrack = dir_.File("png.flac");
  const std::string emptyTrack = dir_.File("empty.flac");
  windowtest::ServePicture(jpegTrack, MakeJpeg(50, 50, kGreen));
  windowtest::ServePicture(pngTrack, windowtest::PngBytes());
  windowtest::ServePicture(emptyTrack, "");
  // Only the last track gives a thumbnail, so row 6 shows that the row travels with its file, not
  // with the place in the result.
  const std::vector<uint32_t> colours =
      SearchColours({pngTrack, dir_.File("none.flac"), emptyTrack, jpegTrack}, {3, 4, 5, 6});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kGreen));
  EXPECT_EQ(rows_, std::vector<int>{6});
  EXPECT_EQ(captions_, std::vector<std::string>{"jpeg.flac"});
  EXPECT_EQ(windowtest::FakePictureRequests(), 4);
}

TEST_F(WindowsArtworkSearch, FilesOfOneFolderEachGetTheCoverDecodedOnce) {
  Write("cover.jpg", MakeJpeg(40, 40, kBlue));
  std::filesystem::create_directory(dir_.File("other"));
  Write("other/front.jpg", MakeJpeg(40, 40, kRed));
  // The folders' tracks need not stand together.
  const std::vector<uint32_t> colours =
      SearchColours({dir_.File("1.mp3"), dir_.File("2.mp3"), dir_.File("other/a.mp3"), dir_.File("3.mp3"),
                     dir_.File("other/b.mp3")});
  ASSERT_EQ(colours.size(), 5u);
  EXPECT_TRUE(NearColour(colours[2], kRed));
  EXPECT_TRUE(NearColour(colours[3], kBlue));
  EXPECT_EQ(captions_, (std::vector<std::string>{"1.mp3", "2.mp3", "a.mp3", "3.mp3", "b.mp3"}));
  EXPECT_EQ(rows_, (std::vector<int>{10, 11, 12, 13, 14}));
  // Five tracks, two folders, two decodes: the first folder's cover is still at hand when 3.mp3
  // comes after a track of the other one.
  EXPECT_EQ(gate.calls, 2);
}

TEST_F(WindowsArtworkSearch, AHostileCoverIsRefusedOnceAndTheTracksGoOnToTheirEmbeddedPictures) {
  // The header claims over four billion pixels for a tiny picture. One decode call for three
  // tracks shows that the refusal is remembered, and that embedded pictures do not pass through
  // GatedDecode.
  Write("cover.jpg", windowtest::DeclareSize(MakeJpeg(8, 8, kRed), 65500, 65500));
  windowtest::ServePicture(dir_.File("2.flac"), MakeJpeg(50, 50, kGreen));
  const std::vector<uint32_t> colours =
      SearchColours({dir_.File("1.flac"), dir_.File("2.flac"), dir_.File("3.flac")});
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_TRUE(NearColour(colours[0], kGreen));
  EXPECT_EQ(captions_, std::vector<std::string>{"2.flac"});
  EXPECT_EQ(gate.calls, 1);
  EXPECT_EQ(windowtest::FakePictureRequests(), 3);
}

TEST_F(WindowsArtworkSearch, APaintDuringADecodeDoesNotWaitForIt) {
  Write("cover.jpg", MakeJpeg(40, 40, kBlue));
  gate.Reset(true);
  search_.Start({dir_.File("1.mp3"), dir_.File("2.mp3")}, {0, 1});
  ASSERT_TRUE(gate.WaitForDecoding());

  // The decode stands still until the gate opens; a paint takes the
  // thumbnail list meanwhile.
  std::future<size_t> paint = std::async(std::launch::async, [&] {
    // No real count here can be 99, so a 0 proves that the callback ran.
    size_t shown = 99;
    search_.WithThumbnails(
        [&](const std::vector<std::unique_ptr<ArtworkThumb>>& thumbs) { shown = thumbs.size(); });
    return shown;
  });
  // The paint has its own thread, so that one blocked by the decode fails the test after ten
  // seconds; opening the gate before paint.get() then lets both finish.
  const bool paintedDuringDecode = paint.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  gate.Open();
  EXPECT_TRUE(paintedDuringDecode);
  EXPECT_EQ(paint.get(), 0u);

  while (search_.searchedCount() < search_.pathCount())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  search_.WithThumbnails([&](const std::vector<std::unique_ptr<ArtworkThumb>>& thumbs) {
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_TRUE(NearColour((*thumbs[1]->picture)[100 * 200 + 100], kBlue));
  });
}

}  // namespace
