/*
 * Follows the preferences window from opening to closing and checks its dealings with the engine,
 * the page tree and the settings file. Opening with idle decks stops the audio system, and closing
 * starts it again. Selecting a tree item swaps the page and usually stores it as last_page at
 * once, whereas page edits wait in the queue for OK or Apply. Most tests compare the engine's call
 * log in exact order and clear it first when just the closing steps matter.
 */
#include "ui/preferences/preferences_window.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "preferences_fixture.h"
#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/general_page.h"
#include "ui/preferences/page_tree.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preferences_dialog.h"
#include "ui/preferences/ps_ts_page.h"
#include "ui/preferences/stop_playback_page.h"

namespace prefstest {
namespace {

using Calls = std::vector<std::string>;

TEST_F(PreferencesTest, WindowHasItsTitleControlsAndPagesInTheTree) {
  RegisterAudioSystem(0);
  Open();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->windowTitle(), "Bransomelle preferences");
  EXPECT_EQ(Window()->objectName(), "preferences_superhost");
  EXPECT_EQ(Window()->size(), QSize(520, 375));
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(prefs::kOkButtonId))->text(), "OK");
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(prefs::kCancelButtonId))->text(), "Cancel");
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(prefs::kApplyButtonId))->text(), "Apply");
  EXPECT_FALSE(Control(prefs::kApplyButtonId)->isEnabled());
  EXPECT_EQ(Control(prefs::kPageAreaId)->geometry(), QRect(126, 6, 388, 331));

  auto* tree = qobject_cast<QTreeWidget*>(Control(prefs::kPageTreeId));
  // The five are General, Audio system, Disk I/O, EBU R128 and PS/TS; the plug-in sits one level
  // below and is not counted.
  ASSERT_EQ(tree->topLevelItemCount(), 5);
  QTreeWidgetItem* audio = tree->topLevelItem(1);
  EXPECT_EQ(audio->text(0), "Audio system");
  EXPECT_TRUE(audio->isExpanded());
  ASSERT_EQ(audio->childCount(), 1);
  EXPECT_EQ(audio->child(0)->text(0), "WaveOut");
  EXPECT_EQ(audio->child(0)->data(0, Qt::UserRole).toInt(), 1200 + RowOf("audio_device:WaveOut"));
  EXPECT_EQ(tree->topLevelItem(4)->text(0), "PS/TS");

  // last_page missing: "General" shows, and it is the page written back.
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->pos(), QPoint(126, 6));
  EXPECT_EQ(ReadInt("last_page"), 0);

  // A second open only focuses the same window.
  QWidget* first = Window();
  Open();
  EXPECT_EQ(Window(), first);
}

TEST_F(PreferencesTest, OpeningWithIdleDecksStopsTheAudioSystemAndClosingStartsItAgain) {
  Open();
  // The order counts: the audio system stops before the decks are ejected.
  EXPECT_EQ(engine_.calls, (Calls{"stop", "eject"}));
  EXPECT_NE(prefs::ActivePendingSettings(), nullptr);
  EXPECT_TRUE(dynamic_cast<prefs::PreferencesDialog*>(Window())->applyStateTimer()->isActive());
  engine_.calls.clear();

  Click(Window(), prefs::kCancelButtonId);
  // Window() is null right after the click, although the widget itself may wait for its deferred
  // deletion.
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(prefs::ActivePendingSettings(), nullptr);
  EXPECT_EQ(engine_.calls, (Calls{"start"}));
}

