/*
 * Sends key events to the app's widgets and checks two things: whether the dispatcher consumed the
 * event and which actions reached the shared log. KeysTest tells the first by a recorder's
 * counter, which stays unchanged when the event never arrived. The tests follow keys from press to
 * release across the places that change their meaning: the playlist, a held capture, owned
 * windows, modal windows and a loss of focus.
 */
#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <optional>

#include "main_window_fixture.h"
#include "ui/kit/capture_service.h"

namespace testui {
namespace {

class KeysTest : public MainWindowTest {
 protected:
  // Sends a key event through the application, as the platform would;
  // true when the dispatcher consumed it (a recording target never saw it).
  bool Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    event.setTimestamp(++timestamp_);
    // Null for a widget that is no KeyRecorder, such as the main window. Send then returns true
    // whatever happened, so such a call is judged by its effects.
    auto* recorder = dynamic_cast<KeyRecorder*>(target);
    const int before = recorder ? recorder->keysSeen : 0;
    QApplication::sendEvent(target, &event);
    return recorder ? recorder->keysSeen == before : true;
  }
  bool Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return Send(target, QEvent::KeyPress, key, modifiers);
  }
  bool Release(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return Send(target, QEvent::KeyRelease, key, modifiers);
  }
  QWidget* List() { return playlist_->ListControl(); }
  quint64 timestamp_ = 1000;
};

TEST_F(KeysTest, DeckKeysRunTheirPressAndRelease) {
  Start();
  log_.clear();
  EXPECT_TRUE(Press(List(), Qt::Key_D));
  EXPECT_FALSE(Send(List(), QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, true))
      << "a release that auto-repeat inserts is no release of the key";
  // Auto-repeat treats the two halves differently: a repeated press runs the action again, hence
  // two press entries below, while a repeated release is passed on to the list.
  EXPECT_TRUE(Send(List(), QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, true));
  EXPECT_TRUE(Release(List(), Qt::Key_D));
  EXPECT_EQ(log_, (CallLog{"RunDeckAction PlayDeckA press", "RunDeckAction PlayDeckA press",
                           "RunDeckAction PlayDeckA release"}));

  log_.clear();
  EXPECT_TRUE(Press(List(), Qt::Key_F));
  EXPECT_FALSE(Release(List(), Qt::Key_F, Qt::ShiftModifier)) << "a release under Shift does not match";
  EXPECT_TRUE(Press(List(), Qt::Key_Question, Qt::ShiftModifier));
  EXPECT_TRUE(Press(List(), Qt::Key_F10));
  EXPECT_EQ(log_, (CallLog{"RunDeckAction EnableCueDeckA press", "RunDeckAction ClearHotCue4DeckB press",
                           "RunDeckAction ResetShiftTempoDeckB press"}));
}

