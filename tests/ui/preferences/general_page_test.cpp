/*
 * Checks the colour buttons and swatches of the general page, with a scripted chooser answering in
 * the user's place. A chosen colour goes into the pending queue and is painted in its swatch at
 * once. The tests therefore look at both the queued number and a pixel of the rendered page.
 */
#include "ui/preferences/general_page.h"

#include <QImage>
#include <QPushButton>

#include "preferences_fixture.h"
#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/page_tree.h"

namespace prefstest {
namespace {

// Renders the page into an image and reads the middle of the swatch. The geometry is relative to
// the swatch's parent, so the swatch must be a direct child of the page. The mask drops the alpha
// byte: 0xFF123456 becomes 0x123456.
QRgb SwatchPixel(QWidget* page, int swatchId) {
  QWidget* mark = prefs::FindControl(page, swatchId);
  const QImage picture = page->grab().toImage();
  return picture.pixel(mark->geometry().center()) & 0xFFFFFF;
}

TEST_F(PreferencesTest, GeneralPageShowsTheStoredColoursInItsSwatches) {
  // Colours are stored as decimal text, here 1193046.
  Write("pl_bg_color", std::to_string(0x123456));
  Open();
  ASSERT_NE(PageControl(prefs::kBackgroundSwatchId), nullptr);
  EXPECT_EQ(qobject_cast<QPushButton*>(PageControl(prefs::kChooseBackgroundColorId))->text(),
            "Choose background color");
  EXPECT_EQ(qobject_cast<QPushButton*>(PageControl(prefs::kChooseTextColorId))->text(), "Choose font color");
  EXPECT_EQ(qobject_cast<QPushButton*>(PageControl(prefs::kSetDefaultColorsId))->text(),
            "Set default colors");
  EXPECT_EQ(SwatchPixel(Page(), prefs::kBackgroundSwatchId), 0x123456u);
  EXPECT_EQ(SwatchPixel(Page(), prefs::kTextSwatchId), 0xD2D2D2u);
}

TEST_F(PreferencesTest, ChoosingAColourQueuesItAsRgbAndACancelledChooserChangesNothing) {
  Open();
  chooser_.answers = {0xFF0000};
  Click(Page(), prefs::kChooseBackgroundColorId);
  // Red sits in the high byte: 255 * 65536 = 16711680. With the bytes the other way round it would
  // be 255.
  EXPECT_EQ(Queued("pl_bg_color"), 16711680);
  EXPECT_EQ(SwatchPixel(Page(), prefs::kBackgroundSwatchId), 0xFF0000u);
  ASSERT_EQ(chooser_.calls.size(), 1u);
  EXPECT_EQ(chooser_.calls[0].initial, 0x000000u) << "the chooser starts at black";

  chooser_.answers = {std::nullopt};
  Click(Page(), prefs::kChooseTextColorId);
  EXPECT_EQ(Queued("pl_txt_color"), -12345);
  EXPECT_EQ(SwatchPixel(Page(), prefs::kTextSwatchId), 0xD2D2D2u);

  // Queues both colours, even the text colour, which already shows its default.
  Click(Page(), prefs::kSetDefaultColorsId);
  EXPECT_EQ(Queued("pl_bg_color"), 0x333333);
  EXPECT_EQ(Queued("pl_txt_color"), 0xD2D2D2);
  EXPECT_EQ(SwatchPixel(Page(), prefs::kBackgroundSwatchId), 0x333333u);
}

TEST_F(PreferencesTest, CustomColoursAreSharedByBothChoosersAndOutliveTheWindow) {
  prefs::CustomColors edited;
  edited.fill(0xFFFFFF);
  edited[3] = 0x00FF00;
  // No answers are scripted, so all three choosers count as cancelled, yet the edited panel has to
  // be kept.
  chooser_.customsToLeave = {edited};
  Open();
  Click(Page(), prefs::kChooseBackgroundColorId);  // cancelled, but the panel was edited
  Click(Page(), prefs::kChooseTextColorId);
  Click(Window(), prefs::kCancelButtonId);
  DeleteClosedWidgets();
  Open();
  Click(Page(), prefs::kChooseBackgroundColorId);
  ASSERT_EQ(chooser_.calls.size(), 3u);
  EXPECT_EQ(chooser_.calls[1].customColors[3], 0x00FF00u);
  EXPECT_EQ(chooser_.calls[2].customColors[3], 0x00FF00u);
}

}  // namespace
}  // namespace prefstest
