#pragma once
#include <QImage>
#include <QRect>
#include <QTimer>
#include <functional>
#include <vector>

#include "ui/windows/about_credits.h"
#include "ui/windows/tool_window.h"

namespace ui::windows {

// The about window itself; made by AboutWindow for each opening, so every
// opening starts the credits from the top.
class AboutDialog : public ToolWindow {
 public:
  AboutDialog(QWidget* owner, std::function<bool()> ctrlHeld);
  ~AboutDialog() override;

  // One tick of timer 505: lays the credits out into the bitmap, then fades
  // or scrolls. Public so that tests can drive the ticks.
  void ScrollCredits();

  const CreditsAnimation& animation() const { return animation_; }
  const QImage& creditsBitmap() const { return creditsBitmap_; }
  const CreditsLayout& lastLayout() const { return lastLayout_; }
  QWidget* creditsControl() const { return creditsControl_; }

 protected:
  void OnShutDown() override;

 private:
  friend class CreditsControl;
  void PaintCredits(QWidget* control);

  QWidget* creditsControl_ = nullptr;
  QTimer creditsTimer_;
  QImage creditsBitmap_;
  QRect drawingRect_;
  CreditsAnimation animation_;
  std::vector<int> blankRows_;
  CreditsLayout lastLayout_;
  std::function<bool()> ctrlHeld_;
};

}  // namespace ui::windows
