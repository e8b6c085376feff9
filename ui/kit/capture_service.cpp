/*
 * Keeps one capture holder for the whole program, along with the callback that tells it of a loss.
 * The QPointer turns null when the holder is destroyed, and Holder then falls back to Qt's mouse
 * grabber.
 */
#include "ui/kit/capture_service.h"

namespace ui {

CaptureService& CaptureService::Instance() {
  static CaptureService service;
  return service;
}

void CaptureService::TakeAway() {
  std::function<void()> onLost = std::move(onLost_);
  const bool hadHolder = holder_ != nullptr;
  // Cleared before onLost runs, so a callback that calls ReleaseCapture for its window finds
  // nothing left to release.
  holder_ = nullptr;
  onLost_ = nullptr;
  if (hadHolder && onLost) onLost();
}

void CaptureService::SetCapture(QWidget* window, std::function<void()> onLost) {
  // Setting the capture again for the same window only swaps the callback; the old one does not
  // run.
  if (holder_ && holder_ != window) TakeAway();
  holder_ = window;
  onLost_ = std::move(onLost);
}

void CaptureService::ReleaseCapture(QWidget* window) {
  if (holder_ != window) return;
  holder_ = nullptr;
  onLost_ = nullptr;
}

void CaptureService::ReleaseAnyCapture() {
  TakeAway();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

QWidget* CaptureService::Holder() const {
  if (holder_) return holder_;
  return QWidget::mouseGrabber();
}

}  // namespace ui
