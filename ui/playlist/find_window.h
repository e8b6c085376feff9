#pragma once
// The find window: one text box whose text is searched in the playlist's
// Title column while the user types (timer 350, every 50 ms, when the text's
// length changed). Enter and Shift+Enter step to the next or previous match,
// Ctrl+Enter keeps only the current match and closes, Escape (or the close
// box) brings back the selection that existed when the window opened. The
// window closes by itself once its text box, having had the keyboard focus,
// loses it; the matches then stay selected.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "playlist/playlist_find.h"

class QLineEdit;

namespace ui::playlist {

class PlaylistPanel;

inline constexpr int kFindEditControlId = 1093;
inline constexpr int kFindTimerId = 350;
inline constexpr int kFindTimerMs = 50;
inline constexpr int kFindCommandOk = 1;
inline constexpr int kFindCommandCancel = 2;

class FindWindow : public QWidget {
 public:
  // Opens at ("find_wnd_x", "find_wnd_y"), saves the playlist's selection and
  // clears it, and starts the timer. Deletes itself when closed.
  FindWindow(PlaylistPanel& panel, QWidget* owner);
  // Writes its position.
  ~FindWindow() override;

  QLineEdit* Edit() const { return edit_; }
  // One tick of timer 350.
  void OnTimer();
  // Command 1 (Enter) with the modifiers held, or 2 (Escape).
  void OnCommand(int commandId, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  PlaylistPanel* Panel() const;
  bool EditHasFocus() const;
  void ShowMatchTitle(size_t textLength);
  // Searches the text when its length differs from that of the last search,
  // as a tick does; true when it searched.
  bool SearchIfLengthChanged(PlaylistPanel& panel, const std::string& text);
  // Closes the window without touching the selection.
  void Destroy();

  PlaylistPanel* panel_;
  QLineEdit* edit_ = nullptr;
  QTimer timer_;
  ::playlist::SavedSelection saved_;
  bool editHadFocus_ = false;
  bool destroying_ = false;
};

// The find window for the main window's "Find" command.
QWidget* CreateFindWindow(PlaylistPanel* panel, QWidget* owner);

}  // namespace ui::playlist
