#pragma once
#include <QImage>
#include <QRect>
#include <QTimer>
#include <string>
#include <vector>

#include "ui/windows/artwork_search.h"
#include "ui/windows/thumbnail_grid.h"
#include "ui/windows/tool_window.h"

class QScrollBar;

namespace ui::windows {

class ArtworkView;

// The preview window itself; made by PreviewArtworkWindow for each opening.
class ArtworkDialog : public ToolWindow {
 public:
  ArtworkDialog(QWidget* owner, std::vector<std::string> paths, std::vector<int> rowIndexes);
  ~ArtworkDialog() override;

  ArtworkSearch& search() { return search_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  QWidget* view() const;
  ScrollState scrollState() const;
  // Thumbnail rectangles of the last paint, in the view's coordinates.
  const std::vector<QRect>& thumbnailRects() const { return thumbRects_; }
  int pressedThumbnail() const { return pressed_; }

  // Timer 1510's tick; public so that tests can drive it.
  void OnTimer();

 protected:
  void OnShutDown() override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class ArtworkView;
  void PaintView(QWidget* view);
  void PressAt(QPoint point);
  void Release();
  void OnWheel(int delta);
  void OnScrollBarAction(int action);
  void ScrollTo(int position);  // through the bar's own limits, then repaint
  void SetScrollBar(int maximum, int position);

  ArtworkView* view_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  ArtworkSearch search_;
  QTimer timer_;
  int scrollMaximum_ = 0;
  std::vector<QRect> thumbRects_;
  int pressed_ = -1;
  QImage pressedBlur_;
  bool wasActive_ = false;
};

}  // namespace ui::windows
