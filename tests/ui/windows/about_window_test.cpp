/*
 * Tests the About window on three levels. The layout tests call LayoutCredits with made-up rows or
 * the real credits and a fixed text size, so each coordinate can be worked out by hand. The
 * animation tests open the real dialog and call ScrollCredits themselves, one call per tick, then
 * read the layout, the animation state and the bitmap it leaves behind. The remaining tests follow
 * the window's life: a single instance, its position kept in the settings, and closing by the user
 * or with its owner.
 */
#include "ui/windows/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "ui/kit/build_values.h"
#include "ui/kit/control_id.h"
#include "ui/windows/about_credits.h"
#include "ui/windows/about_dialog.h"
#include "window_test_support.h"

namespace {

using ui::windows::AboutDialog;
using ui::windows::CreditRow;
using ui::windows::Credits;
using windowtest::RunUntil;

// Every text is 100 pixels wide and 16 high.
ui::windows::TextExtent FixedExtent(const char*) { return {100, 16}; }

class WindowsAbout : public windowtest::WindowTest {
 protected:
  // The cast is unchecked and passes null through, so a test calls this after Open and calls it
  // again after reopening.
  AboutDialog* Dialog() const { return static_cast<AboutDialog*>(about_.window()); }
  ui::AboutWindow about_;
};

TEST_F(WindowsAbout, OpensOnceAtItsDefaultPlaceAndSize) {
  about_.Open(owner_.get());
  QWidget* window = about_.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "About Bransomelle");
  EXPECT_EQ(window->frameGeometry(), QRect(0, 50, 630, 210));
  QWidget* control = ui::FindControl(window, ui::kAboutCreditsControlId);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->geometry(), window->rect());

  RunUntil([&] { return window->isActiveWindow(); });
  // The focus is moved to the owner first; otherwise the second Open could not be seen to bring
  // the existing window to the front.
  owner_->activateWindow();
  ASSERT_TRUE(RunUntil([&] { return owner_->isActiveWindow(); }));

  about_.Open(owner_.get());
  EXPECT_EQ(about_.window(), window);
  EXPECT_TRUE(RunUntil([&] { return window->isActiveWindow(); }));
  int aboutWindows = 0;
  // Counting top-level widgets would also reveal a second dialog that about_ no longer points to.
  for (QWidget* top : QApplication::topLevelWidgets())
    aboutWindows += dynamic_cast<AboutDialog*>(top) != nullptr;
  EXPECT_EQ(aboutWindows, 1);
}

TEST_F(WindowsAbout, PositionComesFromTheSettingsAndIsSavedOnClosing) {
  // The settings have to be in place before Open, which takes the position from them.
  SetSetting("about_wnd_x", 120);
  SetSetting("about_wnd_y", 80);
  about_.Open(owner_.get());
  ASSERT_NE(about_.window(), nullptr);
  EXPECT_EQ(about_.window()->frameGeometry().topLeft(), QPoint(120, 80));

  about_.window()->move(200, 140);
  about_.window()->close();  // the close box or Escape
  EXPECT_EQ(about_.window(), nullptr);
  EXPECT_EQ(Setting("about_wnd_x"), 200);
  EXPECT_EQ(Setting("about_wnd_y"), 140);
}

TEST_F(WindowsAbout, EscapeClosesAndTheOwnersDestructionSavesThePosition) {
  about_.Open(owner_.get());
  QWidget* window = about_.window();
  ASSERT_NE(window, nullptr);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(about_.window(), nullptr);

  about_.Open(owner_.get());
  about_.window()->move(33, 44);
  // Destroying the owner takes the open window with it, without a call to Close, and the position
  // must still reach the settings.
  owner_.reset();
  EXPECT_EQ(about_.window(), nullptr);
  EXPECT_EQ(Setting("about_wnd_x"), 33);
  EXPECT_EQ(Setting("about_wnd_y"), 44);
}

