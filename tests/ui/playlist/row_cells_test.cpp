// A file's row as the panel shows it: every cell formatted from the tagger.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "playlist/row_from_tagger.h"
#include "playlist_test_support.h"
#include "ui/playlist/playlist_list_view.h"

namespace {

using namespace ::playlist;

TEST(PlaylistRowCells, NumbersAreFormattedAsTheColumnsShowThem) {
  // Seconds are cut, not rounded, and minutes never roll over into hours: 4500.4 gives 75:00.
  // Negative and NaN lengths read as zero. A huge length stops at the largest 32-bit int,
  // 2147483647 seconds, which is 35791394 minutes and 7 seconds.
  struct LengthCase {
    double seconds;
    const char* text;
  } lengths[] = {{0, "0:00"},       {59.9, "0:59"}, {60, "1:00"},  {3600, "60:00"},
                 {4500.4, "75:00"}, {-3, "0:00"},   {NAN, "0:00"}, {1e300, "35791394:07"}};
  for (const LengthCase& c : lengths) EXPECT_EQ(FormatLengthCell(c.seconds), c.text) << c.seconds;

  // Zero leaves a track or year cell blank, while a zero bitrate or size is still written out with
  // its unit.
  EXPECT_EQ(FormatTrackOrYearCell(0), "");
  EXPECT_EQ(FormatTrackOrYearCell(7), "7");
  EXPECT_EQ(FormatTrackOrYearCell(1999), "1999");
  EXPECT_EQ(FormatBitrateCell(320), "320 kbit/s");
  EXPECT_EQ(FormatBitrateCell(0), "0 kbit/s");
  EXPECT_EQ(FormatSampleRateCell(44100), "44100 Hz");
  // Unlike lengths, sample rates are rounded to the nearest whole number.
  EXPECT_EQ(FormatSampleRateCell(47999.6), "48000 Hz");
  EXPECT_EQ(FormatFileSizeCell(1024 * 1024), "1.00 MB");
  // 4781506 / 1048576 is just under 4.56, so cutting the digits instead of rounding would show
  // 4.55.
  EXPECT_EQ(FormatFileSizeCell(4781506), "4.56 MB");
  EXPECT_EQ(FormatFileSizeCell(0), "0.00 MB");
}

class PlaylistAddFile : public pltest::PanelTest {};

// Puts a served file and a refused one ahead of the file under test, so its row is 1 and its "#"
// cell reads 2.
TEST_F(PlaylistAddFile, EveryCellComesFromTheTaggerAndTextsStayWhole) {
  pltest::FakeTags tags;
  tags.type = "MP3";
  tags.title = std::string(5000, 't');  // longer than any fixed buffer
  tags.artist = "Artist";
  tags.album = "";
  tags.genre = "House";
  tags.comment = "a comment";
  tags.sha1 = "0123456789abcdef0123456789abcdef01234567";
  tags.track = 0;
  tags.year = 2001;
  tags.bitrate = 320;
  tags.channels = 2;
  tags.sampleRate = 44100;
  // 225 whole seconds are 3 * 60 + 45, hence "3:45" below; the .7 is dropped.
  tags.length = 225.7;
  tags.fileSize = 1024 * 1024;
  pltest::ServeTags("/x/song.mp3", tags);
  pltest::ServeTags("/x/other.flac", pltest::FakeTags{});

  auto& panel = MakePanel();
  panel.AddFile("/x/other.flac");
  panel.AddFile("/x/refused.wav");  // no tagger takes it: no row
  panel.AddFile("/x/song.mp3");

  const PlaylistRows& rows = panel.Rows();
  // An assertion that ends the test here, since everything below reads row 1.
  ASSERT_EQ(rows.RowCount(), 2);
  // Listed in column order, so moving a column breaks this table. The nullptr stands for the
  // title, which is compared with the 5000-character string after the loop.
  const char* expected[kPlaylistColumnCount] = {"MP3",
                                                "2",
                                                nullptr,
                                                "Artist",
                                                "",
                                                "3:45",
                                                "House",
                                                "",
                                                "2001",
                                                "320 kbit/s",
                                                "2",
                                                "44100 Hz",
                                                "song.mp3",
                                                ".mp3",
                                                "1.00 MB",
                                                "0123456789abcdef0123456789abcdef01234567",
                                                "/x/song.mp3",
                                                "a comment"};
  for (int cell = 0; cell < kPlaylistColumnCount; ++cell) {
    if (!expected[cell]) continue;
    EXPECT_EQ(rows.Cell(1, cell), expected[cell]) << cell;
  }
  EXPECT_EQ(rows.Cell(1, kColumnTitle), tags.title);
  // The refused file used up no item parameter, so the second row added has 1.
  EXPECT_EQ(rows.ItemParam(1), 1);
  EXPECT_TRUE(pltest::Numbered(rows));
  // The model shows the whole text as well.
  EXPECT_EQ(panel.View()->model()->index(1, kColumnTitle).data().toString().size(), 5000);
}

}  // namespace
