/*
 * Turns the calls into lines of text in a log that the fakes can share, so that a test can check
 * the order across the engine, playlist, deck view and file tasks. Constructors and destructors
 * write to it too, which makes the order of creation and shut-down visible. The scripted choosers
 * keep a list of their own and answer from preset fields.
 */
#include "fakes.h"

#include <QKeyEvent>

#include "ui/keys/key_bindings.h"

namespace testui {

void KeyRecorder::keyPressEvent(QKeyEvent* event) {
  // Accepting the event keeps Qt from passing it on to the parent widget, where it could be
  // handled a second time.
  ++keysSeen;
  event->accept();
}

void KeyRecorder::keyReleaseEvent(QKeyEvent* event) {
  ++keysSeen;
  event->accept();
}

void FakeEngine::RunDeckAction(ui::KeyAction action, ui::KeyPhase phase) {
  // The action's value is the index of its row, so the binding table must stay in the order of the
  // enum. Any phase other than Press is logged as a release.
  log_.push_back(std::string("RunDeckAction ") + ui::KeyBindingTable()[static_cast<size_t>(action)].action +
                 (phase == ui::KeyPhase::Press ? " press" : " release"));
}

FakePlaylist::FakePlaylist(CallLog& log, QWidget* parent) : log_(log) {
  log_.push_back("playlist created");
  window_ = new QWidget(parent);
  window_->setObjectName("playlist_panel");
  list_ = new KeyRecorder(window_);
  list_->setObjectName("playlist_list");
  // A plain QWidget takes no focus by default; this lets the list receive it by click or Tab, as
  // key routing tests need.
  list_->setFocusPolicy(Qt::StrongFocus);
}

FakePlaylist::~FakePlaylist() {
  log_.push_back("playlist destroyed");
  // This deletes the list too, as its child. The fake must go before the parent widget, which
  // would otherwise delete the window first.
  delete window_;
}

FakeDecksView::FakeDecksView(CallLog& log, QWidget* parent) : log_(log) {
  log_.push_back("decks view created");
  window_ = new QWidget(parent);
  window_->setObjectName("decks_view");
}

FakeDecksView::~FakeDecksView() {
  log_.push_back("decks view destroyed");
  delete window_;
}

void FakeFileTasks::RequestFileTask(ui::FileTaskKind kind, std::vector<std::string> paths) {
  // Indexed by the value of the kind, so the names must follow the order of FileTaskKind.
  static const char* const kNames[] = {"OpenFolder", "OpenFiles", "AddFolder", "AddFiles", "LoadPlaylists"};
  std::string call = std::string("RequestFileTask ") + kNames[static_cast<int>(kind)];
  for (const std::string& path : paths) call += " " + path;
  log_.push_back(call);
}

std::optional<std::string> ScriptedDialogs::ChooseFolder(QWidget*, const std::string& title) {
  asked.push_back("folder " + title);
  return folder;
}

std::vector<std::string> ScriptedDialogs::ChooseOpenFiles(QWidget*, const ui::OpenFilesRequest& request) {
  asked.push_back("open " + request.title + " " + request.defaultExtension + " " +
                  std::to_string(request.filters.size()) + (request.allowMultiple ? " multiple" : " single"));
  // The text holds only the number of filters; the filters themselves are kept here until the next
  // open or save request replaces them.
  lastFilters = request.filters;
  return files;
}

std::optional<std::string> ScriptedDialogs::ChooseSaveFile(QWidget*, const ui::SaveFileRequest& request) {
  asked.push_back("save " + request.title + " " + request.defaultExtension + " " +
                  std::to_string(request.filters.size()));
  lastFilters = request.filters;
  return saveFile;
}

}  // namespace testui
