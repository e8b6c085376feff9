#include "ui/kit/popup_frame.h"

#include <QEvent>
#include <QWidget>

#include "platform/window_frame.h"

namespace ui {
namespace {

// The show event comes after the native window is made and before it is
// mapped, the moment a window manager reads the window's type.
class FrameRequestOnShow : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType())
      platform::LeaveOutMinimiseAndMaximiseBoxes(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void UsePopupFrame(QWidget* window) {
  window->setWindowFlags(kPopupWindowFlags);
  window->installEventFilter(new FrameRequestOnShow(window));
}

}  // namespace ui
