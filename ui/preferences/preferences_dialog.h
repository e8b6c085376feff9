#pragma once
// The widget of the preferences window: its controls, and its events handed
// to the PreferencesWindow record it belongs to.
#include <QDialog>

class QTimer;

namespace prefs {

class PreferencesWindow;

class PreferencesDialog : public QDialog {
 public:
  PreferencesDialog(QWidget* owner, PreferencesWindow* record);
  // A widget destroyed with its owner, without the record closing it first,
  // still runs the record's close.
  ~PreferencesDialog() override;

  // After this the widget no longer reaches the record.
  void Detach() { record_ = nullptr; }

  QTimer* applyStateTimer() const { return applyStateTimer_; }

  // Esc.
  void reject() override;

 protected:
  // The close box and Alt+F4 act as "Cancel".
  void closeEvent(QCloseEvent* event) override;

 private:
  void Command(int id);

  PreferencesWindow* record_;
  QTimer* applyStateTimer_;
};

}  // namespace prefs
