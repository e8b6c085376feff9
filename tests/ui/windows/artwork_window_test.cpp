/*
 * Drives the artwork preview window with Qt events and checks what it shows, how it scrolls and
 * when it closes. SetUp puts one cover.jpg into the test folder, so the tracks named there need
 * not exist to get a thumbnail. OpenTracks opens the window and waits until the title loses its
 * loading mark, the sign that the search is over. The thumbnail rectangles and the bar follow a
 * paint, so a test paints before it reads them.
 */
#include "ui/windows/artwork_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "fake_plugins.h"
#include "jpeg_fixture.h"
#include "ui/windows/artwork_dialog.h"
#include "window_test_support.h"

namespace {

using ui::windows::ArtworkDialog;
using windowtest::MakeJpeg;
using windowtest::NearColour;
using windowtest::RunUntil;

constexpr uint32_t kGreen = 0x10C010;

class WindowsArtwork : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    windowtest::ResetFakePlugins();
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("cover.jpg"), MakeJpeg(60, 60, kGreen)));
  }
  // Closed first, so that the search has let go of its pictures when they are counted.
  void TearDown() override {
    artwork_.Close();
    EXPECT_EQ(windowtest::LiveFakePictures(), 0);
    WindowTest::TearDown();
  }
  // Opens the preview for `count` tracks of the test folder and waits for
  // the search to end.
  ArtworkDialog* OpenTracks(int count) {
    std::vector<std::string> paths;
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
      paths.push_back(dir_.File("track" + std::to_string(i) + ".flac"));
      rows.push_back(i);
    }
    artwork_.Open(paths, rows, owner_.get());
    auto* dialog = dynamic_cast<ArtworkDialog*>(artwork_.window());
    if (!dialog) return nullptr;
    RunUntil([&] { return dialog->windowTitle() == "Preview artwork"; });
    return dialog;
  }
  // Paints the view once (the layout and the bar follow every paint).
  QImage Paint(ArtworkDialog* dialog) { return dialog->view()->grab().toImage(); }

  ui::PreviewArtworkWindow artwork_;
};

TEST_F(WindowsArtwork, ShowsAThumbnailPerFileAndDropsLoadingFromTheTitle) {
  artwork_.Open({dir_.File("a.flac"), dir_.File("b.flac")}, {0, 1}, owner_.get());
  auto* dialog = dynamic_cast<ArtworkDialog*>(artwork_.window());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Preview artwork | Loading...");
  EXPECT_EQ(dialog->frameGeometry(), QRect(50, 50, 800, 600));
  ASSERT_TRUE(RunUntil([&] { return dialog->windowTitle() == "Preview artwork"; }));

  const QImage shown = Paint(dialog);
  ASSERT_EQ(dialog->thumbnailRects().size(), 2u);
  EXPECT_EQ(dialog->thumbnailRects()[0], QRect(20, 20, 200, 200));
  EXPECT_EQ(dialog->thumbnailRects()[1], QRect(240, 20, 200, 200));
  // Both thumbnails are 200 wide; x 120 and 340 are their middles, 20 + 100 and 240 + 100.
  EXPECT_TRUE(NearColour(shown.pixel(120, 100), kGreen));
  EXPECT_TRUE(NearColour(shown.pixel(340, 100), kGreen));
  EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, 0u);  // black around the thumbnails
  // The caption's dark band covers the bottom of the picture behind the name.
  EXPECT_FALSE(NearColour(shown.pixel(22, 214), kGreen, 40));
  EXPECT_TRUE(NearColour(shown.pixel(215, 214), kGreen));  // beyond the name's end
}

TEST_F(WindowsArtwork, OpeningAgainKeepsTheEarlierFilesAndFocuses) {
  ArtworkDialog* dialog = OpenTracks(1);
  ASSERT_NE(dialog, nullptr);
  // While a window stands, Open keeps it and its files: the three new ones get no thumbnails. The
  // pause gives a second search time to show itself, if there were one.
  artwork_.Open({dir_.File("x.flac"), dir_.File("y.flac"), dir_.File("z.flac")}, {0, 1, 2}, owner_.get());
  EXPECT_EQ(artwork_.window(), dialog);
  windowtest::RunFor(100);
  Paint(dialog);
  EXPECT_EQ(dialog->thumbnailRects().size(), 1u);
}

