#include "ui/playlist/find_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>

#include "ui/kit/control_id.h"
#include "ui/kit/dialog_units.h"
#include "ui/kit/focus_loss.h"
#include "ui/kit/popup_frame.h"
#include "ui/kit/window_settings.h"
#include "ui/playlist/playlist_panel.h"

namespace ui::playlist {
namespace {

std::string TextOf(const QLineEdit* edit) {
  const QByteArray bytes = edit->text().toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

FindWindow::FindWindow(PlaylistPanel& panel, QWidget* owner) : QWidget(owner), panel_(&panel) {
  ui::UsePopupFrame(this);
  setObjectName(QStringLiteral("find_superhost"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Find"));
  setFont(DialogFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  edit_ = new QLineEdit(this);
  ui::SetControlId(edit_, kFindEditControlId);
  edit_->installEventFilter(this);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  setFixedSize(DialogUnitsToPixels(QSize(139, 14)));

  move(ui::ReadSetting(ui::kWindowSection, "find_wnd_x", 0),
       ui::ReadSetting(ui::kWindowSection, "find_wnd_y", 50));
  // No row is selected or focused while the window is open, until a search
  // selects its matches.
  saved_ = panel.GetSelection();
  panel.SelectNone();
  timer_.setInterval(kFindTimerMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start();
}

FindWindow::~FindWindow() {
  timer_.stop();
  ui::WriteWindowPosition(ui::kWindowSection, "find_wnd_x", "find_wnd_y", pos());
}

PlaylistPanel* FindWindow::Panel() const { return ThePlaylistPanel() == panel_ ? panel_ : nullptr; }

bool FindWindow::EditHasFocus() const { return QApplication::focusWidget() == edit_; }

void FindWindow::ShowMatchTitle(size_t textLength) {
  PlaylistPanel* panel = Panel();
  if (!panel) return;
  setWindowTitle(QString::fromStdString(::playlist::FindWindowTitle(panel->Matches(), textLength)));
}

void FindWindow::OnTimer() {
  PlaylistPanel* panel = Panel();
  if (!panel || destroying_) return;
  const bool focused = EditHasFocus();
  // On some window systems the focus arrives well after the window is shown:
  // until the text box has had it once, a missing focus is no reason to close.
  if (focused) editHadFocus_ = true;
  if (focused) SearchIfLengthChanged(*panel, TextOf(edit_));
  // While the window manager moves or resizes the window, Qt reports no
  // focus; the focus has not gone to another window.
  if (editHadFocus_ && !focused && !ui::WindowManagerHoldsFocusOf(this)) Destroy();
}

bool FindWindow::SearchIfLengthChanged(PlaylistPanel& panel, const std::string& text) {
  int& lastLength = panel.FindLastLength();
  if (static_cast<int>(text.size()) == lastLength) return false;
  lastLength = static_cast<int>(text.size());
  panel.FindFirst(text);
  ShowMatchTitle(text.size());
  return true;
}

void FindWindow::OnCommand(int commandId, Qt::KeyboardModifiers modifiers) {
  PlaylistPanel* panel = Panel();
  if (!panel || destroying_) return;
  if (commandId == kFindCommandCancel) {
    panel->RestoreSelection(saved_);
    Destroy();
    return;
  }
  if (commandId != kFindCommandOk) return;
  const std::string text = TextOf(edit_);
  const size_t length = text.size();
  // A key that arrives before the tick that would have searched the text in
  // the box (the UI was busy, the user quick) acts on that text's matches,
  // never on those of an earlier text.
  SearchIfLengthChanged(*panel, text);
  if (modifiers & Qt::ControlModifier) {
    const int matches = panel->KeepCurrentMatch();
    if (length == 0 || matches == 0) panel->RestoreSelection(saved_);
    Destroy();
    return;
  }
  if (length == 0) {
    setWindowTitle(QStringLiteral("Find"));
    return;
  }
  if (modifiers & Qt::ShiftModifier)
    panel->FindPrevious();
  else
    panel->FindNext();
  ShowMatchTitle(length);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn) editHadFocus_ = true;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        OnCommand(kFindCommandOk, key->modifiers());
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        OnCommand(kFindCommandCancel, key->modifiers());
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FindWindow::closeEvent(QCloseEvent* event) {
  // The close box is the Cancel command.
  if (!destroying_) {
    if (PlaylistPanel* panel = Panel()) panel->RestoreSelection(saved_);
    destroying_ = true;
    timer_.stop();
  }
  QWidget::closeEvent(event);
}

void FindWindow::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  timer_.stop();
  close();
}

QWidget* CreateFindWindow(PlaylistPanel* panel, QWidget* owner) {
  if (!panel) return nullptr;
  return new FindWindow(*panel, owner);
}

}  // namespace ui::playlist
