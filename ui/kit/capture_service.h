#pragma once
// Which window holds the mouse capture. Widgets that track the mouse beyond
// their own area (a drag reordering the playlist) set it for as long as the
// drag lasts; a widget that grabbed the mouse through Qt counts as well. The
// keyboard dispatcher and the main window's timers ask it.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ui {

class CaptureService {
 public:
  static CaptureService& Instance();

  // onLost runs when the capture is taken away by anyone but the holder
  // itself (another SetCapture, ReleaseAnyCapture), so that a drag can end.
  void SetCapture(QWidget* window, std::function<void()> onLost = {});
  // Releases the capture only when window holds it; onLost does not run.
  void ReleaseCapture(QWidget* window);
  // Releases whatever holds the capture, a Qt mouse grab included.
  void ReleaseAnyCapture();
  // The window holding the capture, or null.
  QWidget* Holder() const;
  bool AnyHeld() const { return Holder() != nullptr; }

 private:
  void TakeAway();

  QPointer<QWidget> holder_;
  std::function<void()> onLost_;
};

}  // namespace ui
