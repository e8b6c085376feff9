/*
 * Routes closing and Escape into a single run of the subclass's closing steps.
 */
#include "ui/windows/tool_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ui::windows {

ToolWindow::ToolWindow(QWidget* owner) : QWidget(owner, Qt::Dialog) {}

void ToolWindow::ShutDownOnce() {
  if (shutDown_) return;
  // Set before the call, so a nested close from within OnShutDown() returns at once.
  shutDown_ = true;
  OnShutDown();
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  ShutDownOnce();
  event->accept();
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ui::windows
