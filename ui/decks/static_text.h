#pragma once
// A window-less line of text drawn by its host window: one font, one colour,
// left aligned, vertically centred and cut off at its rectangle. Setting the
// text it already shows does nothing; a new text repaints only its rectangle.
#include <QColor>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>

class QFont;
class QPainter;
class QWidget;

namespace ui {

class StaticText {
 public:
  void Init(QWidget* host, const QRect& rect, const QFont* font, uint32_t argb);

  // True when the text changed (compared byte for byte).
  bool SetText(std::string_view text);
  const std::string& text() const { return text_; }

  const QRect& rect() const { return rect_; }
  void SetRect(const QRect& rect);

  const QFont* font() const { return font_; }
  // A new font repaints the text's rectangle.
  void SetFont(const QFont* font);

  void Paint(QPainter& painter) const;

  // How often the text asked its host for a repaint.
  int repaintRequests() const { return repaintRequests_; }

 private:
  void RequestRepaint(const QRect& area);

  QWidget* host_ = nullptr;
  QRect rect_;
  const QFont* font_ = nullptr;
  QColor color_;
  std::string text_;
  int repaintRequests_ = 0;
};

}  // namespace ui
