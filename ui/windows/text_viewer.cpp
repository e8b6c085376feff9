/*
 * Shows text in one or two read-only panes with a search prompt below them, and routes their keys
 * through one event filter. A key pressed in a pane is turned into a viewer code, judged by
 * FilterViewerKey and then run as a command, dropped, or left to the pane for movement. The prompt
 * handles only Return, Enter and Escape specially and edits normally otherwise. Searching and
 * copying act on the pane that last had the focus, which activePane_ records, and the last search
 * text outlives both the prompt and a newly loaded file.
 */
#include "ui/windows/text_viewer.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/windows/text_file.h"
#include "ui/windows/viewer_keys.h"

namespace ui::windows {

namespace {
constexpr int kTabStopCharacters = 8;
}

TextViewer::TextViewer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setChildrenCollapsible(false);
  panes_[0] = MakePane();
  splitter_->addWidget(panes_[0]);
  // Giving the viewer the focus thus gives it to the first pane, whose key presses the filter
  // sees.
  setFocusProxy(panes_[0]);

  promptBar_ = new QWidget(this);
  auto* promptLayout = new QHBoxLayout(promptBar_);
  promptLayout->setContentsMargins(2, 2, 2, 2);
  promptLayout->addWidget(new QLabel(QStringLiteral("Find:"), promptBar_));
  prompt_ = new QLineEdit(promptBar_);
  prompt_->installEventFilter(this);
  promptLayout->addWidget(prompt_, 1);
  promptBar_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter_, 1);
  layout->addWidget(promptBar_);
}

QPlainTextEdit* TextViewer::MakePane() {
  auto* pane = new QPlainTextEdit(splitter_);
  pane->setReadOnly(true);
  pane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The tab width is measured from the pane's font, so this has to follow setFont.
  pane->setTabStopDistance(kTabStopCharacters * pane->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  pane->setContextMenuPolicy(Qt::NoContextMenu);
  pane->installEventFilter(this);
  return pane;
}

void TextViewer::Load(const std::string& path) {
  // Joins a split first, so only the first pane needs the new text.
  Clear();
  panes_[0]->setPlainText(ReadShippedTextFile(path));
  panes_[0]->moveCursor(QTextCursor::Start);
}

void TextViewer::Clear() {
  if (IsSplit()) SplitOrJoin();
  CloseSearchPrompt();
  panes_[0]->clear();
}

QString TextViewer::text() const { return panes_[0]->toPlainText(); }

QPlainTextEdit* TextViewer::ActivePane() const {
  return panes_[activePane_] ? panes_[activePane_] : panes_[0];
}

// isHidden() reflects the bar's own hide and show calls, so the answer does not depend on whether
// the surrounding window is on screen.
bool TextViewer::IsSearchPromptOpen() const { return !promptBar_->isHidden(); }

bool TextViewer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == prompt_) return OnPromptKey(key);
    if (watched == panes_[0] || watched == panes_[1]) return OnPaneKey(key);
  } else if (event->type() == QEvent::FocusIn) {
    // Follows the focus however it moves, by mouse as well as by Ctrl+O. The prompt gaining focus
    // changes nothing here, so a search still applies to the pane used before.
    if (watched == panes_[1]) activePane_ = 1;
    if (watched == panes_[0]) activePane_ = 0;
  } else if (event->type() == QEvent::ShortcutOverride &&
             (watched == panes_[0] || watched == panes_[1] || watched == prompt_)) {
    // Keys the view takes for itself are not window shortcuts.
    event->accept();
    // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which then
    // comes back through this filter.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TextViewer::OnPaneKey(QKeyEvent* event) {
  const int code = ViewerKeyCode(*event);
  if (code == 0) return false;  // a lone modifier
  // With the prompt open, a key typed in a pane is redirected: sendEvent runs eventFilter again
  // with the prompt as the watched object, so Return and Escape work there too. Returning true
  // keeps the pane from handling the same key.
  if (IsSearchPromptOpen()) {
    prompt_->setFocus();
    QCoreApplication::sendEvent(prompt_, event);  // through the prompt's own filter
    return true;
  }
  const bool ctrlDown = event->modifiers().testFlag(Qt::ControlModifier);
  const bool shiftDown = event->modifiers().testFlag(Qt::ShiftModifier);
  // The prompt argument is false because an open prompt has already been dealt with above.
  switch (FilterViewerKey(code, ctrlDown, false)) {
    case ViewerKeyVerdict::kIgnore:
      return true;
    case ViewerKeyVerdict::kCloseOwner:
      if (owner_) owner_->close();
      return true;
    case ViewerKeyVerdict::kPassOn:
      break;
  }
  switch (code) {
    case kViewerKeyCtrlC:
      ActivePane()->copy();
      return true;
    case kViewerKeyCtrlF:
      OpenSearchPrompt();
      return true;
    case kViewerKeyCtrlG:
    case kViewerKeyF3:
      FindAgain(shiftDown);
      return true;
    case kViewerKeyCtrlO:
      SwitchPane();
      return true;
    case kViewerKeyCtrlP:
      SplitOrJoin();
      return true;
    // Movement codes (4096 to 4103) lie below kViewerKeyF1, so the result is false and the pane
    // moves its own cursor. Unused function keys give true and stop here.
    default:
      break;
  }
  // Movement keys go to the pane itself; other function keys mean nothing.
  return code >= kViewerKeyF1;
}

