/*
 * Tests the properties window, which lists the tags of the selected files in blocks of rows, and
 * the text used for lengths. Fake plugins serve made-up tags for given paths; a path that was
 * never served counts as a file no plugin accepts. Rows arrive some time after Open, so the tests
 * run the event loop until the row count or the window title shows how far reading has come. The
 * later tests open the window with no files and check geometry, colours and columns, which are
 * stored on closing and read back on the next opening.
 */
#include "ui/windows/properties_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "fake_plugins.h"
#include "ui/kit/control_id.h"
#include "ui/windows/property_rows.h"
#include "window_test_support.h"

namespace {

using windowtest::FakeTags;
using windowtest::RunUntil;

// Owns the window under test and closes it after each test, whatever state the test left it in.
class WindowsProperties : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    windowtest::ResetFakePlugins();
  }
  // Closing comes before the count because an open window may still hold taggers, and before the
  // base class takes down what it set up for the window.
  void TearDown() override {
    properties_.Close();
    EXPECT_EQ(windowtest::LiveFakeTaggers(), 0);
    WindowTest::TearDown();
  }
  // Looked up anew on each call, since closing destroys the window and a kept pointer would
  // dangle. The result can be null, which WaitForRows allows for.
  QTreeWidget* List() const {
    return ui::FindControl<QTreeWidget>(properties_.window(), ui::kPropertiesListControlId);
  }
  // The row must exist: topLevelItem gives null beyond the end, and nothing here checks for it.
  QString Key(int row) const { return List()->topLevelItem(row)->text(0); }
  QString Value(int row) const { return List()->topLevelItem(row)->text(1); }
  // Succeeds as soon as there are at least `rows` rows; a test that needs the exact number must
  // compare it afterwards.
  bool WaitForRows(int rows) {
    return RunUntil([&] { return List() && List()->topLevelItemCount() >= rows; });
  }

  ui::PropertiesWindow properties_;
};

// Minutes aren't split into hours: 3725 seconds are 62 * 60 + 5. Fractions are cut off and not
// rounded, and negative or NaN lengths count as zero. A huge length is capped at 2147483647
// seconds, which is 35791394 * 60 + 7.
TEST(WindowsPropertyRows, LengthsShowWholeMinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"},  {59.9, "0:59"}, {3725, "62:05"},
               {-3, "0:00"}, {NAN, "0:00"},  {1e300, "35791394:07"}};
  for (const Case& c : cases) EXPECT_EQ(ui::windows::FormatLength(c.seconds), c.text) << c.seconds;
}

// Each accepted file gives 16 rows, with one blank row between blocks: 16 + 1 + 16 = 33. The
// rejected file in the middle leaves neither rows nor a second blank one.
TEST_F(WindowsProperties, BlocksFollowTheSelectionAndSkipFilesNoPluginAccepts) {
  FakeTags first;
  first.title = "Song";
  first.artist = "Artist";
  first.album = "Album";
  first.genre = "House";
  first.comment = "note";
  // Zero stands for an unknown track and must show as empty text; `second` checks the same for the
  // year.
  first.track = 0;
  first.year = 1999;
  first.bitrate = 320;
  first.sampleRate = 44100;
  first.channels = 2;
  first.length = 3725;
  // Shown as 5.00 MB, so a megabyte is 1024 * 1024 bytes here.
  first.fileSize = 5LL * 1024 * 1024;
  windowtest::ServeTags("/music/a.flac", first);
  FakeTags second;
  second.track = 7;
  second.year = 0;
  second.length = 59.9;
  second.openDelayMs = 30;  // a slower file does not change the order
  windowtest::ServeTags("/music/c.mp3", second);

  properties_.Open({"/music/a.flac", "/music/unknown.ogg", "/music/c.mp3"}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  ASSERT_TRUE(WaitForRows(33));
  // The title loses its loading note when reading is over. Only then does an exact row count prove
  // that nothing more will be added.
  ASSERT_TRUE(RunUntil([&] { return properties_.window()->windowTitle() == "Properties"; }));
  ASSERT_EQ(List()->topLevelItemCount(), 33);

  const char* expected[][2] = {
      {"Filename", "a.flac"},    {"## METADATA ##", "## METADATA ##"},
      {"Title", "Song"},         {"Artist", "Artist"},
      {"Album", "Album"},        {"Genre", "House"},
      {"Track #", ""},           {"Year", "1999"},
      {"Comment", "note"},       {"## GENERAL ##", "## GENERAL ##"},
      {"Bitrate", "320 kbit/s"}, {"Samplerate", "44100 Hz"},
      {"Channels", "2"},         {"Length", "62:05"},
      {"File size", "5.00 MB"},  {"File path", "/music/a.flac"},
  };
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(Key(row), expected[row][0]) << row;
    EXPECT_EQ(Value(row), expected[row][1]) << row;
  }
  // Row 16 is the blank row between the blocks, so the second block starts at 17 and its rows are
  // found by adding the offsets from the table above: 6 for the track, 7 for the year, 13 for the
  // length.
  EXPECT_EQ(Key(16), "");
  EXPECT_EQ(Value(16), "");
  EXPECT_EQ(Value(17), "c.mp3");
  EXPECT_EQ(Value(17 + 6), "7");
  EXPECT_EQ(Value(17 + 7), "");
  EXPECT_EQ(Value(17 + 13), "0:59");
  // Each item carries its own row number, and the blank row is counted too.
  for (int row = 0; row < 33; ++row) EXPECT_EQ(List()->topLevelItem(row)->data(0, Qt::UserRole).toInt(), row);
}