TEST(WindowsAboutCredits, RowsEnterFromTheBottomAndOnlyVisibleOnesAreMeasured) {
  const CreditRow rows[] = {{"one", nullptr}, {"two", nullptr}, {"", nullptr}, {"three", nullptr}};
  const std::vector<int> blank = ui::windows::BlankRows(rows);
  ASSERT_EQ(blank, std::vector<int>{2});

  // Counts the calls, because text measuring must be limited to the rows that are drawn.
  int measured = 0;
  auto measure = [&](const char* text) {
    ++measured;
    return FixedExtent(text);
  };
  // Offset 0: rows at 194 and 210 are in the band, "three" (after the last
  // empty row: 150 + 32 further down) is not.
  ui::windows::CreditsLayout layout = ui::windows::LayoutCredits(rows, blank, 0, 315, false, measure);
  ASSERT_EQ(layout.drawn.size(), 2u);
  EXPECT_EQ(layout.drawn[0].y, 194);
  EXPECT_EQ(layout.drawn[1].y, 210);
  // Rows are centred on x = 315, so a text 100 wide starts at 265.
  EXPECT_EQ(layout.drawn[0].x, 315 - 50);
  EXPECT_EQ(measured, 2);
  // "three" is neither drawn nor measured, yet the remembered bottom covers it: its top is 210 +
  // 150 + 32 = 392, and with a height of 16 it ends at 408.
  EXPECT_EQ(layout.rememberedBottom, 210 + 16 + 150 + 32);

  // Offset 400: "one" at -206 and "two" at -190 are gone, "three" at -8 shows.
  layout = ui::windows::LayoutCredits(rows, blank, 400, 315, false, FixedExtent);
  ASSERT_EQ(layout.drawn.size(), 1u);
  EXPECT_EQ(layout.drawn[0].row, 3);
  EXPECT_EQ(layout.drawn[0].y, -8);
  // The top is 392 - 400 = -8, and 16 pixels further down is the bottom at 8.
  EXPECT_EQ(layout.rememberedBottom, 8);

  // The band ends at a top of -16.
  layout = ui::windows::LayoutCredits(rows, blank, 408, 315, false, FixedExtent);
  // At offset 408 the top is 392 - 408 = -16 and the row still counts as visible; one pixel more
  // and it is dropped.
  ASSERT_EQ(layout.drawn.size(), 1u);
  layout = ui::windows::LayoutCredits(rows, blank, 409, 315, false, FixedExtent);
  EXPECT_TRUE(layout.drawn.empty());
}

TEST(WindowsAboutCredits, CtrlDrawsTheAlternativeTextsOfTheProductAndAuthorRows) {
  const std::span<const CreditRow> credits = Credits();
  const std::vector<int> blank = ui::windows::BlankRows(credits);
  int withAlternative = 0;
  for (const CreditRow& row : credits) withAlternative += row.ctrlText != nullptr;
  EXPECT_EQ(withAlternative, 3);  // the product name twice and the author

  auto layout = ui::windows::LayoutCredits(credits, blank, 0, 315, true, FixedExtent);
  ASSERT_FALSE(layout.drawn.empty());
  EXPECT_EQ(layout.drawn[0].row, 0);
  EXPECT_STREQ(layout.drawn[0].text, credits[0].ctrlText);
  // A row without an alternative keeps its normal text while Ctrl is held.
  EXPECT_STREQ(layout.drawn[1].text, credits[1].text);  // the version row has none
  layout = ui::windows::LayoutCredits(credits, blank, 0, 315, false, FixedExtent);
  EXPECT_STREQ(layout.drawn[0].text, credits[0].text);
}

TEST(WindowsAboutCredits, TheBuildRowsShowTheVersionBoxsValues) {
  const std::span<const CreditRow> credits = Credits();
  ASSERT_GT(credits.size(), 3u);
  EXPECT_STREQ(credits[1].text, "Version 1.15");
  EXPECT_EQ(std::string(credits[2].text), std::string("Built ") + ui::BuildTimestamp());
  EXPECT_EQ(std::string(credits[3].text), std::string("Revision ") + ui::SourceRevision());
}

TEST_F(WindowsAbout, CtrlIsAskedAtEveryTick) {
  bool ctrl = true;
  // The lambda captures ctrl by reference, so changing the variable later changes the answer
  // without setting a new query.
  about_.SetCtrlHeldQuery([&] { return ctrl; });
  about_.Open(owner_.get());
  AboutDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->ScrollCredits();
  ASSERT_FALSE(dialog->lastLayout().drawn.empty());
  EXPECT_STREQ(dialog->lastLayout().drawn[0].text, Credits()[0].ctrlText);
  ctrl = false;
  dialog->ScrollCredits();
  EXPECT_STREQ(dialog->lastLayout().drawn[0].text, Credits()[0].text);
}

