#include "ui/kit/modal_windows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <vector>

namespace ui {
namespace {

std::vector<QPointer<QDialog>> DialogsInTheirLoop() {
  std::vector<QPointer<QDialog>> dialogs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    // setWindowModality marks its window WA_ShowModal as well, but together
    // with WA_SetWindowModality, which exec leaves alone: that is what tells
    // a window modal by its modality alone from one in its loop.
    if (dialog && dialog->testAttribute(Qt::WA_ShowModal) && !dialog->testAttribute(Qt::WA_SetWindowModality))
      dialogs.emplace_back(dialog);
  }
  return dialogs;
}

}  // namespace

bool IsModalLoopRunning() { return !DialogsInTheirLoop().empty(); }

void CancelModalWindows() {
  for (const QPointer<QDialog>& dialog : DialogsInTheirLoop()) {
    if (!dialog || !dialog->isVisible()) continue;
    // The close box: a message box answers with its escape button, every
    // other dialog rejects.
    dialog->close();
    if (dialog && dialog->isVisible()) dialog->reject();
  }
}

void DetachModalWindowsFromOwners() {
  for (const QPointer<QDialog>& dialog : DialogsInTheirLoop()) {
    if (dialog && dialog->parentWidget()) dialog->setParent(nullptr, dialog->windowFlags());
  }
}

}  // namespace ui
