/*
 * The fakes answer questions from public fields that a test sets, and log the commands they are
 * given as text. Questions such as IsAnyDeckBusy leave no entry, so a test can compare the log
 * without counting how often they were asked. A few commands also change the fields, so that the
 * caller's next question gets a fitting answer. The log is held by reference and written to by
 * destructors, so it must be declared before the fakes and the windows that use it.
 */
#pragma once
// Recording stand-ins for what the main window talks to: the engine, the
// playlist panel, the deck view, the file tasks, the choosers, message boxes
// and the desktop opener.
#include <QDialog>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_service.h"
#include "ui/kit/dialog_service.h"
#include "ui/main/app_components.h"
#include "ui/main/engine_control.h"

namespace testui {

// Every call in order, as text ("RunDeckAction PlayDeckA press").
using CallLog = std::vector<std::string>;

// A load job without a thread: it stays pending, at the percentage given, until a test changes the
// fields or the caller cancels.
class FakeLoadJob : public ui::LoadJobStatus {
 public:
  bool pending = false;
  // Set by Cancel alone, so it tells a cancelled job from one the test ended by clearing pending.
  bool aborted = false;
  int percent = 0;
  // Counts every call, even when nothing is pending, so a repeated cancel shows.
  int cancels = 0;
  bool IsPending() override { return pending; }
  int Percent() override { return percent; }
  // Takes effect at once: IsPending is false as soon as this returns, and a caller that waits for
  // the end does not hang.
  void Cancel() override {
    ++cancels;
    aborted = true;
    pending = false;
  }
};

// Stands in for the engine with no audio and no decks behind it. Most commands only leave a log
// entry; starting or stopping the audio and stopping the decks change the answers as well.
class FakeEngine : public ui::EngineControl {
 public:
  explicit FakeEngine(CallLog& log) : log_(log) {}
  bool audioRunning = false;
  bool clipboard = false;
  bool busy = false;
  FakeLoadJob job;

  void CreatePlayer() override { log_.push_back("CreatePlayer"); }
  // Starting succeeds at once, so IsAudioSystemRunning is true right after it. To act out a system
  // that found no output, a test has to clear audioRunning afterwards.
  void StartAudioSystem() override {
    log_.push_back("StartAudioSystem");
    audioRunning = true;
  }
  bool IsAudioSystemRunning() override { return audioRunning; }
  void StopAudioSystem() override {
    log_.push_back("StopAudioSystem");
    audioRunning = false;
  }
  void StopAndEjectPlayingDecks() override { log_.push_back("StopAndEjectPlayingDecks"); }
  void AbortLoadJobForExit() override { log_.push_back("AbortLoadJobForExit"); }
  void DestroyPlayer() override { log_.push_back("DestroyPlayer"); }
  bool HasTrackClipboard() override { return clipboard; }
  bool IsAnyDeckBusy() override { return busy; }
  void EjectBothDecks() override { log_.push_back("EjectBothDecks"); }
  void StopAndEjectBothDecks() override { log_.push_back("StopAndEjectBothDecks"); }
  // Clears busy, so a caller that stops the decks and asks again finds them idle. The eject
  // commands above leave busy as the test set it.
  void StopBothDecks() override {
    log_.push_back("StopBothDecks");
    busy = false;
  }
  void RunDeckAction(ui::KeyAction action, ui::KeyPhase phase) override;
  void ReleaseHeldDeckStates() override { log_.push_back("ReleaseHeldDeckStates"); }
  // Hands out the member itself, so a change to job in a test is seen through a reference taken
  // earlier. The reference is good only as long as this fake lives.
  ui::LoadJobStatus& LoadJob() override { return job; }

 private:
  CallLog& log_;
};

// A widget that counts the key events that reach it.
class KeyRecorder : public QWidget {
 public:
  using QWidget::QWidget;
  // Presses and releases both count, so one tap adds 2.
  int keysSeen = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// Owns a real window with a focusable list in it, so that focus and key events take their normal
// way through Qt, while the playlist commands are only logged.
class FakePlaylist : public ui::PlaylistPanelInterface {
 public:
  FakePlaylist(CallLog& log, QWidget* parent);
  ~FakePlaylist() override;
  QWidget* Window() override { return window_; }
  QWidget* ListControl() override { return list_; }
  // The same widget as ListControl, with its own type so that tests can read keysSeen.
  KeyRecorder* list() { return list_; }
  void OnCommand(int commandId) override { Log("OnCommand " + std::to_string(commandId)); }
  // Logged before the outcome is known, so failed saves appear too. No file is written. The reason
  // is filled in only on failure, and the pointer must then not be null.
  bool SavePlaylist(const std::string& path, std::string* failureReason) override {
    Log("SavePlaylist " + path);
    if (saveFailure.empty()) return true;
    *failureReason = saveFailure;
    return false;
  }
  std::string saveFailure;  // when set, saves fail for this reason
  void CutSelected() override { Log("CutSelected"); }
  void CopySelected() override { Log("CopySelected"); }
  void PasteClipboard() override { Log("PasteClipboard"); }
  void ShowSortMenu() override { Log("ShowSortMenu"); }
  void Reverse() override { Log("Reverse"); }
  void Randomize() override { Log("Randomize"); }
  void SelectAll() override { Log("SelectAll"); }
  void SelectNone() override { Log("SelectNone"); }
  void InvertSelection() override { Log("InvertSelection"); }
  void RemoveSelected() override { Log("RemoveSelected"); }
  void CropSelected() override { Log("CropSelected"); }
  void Clear() override { Log("Clear"); }
  void RemoveMissingFiles() override { Log("RemoveMissingFiles"); }
  void RemoveDuplicateEntries() override { Log("RemoveDuplicateEntries"); }
  void MoveSelectedUp() override { Log("MoveSelectedUp"); }
  void MoveSelectedDown() override { Log("MoveSelectedDown"); }
  void LoadToDeckA() override { Log("LoadToDeckA"); }
  void LoadToDeckB() override { Log("LoadToDeckB"); }