TEST_F(WindowsArtwork, KeysTheBarAndTheWheelScrollTheGrid) {
  ArtworkDialog* dialog = OpenTracks(12);
  ASSERT_NE(dialog, nullptr);
  // The bar's width is added so that the view itself is 700 wide, enough for three thumbnails a
  // row; pending events must run before the view has its new size.
  dialog->resize(700 + dialog->scrollBar()->sizeHint().width(), 500);
  QCoreApplication::processEvents();
  ASSERT_EQ(dialog->view()->width(), 700);
  Paint(dialog);
  // Three per row, four rows: content height 20 + 3 * 220 + 180.
  EXPECT_EQ(dialog->scrollState().maximum, 860);
  // The page is 200, so the bar ends at 860 - 200 + 1.
  EXPECT_EQ(dialog->scrollBar()->maximum(), 661);

  auto position = [&] { return dialog->scrollBar()->value(); };
  // Down moves 15 and Up 30, so Up from 15 would land at -15 and is held at 0. End asks for 860
  // and is held at 661.
  QTest::keyClick(dialog, Qt::Key_Down);
  EXPECT_EQ(position(), 15);
  QTest::keyClick(dialog, Qt::Key_Up);
  EXPECT_EQ(position(), 0);
  QTest::keyClick(dialog, Qt::Key_PageDown);
  EXPECT_EQ(position(), 200);
  QTest::keyClick(dialog, Qt::Key_End);
  EXPECT_EQ(position(), 661);
  QTest::keyClick(dialog, Qt::Key_Home);
  EXPECT_EQ(position(), 0);

  dialog->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(position(), 30);
  dialog->scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(position(), 660);  // the bar's own requests stop at maximum - page

  // In Qt a positive angle of 120 is one notch away from the user, which here scrolls up by 60:
  // 660 - 60 = 600.
  QWheelEvent towardsUser(QPointF(50, 50), dialog->view()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(dialog->view(), &towardsUser);
  EXPECT_EQ(position(), 600);

  // The thumbnails move up by the position at the next paint.
  Paint(dialog);
  EXPECT_EQ(dialog->thumbnailRects()[0].top(), 20 - 600);
}

TEST_F(WindowsArtwork, PressingAThumbnailBlursItWhileTheButtonIsHeld) {
  // The cover from SetUp has a single colour, on which a blur would not show; this one has two.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("cover.jpg"), MakeJpeg(60, 60, 0xE01010, 0x1010E0)));
  ArtworkDialog* dialog = OpenTracks(1);
  ASSERT_NE(dialog, nullptr);
  const QImage before = Paint(dialog);
  QTest::mousePress(dialog->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // beside it
  EXPECT_EQ(dialog->pressedThumbnail(), -1);
  QTest::mouseRelease(dialog->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mousePress(dialog->view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(dialog->pressedThumbnail(), 0);
  // The edge between the picture's halves is softened.
  const QImage pressed = Paint(dialog);
  // The thumbnail's middle lies at x = 20 + 100 = 120, so 119 is right beside the edge, where
  // blurring changes the colour.
  EXPECT_NE(pressed.pixel(119, 100), before.pixel(119, 100));
  QTest::mouseRelease(dialog->view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(dialog->pressedThumbnail(), -1);
  EXPECT_EQ(Paint(dialog).pixel(119, 100), before.pixel(119, 100));
}

TEST_F(WindowsArtwork, LosingTheFocusClosesItAndSavesItsRectangle) {
  // The rectangle is read when the window opens, so it has to be set before.
  SetSetting("preview_artwork_wnd_x", 30);
  SetSetting("preview_artwork_wnd_y", 40);
  SetSetting("preview_artwork_wnd_w", 500);
  SetSetting("preview_artwork_wnd_h", 300);
  ArtworkDialog* dialog = OpenTracks(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->frameGeometry(), QRect(30, 40, 500, 300));
  ASSERT_TRUE(RunUntil([&] { return dialog->isActiveWindow(); }));
  windowtest::RunFor(80);
  ASSERT_NE(artwork_.window(), nullptr);  // it stays while it has the focus

  // Moved while still open, so that the saved 35 and 45 can't be the values it was opened with;
  // width and height stay as read.
  dialog->move(35, 45);
  owner_->activateWindow();
  ASSERT_TRUE(RunUntil([&] { return artwork_.window() == nullptr; }, 1000));
  EXPECT_EQ(Setting("preview_artwork_wnd_x"), 35);
  EXPECT_EQ(Setting("preview_artwork_wnd_y"), 45);
  EXPECT_EQ(Setting("preview_artwork_wnd_w"), 500);
  EXPECT_EQ(Setting("preview_artwork_wnd_h"), 300);
}

TEST_F(WindowsArtwork, EscapeAndTheOwnersDestructionEndTheSearch) {
  // The test puts no cover into sub, so each track needs its embedded picture, and 40 of them make
  // it likely that the search still runs when Escape comes.
  for (int i = 0; i < 40; ++i)
    windowtest::ServePicture(dir_.File("sub/" + std::to_string(i) + ".flac"), MakeJpeg(30, 30, kGreen));
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(dir_.File("sub/" + std::to_string(i) + ".flac"));
  artwork_.Open(paths, {}, owner_.get());
  ASSERT_NE(artwork_.window(), nullptr);
  QTest::keyClick(artwork_.window(), Qt::Key_Escape);
  EXPECT_EQ(artwork_.window(), nullptr);
  // Checked with no wait in between: closing the window has to include the end of the search and
  // the release of its pictures.
  EXPECT_EQ(windowtest::LiveFakePictures(), 0);

  artwork_.Open(paths, {}, owner_.get());
  ASSERT_NE(artwork_.window(), nullptr);
  owner_.reset();  // the main window's end takes the preview with it
  // Once the owner is gone, window() must give null and not the old pointer.
  EXPECT_EQ(artwork_.window(), nullptr);
  EXPECT_EQ(windowtest::LiveFakePictures(), 0);
}

}  // namespace
