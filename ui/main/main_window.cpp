/*
 * Forwards the main window's close, move, resize, frame press and paint events to the callbacks in
 * MainWindowEvents. ClientArea fills the whole window without margins and reports its own size and
 * paint events. Callbacks are called untested, so each must be set before an event can arrive.
 */
#include "ui/main/main_window.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <utility>

#include "ui/kit/dialog_units.h"

namespace ui {
namespace {

// The client area: its background and the panels' anchoring are the App's.
class ClientArea : public QWidget {
 public:
  ClientArea(const MainWindowEvents& events, QWidget* parent) : QWidget(parent), events_(events) {
    // Qt no longer clears the background first, so paintClientArea must cover the whole region it
    // is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    events_.clientAreaResized();
  }
  void paintEvent(QPaintEvent* event) override { events_.paintClientArea(this, event->region()); }

 private:
  const MainWindowEvents& events_;
};

}  // namespace

MainWindow::MainWindow(MainWindowEvents events) : QWidget(nullptr), events_(std::move(events)) {
  setObjectName(kWindowClassName);
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Passes the member, not the parameter: ClientArea keeps a reference, and the parameter was
  // moved from and ends with the constructor.
  client_ = new ClientArea(events_, this);
  layout->addWidget(client_);
  resize(DialogUnitsToPixels(QSize(325, 226)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Only the App destroys the window, with its whole shut-down order.
  event->ignore();
  events_.closeRequested();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  events_.moved();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonPress) events_.frameButtonPressed();
  return QWidget::event(event);
}

}  // namespace ui