 private:
  // The prefix keeps panel calls apart from others in a shared log, as in "playlist Clear".
  void Log(const std::string& call) { log_.push_back("playlist " + call); }
  CallLog& log_;
  // Deleted by the destructor. The list below is its child and must not be deleted separately.
  QWidget* window_;
  KeyRecorder* list_;
};

class FakeDecksView : public ui::DecksViewInterface {
 public:
  FakeDecksView(CallLog& log, QWidget* parent);
  ~FakeDecksView() override;
  QWidget* Window() override { return window_; }
  void RefreshDeckA() override { ++refreshesA; }
  void RefreshDeckB() override { ++refreshesB; }
  // Refreshes are counted and not logged, so they do not turn up between the entries whose order a
  // test compares.
  int refreshesA = 0, refreshesB = 0;

 private:
  CallLog& log_;
  QWidget* window_;
};

// Records requests without carrying them out. A request does not set busy; a test does that itself
// to act out a running task.
class FakeFileTasks : public ui::FileTasksInterface {
 public:
  explicit FakeFileTasks(CallLog& log) : log_(log) {}
  ~FakeFileTasks() override { log_.push_back("FileTasks destroyed"); }
  // A null owner gets an entry of its own, so a start made without a window fails a comparison of
  // the log.
  void Start(QWidget* owner) override { log_.push_back(owner ? "FileTasks Start" : "FileTasks Start null"); }
  bool IsBusy() override { return busy; }
  void RequestFileTask(ui::FileTaskKind kind, std::vector<std::string> paths) override;
  void FinishForExit() override { log_.push_back("FileTasks FinishForExit"); }
  void AbandonForAnEndThatNeverReturns() override { log_.push_back("FileTasks Abandon"); }
  bool busy = false;

 private:
  CallLog& log_;
};

// Answers the choosers from scripted values and records what was asked.
class ScriptedDialogs : public ui::DialogService {
 public:
  // Empty means that the user cancelled, which is the answer until a test sets a folder. Answers
  // are not used up: the same one is given each time.
  std::optional<std::string> folder;
  std::vector<std::string> files;
  std::optional<std::string> saveFile;
  std::vector<std::string> asked;  // "folder Open folder", "open Open files mp3 4 multiple", ...
  std::vector<ui::FileFilter> lastFilters;

  std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) override;
  std::vector<std::string> ChooseOpenFiles(QWidget* owner, const ui::OpenFilesRequest& request) override;
  std::optional<std::string> ChooseSaveFile(QWidget* owner, const ui::SaveFileRequest& request) override;
  // Always cancelled, and not added to the asked list.
  std::optional<uint32_t> ChooseColor(QWidget*, uint32_t) override { return std::nullopt; }
};

// Answers each message at once instead of opening a box, which would wait for a user, and keeps
// the requests in order.
class RecordingMessages : public platform::MessageSink {
 public:
  // No unless a test sets another answer, and the same for each message shown.
  platform::MessageAnswer answer = platform::MessageAnswer::No;
  std::vector<platform::MessageRequest> shown;
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    shown.push_back(request);
    return answer;
  }
};

// A window the main window opens; records its destruction.
class RecordedWindow : public QWidget {
 public:
  // Qt::Window makes it a window of its own although it has an owner. The owner still deletes it
  // as a child, and the entry, such as "options destroyed", then shows when.
  RecordedWindow(CallLog& log, const std::string& name, QWidget* owner)
      : QWidget(owner, Qt::Window), log_(log), name_(name) {}
  ~RecordedWindow() override { log_.push_back(name_ + " destroyed"); }

 private:
  CallLog& log_;
  std::string name_;
};

}  // namespace testui
