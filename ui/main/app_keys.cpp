// The keyboard dispatcher's Qt side: key events to key messages, the
// dispatch, and the actions of the bindings.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include "platform/key_repeat.h"
#include "ui/keys/qt_key_mapping.h"
#include "ui/keys/virtual_keys.h"
#include "ui/kit/capture_service.h"
#include "ui/main/app_record.h"
#include "ui/main/app_window.h"
#include "ui/main/command_ids.h"
#include "ui/main/engine_control.h"
#include "ui/main/main_window.h"

using namespace ui;

namespace {

// A release that the keyboard's auto-repeat inserts between two presses is
// no release of the key, whether Qt saw it as a repeat or the X server holds
// the key down still.
bool IsAutoRepeat(const QKeyEvent* event) {
  return event->isAutoRepeat() ||
         (event->type() == QEvent::KeyRelease && platform::IsRepeatRelease(event->nativeScanCode()));
}

// A key message as the dispatcher sees it; the repeats' releases are none.
KeyMessage MessageOf(QKeyEvent* event, uint32_t virtualKey, bool autoRepeat) {
  KeyMessage message;
  message.virtualKey = virtualKey;
  message.repeatCount = static_cast<uint32_t>(std::max(1, event->count()));
  const bool system = (event->modifiers() & Qt::AltModifier) || virtualKey == vk::kF10;
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    message.kind = system ? KeyMessageKind::SysKeyDown : KeyMessageKind::KeyDown;
  } else if (event->type() == QEvent::KeyRelease && !autoRepeat) {
    message.kind = system ? KeyMessageKind::SysKeyUp : KeyMessageKind::KeyUp;
  }
  return message;
}

bool IsWithin(const QWidget* outer, const QWidget* widget) {
  return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

}  // namespace

KeyTarget App::TargetOf(QObject* receiver) const {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) return KeyTarget::Elsewhere;
  // isAncestorOf stops at window boundaries: owned top-level windows (find,
  // preferences, ...) are not part of the main window.
  if (IsWithin(mainWindow, widget)) return KeyTarget::MainWindow;
  if (IsWithin(QApplication::activeModalWidget(), widget)) return KeyTarget::ModalWindow;
  return KeyTarget::Elsewhere;
}

// The exit key works in the file tasks' progress window too, as it would in
// the main window: a folder add of many thousand files must not keep the
// user from quitting (the shut-down cancels the task). Every other key
// stays with the modal window.
bool App::IsExitInFileTasksProgress(const KeyMap& map, QObject* receiver, QKeyEvent* event,
                                    uint32_t virtualKey) {
  if (event->type() != QEvent::KeyPress ||
      !IsWithin(fileTasksProgress.data(), qobject_cast<QWidget*>(receiver)))
    return false;
  DispatchedPresses untouched = dispatchedPresses;
  const KeyDispatch dispatch =
      DispatchKeyMessage(map, MessageOf(event, virtualKey, IsAutoRepeat(event)), modifiers.State(),
                         CaptureService::Instance().AnyHeld(), KeyTarget::MainWindow, untouched);
  return dispatch.consumed && dispatch.runAction && dispatch.phase == KeyPhase::Press &&
         ActionOfRow(dispatch.binding) == KeyAction::ExitBransomelle;
}

int App::HandleKeyAction(QObject* receiver, QKeyEvent* event) {
  const uint32_t virtualKey = VirtualKeyFromEvent(*event);
  const bool autoRepeat = IsAutoRepeat(event);
  if (!autoRepeat || event->type() == QEvent::KeyPress) {
    modifiers.OnKeyEvent(event->type() == QEvent::KeyPress, virtualKey, event->nativeScanCode(),
                         event->modifiers());
  }
  const KeyMap* map = TheKeyMap();
  if (!map || destroying) return 0;
  if (IsExitInFileTasksProgress(*map, receiver, event, virtualKey)) {
    OnCommand(cmd::kExit);
    return 1;
  }
  const KeyDispatch dispatch =
      DispatchKeyMessage(*map, MessageOf(event, virtualKey, autoRepeat), modifiers.State(),
                         CaptureService::Instance().AnyHeld(), TargetOf(receiver), dispatchedPresses);
  if (!dispatch.consumed) return 0;
  if (dispatch.runAction) RunKeyAction(ActionOfRow(dispatch.binding), dispatch.phase);
  return 1;
}