TEST_F(WindowsProperties, NoAcceptedFileLeavesTheListEmpty) {
  properties_.Open({"/nothing/a.wav", "/nothing/b.wav"}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  // Checked before the event loop has run, while the end of reading can't yet have been shown.
  EXPECT_EQ(properties_.window()->windowTitle(), "Properties | Loading...");
  ASSERT_TRUE(RunUntil([&] { return properties_.window()->windowTitle() == "Properties"; }));
  // Running on for a while gives any row that arrives late the chance to show itself.
  windowtest::RunFor(60);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(WindowsProperties, OpeningAgainOnlyFocusesTheOpenWindow) {
  windowtest::ServeTags("/m/one.flac", FakeTags{});
  windowtest::ServeTags("/m/two.flac", FakeTags{});
  properties_.Open({"/m/one.flac"}, owner_.get());
  QWidget* window = properties_.window();
  ASSERT_TRUE(WaitForRows(16));
  properties_.Open({"/m/two.flac"}, owner_.get());
  EXPECT_EQ(properties_.window(), window);
  // Leaves time for the second file's rows to appear, had the second Open started to read it.
  windowtest::RunFor(150);
  EXPECT_EQ(List()->topLevelItemCount(), 16);
  EXPECT_EQ(Value(0), "one.flac");
}

// Every file takes a while to open, so once the first block of 16 rows is there the others are
// still being read or waiting.
TEST_F(WindowsProperties, ClosingWhileReadingWaitsAndDestroysTheTaggersNotShown) {
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    FakeTags slow;
    slow.openDelayMs = 40;
    paths.push_back("/slow/" + std::to_string(i) + ".flac");
    windowtest::ServeTags(paths.back(), slow);
  }
  properties_.Open(paths, owner_.get());
  ASSERT_TRUE(WaitForRows(16));
  properties_.Close();
  EXPECT_EQ(properties_.window(), nullptr);
  // There is no waiting before this count: Close itself must have ended the reading and destroyed
  // every tagger by the time it returns.
  EXPECT_EQ(windowtest::LiveFakeTaggers(), 0);
}

// Open and Close follow each other without the event loop running in between. Repeating it lets
// Close meet the reading at different moments of its start.
TEST_F(WindowsProperties, ClosingAtOnceNeverHangs) {
  windowtest::ServeTags("/m/one.flac", FakeTags{});
  for (int i = 0; i < 30; ++i) {
    properties_.Open({"/m/one.flac"}, owner_.get());
    properties_.Close();
  }
  EXPECT_EQ(windowtest::LiveFakeTaggers(), 0);
}

TEST_F(WindowsProperties, PlaceSizeColoursAndColumnsComeFromTheSettings) {
  properties_.Open({}, owner_.get());
  QWidget* window = properties_.window();
  ASSERT_NE(window, nullptr);
  // The stored place and size are those of the frame, not of the client area.
  EXPECT_EQ(window->frameGeometry(), QRect(50, 50, 640, 480));
  EXPECT_EQ(List()->geometry(), window->rect());
  QHeaderView* header = List()->header();
  EXPECT_EQ(header->sectionSize(0), 150);
  EXPECT_EQ(header->sectionSize(1), 450);
  EXPECT_EQ(List()->headerItem()->text(0), "Key");
  EXPECT_EQ(List()->headerItem()->text(1), "Value");
  EXPECT_EQ(List()->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
  EXPECT_EQ(List()->palette().color(QPalette::Text), QColor(0xD2, 0xD2, 0xD2));

  // Colours are passed as 0xRRGGBB, so 0x102030 is red 0x10, green 0x20, blue 0x30.
  properties_.ApplyListColors(0x102030, 0xA0B0C0);
  EXPECT_EQ(List()->palette().color(QPalette::Base), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(List()->palette().color(QPalette::Text), QColor(0xA0, 0xB0, 0xC0));

  // A later resize gives the Value column what the Key column leaves.
  window->resize(700, 400);
  // Delivers pending events, so that the columns have followed the new size before they are
  // measured.
  QCoreApplication::processEvents();
  // 20 pixels are held back from the Value column, which leaves it 530.
  EXPECT_EQ(header->sectionSize(1), 700 - 150 - 20);

  // Columns dragged into another order and resized are restored next time.
  header->moveSection(1, 0);
  // resizeSection takes logical numbers, so 0 is still the Key column although it is now shown
  // second.
  header->resizeSection(0, 210);
  header->resizeSection(1, 320);
  window->move(60, 70);
  // Taken before the key press, because Escape destroys the window.
  const QRect frame = window->frameGeometry();  // the client is 700 x 400
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_EQ(properties_.window(), nullptr);
  EXPECT_EQ(Setting("properties_wnd_x"), 60);
  EXPECT_EQ(Setting("properties_wnd_y"), 70);
  EXPECT_EQ(Setting("properties_wnd_w"), frame.width());
  EXPECT_EQ(Setting("properties_wnd_h"), frame.height());
  // The order is stored by position and names the column shown there, while the widths below are
  // stored by column: order_00 = 1 puts Value first, and width_00 = 210 still belongs to Key.
  EXPECT_EQ(Setting("properties_order_00"), 1);
  EXPECT_EQ(Setting("properties_order_01"), 0);
  EXPECT_EQ(Setting("properties_width_00"), 210);
  EXPECT_EQ(Setting("properties_width_01"), 320);

  properties_.Open({}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  EXPECT_EQ(properties_.window()->frameGeometry(), frame);
  // The old header went away with the closed window, so it has to be fetched again.
  header = List()->header();
  EXPECT_EQ(header->logicalIndex(0), 1);
  EXPECT_EQ(header->sectionSize(0), 210);
  EXPECT_EQ(header->sectionSize(1), 320);
}

// The user drags the Value column's header before the Key column's.
TEST_F(WindowsProperties, DraggingValueBeforeKeyIsSavedAndRestored) {
  properties_.Open({}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  QHeaderView* header = List()->header();
  QWidget* bar = header->viewport();
  const int y = header->height() / 2;
  // 40 pixels into the title keeps clear of the section's edge, where a press would start resizing
  // instead of moving.
  const QPoint valueTitle(header->sectionViewportPosition(1) + 40, y);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, valueTitle);
  // The header starts a move only after the mouse has gone some distance with the button down, so
  // the way is covered in steps of 10 pixels instead of one jump.
  for (int x = valueTitle.x(); x >= 2; x -= 10) QTest::mouseMove(bar, QPoint(x, y));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
  // Asserted so that a drag that failed isn't mistaken for an order that wasn't saved.
  ASSERT_EQ(header->logicalIndex(0), 1) << "Value is shown first";
  QTest::keyClick(List(), Qt::Key_Escape);
  ASSERT_EQ(properties_.window(), nullptr);
  EXPECT_EQ(Setting("properties_order_00"), 1);
  EXPECT_EQ(Setting("properties_order_01"), 0);

  properties_.Open({}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  EXPECT_EQ(List()->header()->logicalIndex(0), 1);
  EXPECT_EQ(List()->header()->logicalIndex(1), 0);
}

TEST_F(WindowsProperties, AnOrderThatIsNoPermutationIsNotApplied) {
  // Both positions name column 1, which leaves column 0 without a place. The natural order must
  // then be kept.
  SetSetting("properties_order_00", 1);
  SetSetting("properties_order_01", 1);
  properties_.Open({}, owner_.get());
  ASSERT_NE(properties_.window(), nullptr);
  EXPECT_EQ(List()->header()->logicalIndex(0), 0);
  EXPECT_EQ(List()->header()->logicalIndex(1), 1);
}

}  // namespace