bool TextViewer::OnPromptKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The text is stored before the search, and closing the prompt returns the focus to the
      // active pane. An empty text makes FindAgain do nothing.
      searchText_ = prompt_->text();
      CloseSearchPrompt();
      FindAgain(event->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    case Qt::Key_Escape:
      CloseSearchPrompt();
      return true;
    default:
      return false;
  }
}

void TextViewer::OpenSearchPrompt() {
  prompt_->setText(searchText_);
  prompt_->selectAll();
  promptBar_->show();
  prompt_->setFocus();
}

void TextViewer::CloseSearchPrompt() {
  // Asked before hiding, because a hidden prompt loses the focus and the answer would then be
  // false.
  const bool hadFocus = prompt_->hasFocus();
  promptBar_->hide();
  if (hadFocus) ActivePane()->setFocus();
}

void TextViewer::FindAgain(bool backward) {
  if (searchText_.isEmpty()) return;
  QPlainTextEdit* pane = ActivePane();
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  // A successful find selects the match and moves the cursor, so the next call continues from
  // there. Without a case flag the match ignores case.
  if (pane->find(searchText_, flags)) return;
  // Wrap around once from the other end.
  const QTextCursor kept = pane->textCursor();
  pane->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
  // If the text occurs nowhere, the jump to the other end is undone and the reader's cursor and
  // selection return.
  if (!pane->find(searchText_, flags)) pane->setTextCursor(kept);
}

void TextViewer::SplitOrJoin() {
  if (IsSplit()) {
    QPlainTextEdit* second = panes_[1];
    // The slot is emptied before the delete, so neither IsSplit() nor the event filter can meet a
    // pane that is being destroyed. Its focus also has to be read before it is gone.
    panes_[1] = nullptr;
    activePane_ = 0;
    const bool hadFocus = second->hasFocus();
    delete second;
    if (hadFocus) panes_[0]->setFocus();
    return;
  }
  panes_[1] = MakePane();
  panes_[1]->setPlainText(panes_[0]->toPlainText());
  QTextCursor cursor = panes_[1]->textCursor();
  // Both panes hold the same text, so the first pane's position is valid in the second. Only the
  // position is carried over, not the selection.
  cursor.setPosition(panes_[0]->textCursor().position());
  panes_[1]->setTextCursor(cursor);
  splitter_->addWidget(panes_[1]);
}

void TextViewer::SwitchPane() {
  if (!IsSplit()) return;
  activePane_ = activePane_ == 0 ? 1 : 0;
  panes_[activePane_]->setFocus();
}

}  // namespace ui::windows