bool App::WouldConsumeKey(QObject* receiver, QKeyEvent* event) {
  const KeyMap* map = TheKeyMap();
  if (!map || destroying) return false;
  // The press itself has not been seen yet: take its modifiers as it carries them.
  ModifierState state;
  state.ctrl = event->modifiers() & Qt::ControlModifier;
  state.alt = event->modifiers() & Qt::AltModifier;
  state.shift = event->modifiers() & Qt::ShiftModifier;
  const uint32_t virtualKey = VirtualKeyFromEvent(*event);
  DispatchedPresses untouched = dispatchedPresses;
  return DispatchKeyMessage(*map, MessageOf(event, virtualKey, IsAutoRepeat(event)), state,
                            CaptureService::Instance().AnyHeld(), TargetOf(receiver), untouched)
      .consumed;
}

void App::OnApplicationActive(bool active) {
  if (active) {
    modifiers.Resync();
    return;
  }
  // Releases that happen while another application has the focus never
  // reach us; let go of every held deck key now, as its release would.
  dispatchedPresses.Clear();
  if (engine && !destroying) engine->ReleaseHeldDeckStates();
}

void App::RunKeyAction(KeyAction action, KeyPhase phase) {
  using A = KeyAction;
  PlaylistPanelInterface* playlist = playlistPanel.get();
  auto onPlaylist = [playlist](void (PlaylistPanelInterface::*operation)()) {
    if (playlist) (playlist->*operation)();
  };
  switch (action) {
    case A::EatEscape: {
      QWidget* holder = CaptureService::Instance().Holder();
      if (playlist && IsWithin(playlist->Window(), holder)) CaptureService::Instance().ReleaseAnyCapture();
      return;
    }
    case A::ShowPlayList:
    case A::PL_SelectCurrent:
      return;
    case A::ExitBransomelle:
      return OnCommand(cmd::kExit);
    case A::PL_SortMenu:
      return onPlaylist(&PlaylistPanelInterface::ShowSortMenu);
    case A::PL_Reverse:
      return onPlaylist(&PlaylistPanelInterface::Reverse);
    case A::PL_Randomize:
      return onPlaylist(&PlaylistPanelInterface::Randomize);
    case A::FindInPL:
      return OnCommand(cmd::kFind);
    case A::CutTracks:
      return OnCommand(cmd::kCut);
    case A::CopyTracks:
      return OnCommand(cmd::kCopy);
    case A::PasteTracks:
      return OnCommand(cmd::kPaste);
    case A::PL_SelectAll:
      return onPlaylist(&PlaylistPanelInterface::SelectAll);
    case A::PL_SelectNone:
      return onPlaylist(&PlaylistPanelInterface::SelectNone);
    case A::PL_InvertSelection:
      return onPlaylist(&PlaylistPanelInterface::InvertSelection);
    case A::PL_Delete:
      return onPlaylist(&PlaylistPanelInterface::RemoveSelected);
    case A::PL_Crop:
      return onPlaylist(&PlaylistPanelInterface::CropSelected);
    case A::PL_Clear:
      return onPlaylist(&PlaylistPanelInterface::Clear);
    case A::PL_RemoveMissingFiles:
      return onPlaylist(&PlaylistPanelInterface::RemoveMissingFiles);
    case A::PL_RemoveDuplicateEntries:
      return onPlaylist(&PlaylistPanelInterface::RemoveDuplicateEntries);
    case A::OpenFolder:
      return OnCommand(cmd::kOpenFolder);
    case A::OpenFiles:
      return OnCommand(cmd::kOpenFiles);
    case A::AddFolder:
      return OnCommand(cmd::kAddFolder);
    case A::AddFiles:
      return OnCommand(cmd::kAddFiles);
    case A::LoadPlayList:
      return OnCommand(cmd::kLoadPlaylist);
    case A::SavePlayList:
      return OnCommand(cmd::kSavePlaylist);
    case A::PreviewArtwork:
      if (playlist) playlist->OnCommand(cmd::kPlaylistPreviewArtwork);
      return;
    case A::Preferences:
      return OnCommand(cmd::kPreferences);
    case A::Properties:
      if (playlist) playlist->OnCommand(cmd::kPlaylistProperties);
      return;
    case A::MoveUp:
      return onPlaylist(&PlaylistPanelInterface::MoveSelectedUp);
    case A::MoveDown:
      return onPlaylist(&PlaylistPanelInterface::MoveSelectedDown);
    case A::AboutBransomelle:
      return OnCommand(cmd::kAbout);
    case A::Changelog:
      return OnCommand(cmd::kChangelog);
    case A::Version:
      return OnCommand(cmd::kVersion);
    // The playlist takes the GlobalStateLock itself where it needs it.
    case A::LoadDeckA:
      return onPlaylist(&PlaylistPanelInterface::LoadToDeckA);
    case A::LoadDeckB:
      return onPlaylist(&PlaylistPanelInterface::LoadToDeckB);
    default:
      // Every other binding is a deck operation, run under the GlobalStateLock.
      if (engine) engine->RunDeckAction(action, phase);
      return;
  }
}