TEST_F(WindowsAbout, CreditsScrollFadeInFortySixTicksAndStartAgainBelow) {
  about_.SetCtrlHeldQuery([] { return false; });
  about_.Open(owner_.get());
  AboutDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->ScrollCredits();
  // Read after one tick, once firstTick has been cleared; the later checks rely on this value
  // staying the same for the whole run.
  const int threshold = dialog->animation().restartThreshold;
  EXPECT_FALSE(dialog->animation().firstTick);
  EXPECT_GT(threshold, 1000);

  while (dialog->animation().scrollOffset <= threshold) dialog->ScrollCredits();
  // The last row's bottom has just risen above the middle of the area.
  dialog->ScrollCredits();
  const ui::windows::DrawnCredit& last = dialog->lastLayout().drawn.back();
  EXPECT_EQ(last.row, static_cast<int>(Credits().size()) - 1);
  // The area is 210 high, so its middle is 105. The loop leaves the offset one past the threshold,
  // which puts the last row's bottom at 104.
  EXPECT_EQ(last.y + last.extent.height, 104);
  EXPECT_EQ(dialog->animation().textAlpha, 254);

  // The first fading tick has already taken alpha from 255 to 254. Up to tick 35 each tick takes
  // off 1, which leaves 255 - 35 = 220.
  for (int tick = 2; tick <= 35; ++tick) dialog->ScrollCredits();
  EXPECT_EQ(dialog->animation().textAlpha, 220);
  EXPECT_EQ(dialog->animation().scrollOffset, threshold + 1);  // scrolling pauses while fading
  // From here the fade is faster: ten ticks take off 200, or 20 each, and leave 20.
  for (int tick = 36; tick <= 45; ++tick) dialog->ScrollCredits();
  EXPECT_EQ(dialog->animation().textAlpha, 20);
  // Tick 46 would bring alpha to 0; the fade ends instead, with full alpha and a new round.
  dialog->ScrollCredits();
  EXPECT_EQ(dialog->animation().textAlpha, 255);
  // A restart begins 32 pixels lower than the first run: the top row goes from 194 to 226, below
  // the 210-pixel area, so the credits enter from outside.
  EXPECT_EQ(dialog->animation().scrollOffset, -32);
  EXPECT_EQ(dialog->animation().restartThreshold, threshold);

  about_.Close();
  about_.Open(owner_.get());
  // A reopened window starts from fresh state, at offset 0 and not at the -32 of a restart.
  EXPECT_EQ(Dialog()->animation().scrollOffset, 0);
  EXPECT_TRUE(Dialog()->animation().firstTick);
}

TEST_F(WindowsAbout, FadingTextIsDrawnWithItsAlphaOverBlack) {
  about_.SetCtrlHeldQuery([] { return false; });
  about_.Open(owner_.get());
  AboutDialog* dialog = Dialog();
  dialog->ScrollCredits();
  // Returns the highest green value in the image and checks on the way that each pixel is opaque,
  // so text must be blended into the bitmap rather than leave it translucent.
  auto brightest = [](const QImage& image) {
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        EXPECT_EQ(qAlpha(pixel), 255);
        best = std::max(best, qGreen(pixel));
      }
    }
    return best;
  };
  EXPECT_EQ(brightest(dialog->creditsBitmap()), 0xC0);
  EXPECT_EQ(dialog->creditsBitmap().size(), QSize(630, 210));
}

TEST_F(WindowsAbout, ResizingStretchesTheAreaAndKeepsRowsCentredOnIt) {
  about_.SetCtrlHeldQuery([] { return false; });
  about_.Open(owner_.get());
  AboutDialog* dialog = Dialog();
  dialog->resize(800, 300);
  // Lets pending layout and resize events run before the control's geometry is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->creditsControl()->geometry(), QRect(0, 0, 800, 300));
  dialog->ScrollCredits();
  const ui::windows::DrawnCredit& first = dialog->lastLayout().drawn.front();
  // The centre follows the new width: 800 / 2 = 400, less half the text's width.
  EXPECT_EQ(first.x, 400 - first.extent.width / 2);
  // The bitmap keeps its original size; only the control grows.
  EXPECT_EQ(dialog->creditsBitmap().size(), QSize(630, 210));
  const QImage shown = dialog->creditsControl()->grab().toImage();
  EXPECT_EQ(shown.size(), QSize(800, 300));
  // This point lies outside 630 by 210, so it shows that the part of the control beyond the
  // bitmap's own size is black. The mask leaves alpha out of the comparison.
  EXPECT_EQ(shown.pixel(700, 250) & 0xFFFFFF, 0u);
}

}  // namespace
