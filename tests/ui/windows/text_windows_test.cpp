/*
 * Tests the licence and changelog windows together with the parts they rest on: decoding and
 * reading a text file, and the filter that decides which keys reach the viewer. The window tests
 * write the file into the fixture's folder, open the window, send key presses to the text control
 * and look at the text, the cursor and the stored position. The changelog tests go further and use
 * the viewer's search prompt and its split view. Since a closed window is destroyed, controls have
 * to be looked up again after each opening.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/paths.h"
#include "support/temp_dir.h"
#include "ui/kit/control_id.h"
#include "ui/windows/changelog_window.h"
#include "ui/windows/license_window.h"
#include "ui/windows/text_file.h"
#include "ui/windows/text_viewer.h"
#include "ui/windows/viewer_keys.h"
#include "window_test_support.h"

namespace {

using ui::FindControl;
using ui::windows::TextViewer;
using ui::windows::ViewerKeyVerdict;

// Bytes that aren't valid UTF-8 make the text fall back to the Western code page. 0x93 can't begin
// a UTF-8 character, so it becomes an opening curly quote and 0xE9 an accented e.
TEST(WindowsTextFile, Utf8IsDecodedAndOtherBytesReadAsTheWesternCodePage) {
  struct Case {
    std::string bytes;
    QString text;
  } cases[] = {
      {"plain", "plain"},
      {"Jan Kokem\xC3\xBCller", QString::fromUtf8("Jan Kokem\xC3\xBCller")},
      {"\x93quoted\x94 caf\xE9", QString::fromUtf8("\xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9")},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::windows::DecodeTextBytes(c.bytes), c.text) << c.bytes;
}

TEST(WindowsTextFile, ReadsTheWholeFileUpToANulAndNothingWhenMissing) {
  testsupport::TempDir dir;
  // Long enough to need more than a small read buffer; the three letters at the end bring it to
  // 100003 bytes.
  std::string big(100000, 'x');
  big += "end";
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("big.txt"), big));
  EXPECT_EQ(ui::windows::ReadShippedTextFile(dir.File("big.txt")).size(), 100003);
  // The explicit length of 12 keeps the zero byte and what follows it; without it the file would
  // contain only "before".
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("nul.txt"), std::string("before\0after", 12)));
  EXPECT_EQ(ui::windows::ReadShippedTextFile(dir.File("nul.txt")), "before");
  EXPECT_EQ(ui::windows::ReadShippedTextFile(dir.File("missing.txt")), "");
}

// Codes below 27 go with Ctrl by place in the alphabet, so 22 is V. They count only while Ctrl is
// held: 23 closes the window with Ctrl and is ignored without. Among the codes from 4096 on, 4104,
// 4105 and 4118 are ignored while their neighbours 4103, 4106 and 4117 pass, which pins down the
// edges of the accepted ranges.
TEST(WindowsViewerKeys, OnlyReadingKeysPassTheFilter) {
  using ui::windows::FilterViewerKey;
  struct Case {
    int code;
    bool ctrl;
    ViewerKeyVerdict verdict;
  } cases[] = {
      {3, true, ViewerKeyVerdict::kPassOn},       {3, false, ViewerKeyVerdict::kIgnore},
      {6, true, ViewerKeyVerdict::kPassOn},       {7, true, ViewerKeyVerdict::kPassOn},
      {15, true, ViewerKeyVerdict::kPassOn},      {16, true, ViewerKeyVerdict::kPassOn},
      {22, true, ViewerKeyVerdict::kIgnore},  // Ctrl+V
      {24, true, ViewerKeyVerdict::kIgnore},  // Ctrl+X
      {26, true, ViewerKeyVerdict::kIgnore},  // Ctrl+Z
      {1, true, ViewerKeyVerdict::kIgnore},   // Ctrl+A
      {23, true, ViewerKeyVerdict::kCloseOwner},  {23, false, ViewerKeyVerdict::kIgnore},
      {27, false, ViewerKeyVerdict::kCloseOwner}, {'a', false, ViewerKeyVerdict::kIgnore},
      {13, false, ViewerKeyVerdict::kIgnore},     {8, false, ViewerKeyVerdict::kIgnore},
      {9, false, ViewerKeyVerdict::kIgnore},      {4096, false, ViewerKeyVerdict::kPassOn},
      {4103, false, ViewerKeyVerdict::kPassOn},   {4104, false, ViewerKeyVerdict::kIgnore},
      {4105, false, ViewerKeyVerdict::kIgnore},   {4106, false, ViewerKeyVerdict::kPassOn},
      {4117, false, ViewerKeyVerdict::kPassOn},   {4118, false, ViewerKeyVerdict::kIgnore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterViewerKey(c.code, c.ctrl, false), c.verdict) << c.code << " ctrl " << c.ctrl;
    // With the third argument true every code passes, even those that would otherwise be ignored
    // or close the window.
    EXPECT_EQ(FilterViewerKey(c.code, c.ctrl, true), ViewerKeyVerdict::kPassOn) << c.code;
  }
}

class WindowsLicense : public windowtest::WindowTest {
 protected:
  ui::LicenseWindow license_;
};

TEST_F(WindowsLicense, ShowsTheFileReadOnlyBlackOnWhiteAtItsDefaultPlace) {
  // The file has to be in place before Open; an absent one gives an empty text, as the next test
  // shows.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("license.txt"), "Licence for Jos\xC3\xA9\nline two\n"));
  license_.Open(owner_.get());
  QWidget* window = license_.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Bransomelle license");
  EXPECT_EQ(window->frameGeometry(), QRect(0, 50, 400, 400));
  auto* text = FindControl<QPlainTextEdit>(window, ui::kLicenseTextControlId);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Licence for Jos\xC3\xA9\nline two\n"));
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_FALSE(text->textCursor().hasSelection());
  EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(window->focusWidget(), text);

  window->resize(500, 600);
  // The text control follows the window only once the resize event has been delivered.
  QCoreApplication::processEvents();
  EXPECT_EQ(text->geometry(), window->rect());

  license_.Open(owner_.get());
  EXPECT_EQ(license_.window(), window);
}

TEST_F(WindowsLicense, AMissingFileShowsNothingAndThePositionIsKept) {
  // Stored before Open, since the window takes its place from the settings when it is created.
  SetSetting("license_wnd_x", 70);
  SetSetting("license_wnd_y", 90);
  license_.Open(owner_.get());
  QWidget* window = license_.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(70, 90));
  EXPECT_EQ(FindControl<QPlainTextEdit>(window, ui::kLicenseTextControlId)->toPlainText(), "");
  // Moved away from the stored place, so the values read after closing can only come from this
  // move.
  window->move(15, 25);
  QTest::keyClick(FindControl(window, ui::kLicenseTextControlId), Qt::Key_Escape);
  EXPECT_EQ(license_.window(), nullptr);
  EXPECT_EQ(Setting("license_wnd_x"), 15);
  EXPECT_EQ(Setting("license_wnd_y"), 25);
}

// Holds the changelog window and a pointer to the viewer inside it. The pointer is good only while
// that window is open.
class WindowsChangelog : public windowtest::WindowTest {
 protected:
  // Sets `viewer_` anew, because every opening creates another viewer. A failed ASSERT leaves only
  // this helper and the calling test runs on, so `viewer_` may then be null or stale.
  void OpenWith(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.File("changelog.txt"), text));
    changelog_.Open(owner_.get());
    ASSERT_NE(changelog_.window(), nullptr);
    viewer_ = FindControl<TextViewer>(changelog_.window(), ui::kChangelogTextControlId);
    ASSERT_NE(viewer_, nullptr);
  }
  // Asked for each time, since splitting and switching change which pane is active.
  QPlainTextEdit* Pane() const { return viewer_->ActivePane(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Pane(), key, modifiers);
  }

  ui::ChangelogWindow changelog_;
  TextViewer* viewer_ = nullptr;
};

TEST_F(WindowsChangelog, OpensAtItsDefaultPlaceWithTheCursorAtTheStart) {
  OpenWith("v0.2\n- faster\nv0.1\n- first\n");
  QWidget* window = changelog_.window();
  EXPECT_EQ(window->windowTitle(), "Bransomelle changelog");
  EXPECT_EQ(window->frameGeometry(), QRect(0, 50, 620, 505));
  EXPECT_EQ(viewer_->text(), "v0.2\n- faster\nv0.1\n- first\n");
  EXPECT_EQ(Pane()->textCursor().position(), 0);
  window->resize(700, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(viewer_->geometry(), window->rect());
  changelog_.Open(owner_.get());
  EXPECT_EQ(changelog_.window(), window);
}

TEST_F(WindowsChangelog, AMissingFileGivesAnEmptyViewAndIsNotCreated) {
  changelog_.Open(owner_.get());
  viewer_ = FindControl<TextViewer>(changelog_.window(), ui::kChangelogTextControlId);
  ASSERT_NE(viewer_, nullptr);
  EXPECT_EQ(viewer_->text(), "");
  // Closed before the check, so that a file written on closing would be noticed too.
  changelog_.Close();
  EXPECT_FALSE(platform::IsRegularFile(dir_.File("changelog.txt")));
}

TEST_F(WindowsChangelog, EditingKeysChangeNothingAndReadingKeysWork) {
  const QString text = "alpha beta\ngamma beta\n";
  OpenWith(text.toStdString());
  for (Qt::Key key :
       {Qt::Key_X, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Space})
    Key(key);
  // Ctrl+X comes with nothing selected, so the cursor and the text together show that neither
  // shortcut did anything.
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(viewer_->text(), text);
  // Space, Return and Tab must not move the cursor either.
  EXPECT_EQ(Pane()->textCursor().position(), 0);

  // Right leads to position 1 and Down keeps the column. The first line takes 10 characters and a
  // line break, so the second starts at 11 and column 1 is 12.
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  EXPECT_EQ(Pane()->textCursor().position(), 12);  // "gamma" line, column 1
  Key(Qt::Key_Home);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Pane()->textCursor().selectedText(), "ga");
  // Emptied first, so that "ga" can only have come from the copy below.
  QApplication::clipboard()->clear();
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "ga");
  EXPECT_EQ(viewer_->text(), text);
}

// "beta" stands at 6 and, as the second line starts at 11, again at 17. With only these two
// matches, searching on from either one leads to the other, and past the last one the search goes
// round to the start.
TEST_F(WindowsChangelog, SearchPromptFindsForwardAgainAndBackward) {
  OpenWith("alpha beta\ngamma beta\ndelta\n");
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(viewer_->IsSearchPromptOpen());
  // Typed into the prompt, even when the keys arrive at the pane.
  QTest::keyClicks(Pane(), "beta");
  Key(Qt::Key_Return);
  EXPECT_FALSE(viewer_->IsSearchPromptOpen());
  EXPECT_EQ(Pane()->textCursor().selectionStart(), 6);
  EXPECT_EQ(Pane()->textCursor().selectedText(), "beta");
  Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Pane()->textCursor().selectionStart(), 17);
  Key(Qt::Key_F3);  // wraps to the first again
  EXPECT_EQ(Pane()->textCursor().selectionStart(), 6);
  // Backward from the first match also wraps round, to the last one.
  Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Pane()->textCursor().selectionStart(), 17);
  // The typed letters went to the prompt and left no trace in the text.
  EXPECT_EQ(viewer_->text(), "alpha beta\ngamma beta\ndelta\n");

  // Escape in the prompt only cancels the prompt.
  Key(Qt::Key_F, Qt::ControlModifier);
  // Without a prompt Escape closes the whole window, so the window must still be there afterwards.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(viewer_->IsSearchPromptOpen());
  EXPECT_NE(changelog_.window(), nullptr);
}

TEST_F(WindowsChangelog, ViewSplitsSwitchesAndJoins) {
  OpenWith("one\ntwo\n");
  Key(Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(viewer_->IsSplit());
  // Remembered so that it can be told which pane is active after the switch and after joining.
  QPlainTextEdit* first = Pane();
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_NE(Pane(), first);
  EXPECT_EQ(Pane()->toPlainText(), "one\ntwo\n");
  // The split is ended while the second pane is active, yet the first is the one that stays.
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(viewer_->IsSplit());
  EXPECT_EQ(Pane(), first);
}

TEST_F(WindowsChangelog, EscapeAndCtrlWCloseAndEveryOpeningReadsTheFileAgain) {
  OpenWith("first\n");
  // Moved first, so that closing has a new position to store.
  changelog_.window()->move(40, 60);
  Key(Qt::Key_Escape);
  EXPECT_EQ(changelog_.window(), nullptr);
  EXPECT_EQ(Setting("changelog_wnd_x"), 40);
  EXPECT_EQ(Setting("changelog_wnd_y"), 60);

  // Writes the file again before opening; a text kept from the first opening would still say
  // "first".
  OpenWith("second\n");
  EXPECT_EQ(changelog_.window()->frameGeometry().topLeft(), QPoint(40, 60));
  EXPECT_EQ(viewer_->text(), "second\n");
  // The second way to close, tried on the window that was just reopened.
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(changelog_.window(), nullptr);
}

}  // namespace