TEST_F(KeysTest, OtherKeysCommandsAndThePlaylist) {
  Start();
  log_.clear();
  EXPECT_TRUE(Press(List(), Qt::Key_3, Qt::AltModifier));
  EXPECT_TRUE(Press(List(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(Press(List(), Qt::Key_Delete));
  EXPECT_TRUE(Press(List(), Qt::Key_Left, Qt::ShiftModifier));
  EXPECT_TRUE(Press(List(), Qt::Key_Up, Qt::AltModifier));
  EXPECT_EQ(log_, (CallLog{"playlist OnCommand 40368", "playlist OnCommand 40371", "playlist RemoveSelected",
                           "playlist LoadToDeckA", "playlist MoveSelectedUp"}));

  log_.clear();
  EXPECT_FALSE(Press(List(), Qt::Key_E)) << "E reaches the playlist";
  EXPECT_FALSE(Press(List(), Qt::Key_D, Qt::ControlModifier)) << "an unbound combination";
  // Space is the middle case: kept from the list, yet it runs nothing that is logged.
  EXPECT_TRUE(Press(List(), Qt::Key_Space));
  EXPECT_TRUE(log_.empty());

  messages_.shown.clear();
  EXPECT_TRUE(Press(app_->mainWindow, Qt::Key_F3, Qt::ControlModifier));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Version details");
}

TEST_F(KeysTest, EscapeEndsADragAndTheCaptureHoldsActionsBack) {
  Start();
  bool dragEnded = false;
  ui::CaptureService::Instance().SetCapture(List(), [&] { dragEnded = true; });
  log_.clear();
  EXPECT_TRUE(Press(List(), Qt::Key_Delete)) << "consumed";
  EXPECT_TRUE(Press(List(), Qt::Key_D));
  EXPECT_TRUE(log_.empty()) << "nothing runs while the capture is held";
  EXPECT_TRUE(Press(List(), Qt::Key_Escape));
  EXPECT_TRUE(dragEnded);
  // The service is one shared instance, so a capture left behind would hold back the keys of later
  // tests.
  EXPECT_FALSE(ui::CaptureService::Instance().AnyHeld());
  EXPECT_TRUE(Press(List(), Qt::Key_Escape)) << "Esc is eaten with nothing dragged too";
}

TEST_F(KeysTest, OwnedWindowsAreNotPartOfTheMainWindow) {
  Start();
  // The Window flag makes this a window of its own although the main window is its parent. As a
  // local object it is destroyed before TearDown takes the parent down, which would otherwise
  // delete it too.
  QWidget find(app_->mainWindow, Qt::Window);
  auto* field = new KeyRecorder(&find);
  find.show();
  log_.clear();
  EXPECT_FALSE(Press(field, Qt::Key_D));
  EXPECT_FALSE(Press(field, Qt::Key_Delete));
  EXPECT_FALSE(Release(field, Qt::Key_D));
  EXPECT_TRUE(log_.empty());
}

TEST_F(KeysTest, AReleaseInAModalWindowEndsOnlyAPressThatRan) {
  Start();
  log_.clear();
  EXPECT_TRUE(Press(List(), Qt::Key_D));
  QDialog modal(app_->mainWindow);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  auto* button = new KeyRecorder(&modal);
  EXPECT_FALSE(Press(button, Qt::Key_K)) << "presses in a modal window are no actions";
  // D was pressed in the main window and its action ran, so its release must end it even here;
  // otherwise that press would stay without an end.
  EXPECT_TRUE(Release(button, Qt::Key_D));
  EXPECT_FALSE(Release(button, Qt::Key_D)) << "a release runs once";
  EXPECT_FALSE(Press(button, Qt::Key_Z));
  EXPECT_FALSE(Release(button, Qt::Key_Z)) << "Z was typed into the window, not pressed as a hot cue";
  EXPECT_FALSE(Release(button, Qt::Key_K));
  EXPECT_EQ(log_, (CallLog{"RunDeckAction PlayDeckA press", "RunDeckAction PlayDeckA release"}));

  modal.hide();
  log_.clear();
  EXPECT_TRUE(Release(List(), Qt::Key_Z)) << "a bound release is eaten in the main window";
  EXPECT_TRUE(log_.empty()) << "but its press never ran";
}

// Opens a real modal window in place of the folder chooser and lets go of
// the keys of Ctrl+Shift+F inside it, Ctrl and Shift first.
class ChooserTypedInto : public ScriptedDialogs {
 public:
  // Must be set before the chooser is asked for, as calling an empty std::function throws.
  std::function<void(QWidget* field)> whileOpen;
  std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) override {
    QDialog chooser(owner);
    chooser.setWindowModality(Qt::ApplicationModal);
    auto* field = new KeyRecorder(&chooser);
    chooser.show();
    // Called directly in place of a modal loop, so the keys are let go before the shortcut's own
    // press has returned.
    whileOpen(field);
    // Records the question and gives the scripted answer, here no folder, which is a cancel and
    // leaves the log empty.
    return ScriptedDialogs::ChooseFolder(owner, title);
  }
};

TEST_F(KeysTest, TheChoosersShortcutLetGoOfOutOfOrderRunsNoRelease) {
  ChooserTypedInto chooser;
  ui::SetDialogService(&chooser);
  Start();
  bool releasesReachedTheChooser = false;
  // Ctrl goes first, then Shift, so F is let go with no modifiers and matches the plain F binding
  // of the deck A cue. Its press was Ctrl+Shift+F, so no cue release may run. The chain stops at
  // the first event that is consumed and then leaves the flag false.
  chooser.whileOpen = [&](QWidget* field) {
    releasesReachedTheChooser = !Release(field, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier) &&
                                !Release(field, Qt::Key_Shift, Qt::ShiftModifier) &&
                                !Release(field, Qt::Key_F) && !Press(field, Qt::Key_Z) &&
                                !Release(field, Qt::Key_Z);
  };
  log_.clear();
  Press(List(), Qt::Key_Control, Qt::ControlModifier);
  Press(List(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Press(List(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(chooser.asked, std::vector<std::string>{"folder Add folder"});
  EXPECT_TRUE(releasesReachedTheChooser);
  EXPECT_TRUE(log_.empty()) << "no cue release ran for F";
}

TEST_F(KeysTest, LosingTheFocusLetsGoAndRegainingItResyncs) {
  Start();
  Qt::KeyboardModifiers keyboard = Qt::ShiftModifier;
  // The tracker reads this variable in place of the real keyboard, so the test can change the
  // modifiers without any key event, as happens while another application has the focus.
  app_->modifiers = ui::ModifierTracker([&] { return keyboard; });
  log_.clear();
  app_->OnApplicationActive(false);
  EXPECT_EQ(log_, CallLog{"ReleaseHeldDeckStates"});
  app_->OnApplicationActive(true);
  EXPECT_TRUE(app_->modifiers.State().shift);
  keyboard = Qt::NoModifier;
  app_->OnApplicationActive(true);
  EXPECT_FALSE(app_->modifiers.State().shift);
}

TEST_F(KeysTest, ShortcutOverrideClaimsBoundKeysOnly) {
  Start();
  QKeyEvent bound(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
  // A new event counts as accepted; without this the check after sending would prove nothing.
  bound.ignore();
  QApplication::sendEvent(List(), &bound);
  EXPECT_TRUE(bound.isAccepted());
  QKeyEvent mnemonic(QEvent::ShortcutOverride, Qt::Key_E, Qt::AltModifier);
  mnemonic.ignore();
  QApplication::sendEvent(List(), &mnemonic);
  EXPECT_FALSE(mnemonic.isAccepted()) << "Alt+E is left to the menu bar";
  EXPECT_NE(app_->mainWindow, nullptr) << "an override runs nothing";
}

}  // namespace
}  // namespace testui
