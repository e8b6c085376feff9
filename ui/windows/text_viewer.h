#pragma once
// A read-only text view: cursor movement, selection with Shift, copying,
// searching (Ctrl+F opens the prompt, Ctrl+G or F3 finds again, with Shift
// backwards) and a split into two panes (Ctrl+P splits or joins, Ctrl+O
// switches). Every key that would edit the text is filtered out; Escape and
// Ctrl+W close the owner window.
#include <QPointer>
#include <QWidget>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QKeyEvent;

namespace ui::windows {

class TextViewer : public QWidget {
 public:
  explicit TextViewer(QWidget* parent);

  // The window that Escape and Ctrl+W close.
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Shows the file's text with the cursor at its start; a missing file gives
  // an empty view.
  void Load(const std::string& path);
  // Drops the text (and a split pane).
  void Clear();

  QString text() const;
  QPlainTextEdit* ActivePane() const;
  bool IsSplit() const { return panes_[1] != nullptr; }
  bool IsSearchPromptOpen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the key was dealt with (also when it was dropped).
  bool OnPaneKey(QKeyEvent* event);
  bool OnPromptKey(QKeyEvent* event);
  void OpenSearchPrompt();
  void CloseSearchPrompt();
  void FindAgain(bool backward);
  void SplitOrJoin();
  void SwitchPane();
  QPlainTextEdit* MakePane();

  QSplitter* splitter_ = nullptr;
  QPlainTextEdit* panes_[2] = {nullptr, nullptr};
  int activePane_ = 0;
  QWidget* promptBar_ = nullptr;
  QLineEdit* prompt_ = nullptr;
  QString searchText_;
  QPointer<QWidget> owner_;
};

}  // namespace ui::windows