TEST_F(PreferencesTest, BusyDeckKeepsAudioRunningAndOffersToStopPlayback) {
  RegisterAudioSystem(0);
  // Set before opening, because Open decides by it whether to stop the audio system.
  engine_.deckBusy = true;
  Open();
  EXPECT_TRUE(engine_.calls.empty()) << "nothing stopped while a deck plays";

  // The audio system page and the plug-in page below it both give way to the notice, and no
  // plug-in object is created.
  for (int pageId : {prefs::kAudioSystemPageId, 1200 + RowOf("audio_device:WaveOut")}) {
    SelectPage(pageId);
    ASSERT_NE(Page(), nullptr);
    EXPECT_NE(Page()->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(Page()->findChild<QLabel*>()->text(),
              "This page is unavailable because the playback is active.");
    EXPECT_EQ(FakeAudioProperties::live, 0);
  }
  // The audio system page was selected first and stored even while busy; the plug-in page after it
  // left that value alone.
  EXPECT_EQ(ReadInt("last_page"), prefs::kAudioSystemPageId) << "the busy plug-in page is not remembered";

  auto* stop = qobject_cast<QPushButton*>(PageControl(prefs::kStopPlaybackButtonId));
  EXPECT_EQ(stop->text(), "Stop playback");
  stop->click();
  EXPECT_FALSE(stop->isEnabled());
  // Opening stopped nothing, so both calls come from this button. The fake engine clears its busy
  // flag in the second, which lets the real page appear afterwards.
  EXPECT_EQ(engine_.calls, (Calls{"stop", "stop+eject"}));

  // Once idle, selecting the item again shows the real page.
  SelectPage(prefs::kGeneralPageId);
  SelectPage(prefs::kAudioSystemPageId);
  EXPECT_NE(PageControl(1077), nullptr);

  engine_.calls.clear();
  Click(Window(), prefs::kOkButtonId);
  // OK applies the colours first. The audio system was stopped by the button and not by opening
  // the window, yet closing starts it all the same.
  EXPECT_EQ(engine_.calls, (Calls{"colors", "start"}));
}

TEST_F(PreferencesTest, StopPlaybackDoesNothingMoreWhenTheAudioSystemIsNotRunning) {
  engine_.deckBusy = true;
  engine_.audioRunning = false;
  RegisterAudioSystem(0);
  Open();
  SelectPage(prefs::kAudioSystemPageId);
  Click(Page(), prefs::kStopPlaybackButtonId);
  // The button still turns itself off, but it neither stops nor ejects anything. As the log is
  // never cleared, this also shows that opening made no calls.
  EXPECT_FALSE(PageControl(prefs::kStopPlaybackButtonId)->isEnabled());
  EXPECT_TRUE(engine_.calls.empty());
}

TEST_F(PreferencesTest, ApplyFollowsTheQueueAndWritesIt) {
  Write("last_page", "5");
  Open();
  ASSERT_NE(PageControl(prefs::kPitchShiftStepFieldId), nullptr);
  // The PS/TS page queues what it shows as it opens; the real timer lights
  // "Apply" on its next run.
  QWidget* apply = Control(prefs::kApplyButtonId);
  // The wait is limited to five seconds, so a timer that never fires fails the test instead of
  // hanging it. qWait runs the event loop, which the timer needs.
  QElapsedTimer waited;
  waited.start();
  while (!apply->isEnabled() && waited.elapsed() < 5000) QTest::qWait(10);
  EXPECT_TRUE(apply->isEnabled());

  Click(Window(), prefs::kApplyButtonId);
  EXPECT_EQ(Read("pitch_shift_step"), "100");
  EXPECT_EQ(Read("time_stretch_altstep"), "10");
  // Apply adds "colors" but no "start": the audio system stays stopped for as long as the window
  // is open.
  EXPECT_EQ(engine_.calls, (Calls{"stop", "eject", "colors"}));
  // Apply empties the queue, but the button goes grey only when the timer handler next looks at
  // it.
  Tick();
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_NE(Window(), nullptr) << "Apply keeps the window open";
}

TEST_F(PreferencesTest, CancelWritesNothingButTheLastPage) {
  Open();
  Click(Page(), prefs::kSetDefaultColorsId);
  SelectPage(prefs::kEbur128PageId);
  Tick();
  // The two colours queued on the general page still count after the switch to another page.
  EXPECT_TRUE(Control(prefs::kApplyButtonId)->isEnabled());
  Click(Window(), prefs::kCancelButtonId);
  EXPECT_EQ(Read("pl_bg_color"), "<missing>");
  EXPECT_EQ(Read("pl_txt_color"), "<missing>");
  // The last page is stored on selection and does not pass through the queue, so Cancel cannot
  // take it back.
  EXPECT_EQ(ReadInt("last_page"), prefs::kEbur128PageId);
  // Closing saves the window position even on Cancel; with none stored, it is the default of 0 and
  // 50.
  EXPECT_EQ(Read("preferences_wnd_x"), "0");
  EXPECT_EQ(Read("preferences_wnd_y"), "50");
}

TEST_F(PreferencesTest, KeysAndTheCloseBoxActAsOkAndCancel) {
  struct Case {
    const char* how;
    bool writes;
  } cases[] = {{"enter", true}, {"escape", false}, {"close box", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each round has to open on the general page, which holds the default colours button.
    Write("last_page", "0");
    // Puts back a value that differs from the default, since the "enter" round overwrites it with
    // 0x333333.
    settings_->WriteString("preferences", "pl_bg_color", "1");
    Open();
    Click(Page(), prefs::kSetDefaultColorsId);
    QWidget* tree = Control(prefs::kPageTreeId);
    // The keys go to the tree, which holds the focus in normal use, so they must get past it to
    // the window.
    if (std::string(c.how) == "enter") QTest::keyClick(tree, Qt::Key_Return);
    if (std::string(c.how) == "escape") QTest::keyClick(tree, Qt::Key_Escape);
    if (std::string(c.how) == "close box") Window()->close();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(ReadInt("pl_bg_color"), c.writes ? 0x333333 : 1);
    DeleteClosedWidgets();
  }
}

TEST_F(PreferencesTest, MediaLibraryShowsNothingAndIsNotRemembered) {
  RegisterMediaLibrary();
  // Starting from Disk I/O instead of the default page makes it visible that selecting the library
  // left the stored 3 untouched.
  Write("last_page", "3");
  Open();
  ASSERT_NE(Page(), nullptr);
  SelectPage(prefs::kMediaLibraryPageId);
  EXPECT_EQ(Page(), nullptr);
  EXPECT_EQ(ReadInt("last_page"), prefs::kDiskIoPageId);
}

TEST_F(PreferencesTest, ALastPageThatMatchesNoItemSelectsNothing) {
  Write("last_page", "2");  // "Audio system" is missing without an output plug-in
  Open();
  // A missing last_page falls back to the general page, but a stored one without a match does not,
  // and the stored number is kept.
  EXPECT_EQ(Page(), nullptr);
  EXPECT_TRUE(qobject_cast<QTreeWidget*>(Control(prefs::kPageTreeId))->selectedItems().isEmpty());
  EXPECT_EQ(ReadInt("last_page"), 2);
}

TEST_F(PreferencesTest, TheOutputPluginPageIsShownInThePageAreaAndDestroyedWithIt) {
  RegisterAudioSystem(0);
  RegisterAudioSystem(1, /*withProperties=*/false);
  Open();
  const int waveOut = 1200 + RowOf("audio_device:WaveOut");
  SelectPage(waveOut);
  ASSERT_EQ(FakeAudioProperties::shown.size(), 1u);
  // The plug-in gets the window itself as parent, so it needs the page area's corner, (126, 6), to
  // land in the right place.
  EXPECT_EQ(FakeAudioProperties::shown[0].parent, static_cast<void*>(Window()));
  EXPECT_EQ(FakeAudioProperties::shown[0].x, 126);
  EXPECT_EQ(FakeAudioProperties::shown[0].y, 6);
  EXPECT_EQ(FakeAudioProperties::live, 1);
  EXPECT_NE(window_.audioProperties(), nullptr);
  // Page() covers the program's own pages; a plug-in's page is reached through audioProperties()
  // instead.
  EXPECT_EQ(Page(), nullptr);
  EXPECT_EQ(ReadInt("last_page"), waveOut);

  // A system without a settings page shows nothing, yet is remembered.
  const int jack = 1200 + RowOf("audio_device:Jack");
  SelectPage(jack);
  // Leaving the item destroys the plug-in's object together with its widget, so coming back below
  // creates a new one.
  EXPECT_EQ(FakeAudioProperties::live, 0);
  EXPECT_EQ(Window()->findChild<QWidget*>("plugin_page"), nullptr);
  EXPECT_EQ(ReadInt("last_page"), jack);

  SelectPage(waveOut);
  EXPECT_EQ(FakeAudioProperties::live, 1);
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(FakeAudioProperties::live, 0) << "closing destroys the plug-in's page";
}

TEST_F(PreferencesTest, PositionIsRestoredAndSaved) {
  Write("preferences_wnd_x", "200");
  Write("preferences_wnd_y", "120");
  Open();
  EXPECT_EQ(Window()->pos(), QPoint(200, 120));
  // A negative position is stored as it is, not moved back onto the screen.
  Window()->move(-30, 77);
  Click(Window(), prefs::kCancelButtonId);
  EXPECT_EQ(Read("preferences_wnd_x"), "-30");
  EXPECT_EQ(Read("preferences_wnd_y"), "77");
}

TEST_F(PreferencesTest, OkReappliesThePlaylistColoursAsWritten) {
  Open();
  chooser_.answers = {0x102030};
  Click(Page(), prefs::kChooseTextColorId);
  engine_.calls.clear();
  Click(Window(), prefs::kOkButtonId);
  // The colours must be written before they are applied: the engine gets the newly chosen text
  // colour, and the default for the background, which was never stored.
  EXPECT_EQ(engine_.calls, (Calls{"colors", "start"}));
  EXPECT_EQ(engine_.appliedBackground, 0x333333u);
  EXPECT_EQ(engine_.appliedText, 0x102030u);
}

TEST_F(PreferencesTest, AStartThatAsksForThePreferencesOnlyFocusesTheClosingWindow) {
  Open();
  QWidget* closing = Window();
  bool reopenedSame = false;
  // Runs in the middle of closing. The window must still count as open at this point, or the
  // nested Open would build a second one while the first is going away.
  engine_.onStart = [&] {
    window_.Open(nullptr);
    reopenedSame = Window() == closing;
  };
  Click(Window(), prefs::kCancelButtonId);
  EXPECT_TRUE(reopenedSame);
  // The nested Open must not keep the window alive: once the click returns, closing is complete.
  EXPECT_EQ(Window(), nullptr);
}

TEST_F(PreferencesTest, AWindowDestroyedWithItsOwnerStillCloses) {
  auto* owner = new QWidget;
  window_.Open(owner);
  engine_.calls.clear();
  // Qt deletes the window along with its parent, so neither OK nor Cancel is pressed. The queue
  // must still be unregistered and the audio system started exactly once.
  delete owner;
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(prefs::ActivePendingSettings(), nullptr);
  EXPECT_EQ(engine_.calls, (Calls{"start"}));
}

}  // namespace
}  // namespace prefstest
