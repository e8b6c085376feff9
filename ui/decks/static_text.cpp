/*
 * Holds one line of text for a host widget: the setters store a change and ask the host to update
 * the affected rectangle, and Paint later draws the stored state with the host's painter.
 */
#include "ui/decks/static_text.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace ui {

// Requests no repaint. The font is kept as a pointer, so it must stay alive while Paint can use
// it.
void StaticText::Init(QWidget* host, const QRect& rect, const QFont* font, uint32_t argb) {
  host_ = host;
  rect_ = rect;
  font_ = font;
  color_ = QColor::fromRgba(argb);
  text_.clear();
}

bool StaticText::SetText(std::string_view text) {
  if (text == text_) return false;
  text_.assign(text);
  RequestRepaint(rect_);
  return true;
}

void StaticText::SetRect(const QRect& rect) {
  if (rect == rect_) return;
  // Requested before rect_ changes, so that the host also redraws the place the text leaves.
  RequestRepaint(rect_);
  rect_ = rect;
  RequestRepaint(rect_);
}

void StaticText::SetFont(const QFont* font) {
  if (font == font_) return;
  font_ = font;
  RequestRepaint(rect_);
}

void StaticText::Paint(QPainter& painter) const {
  if (text_.empty() || rect_.isEmpty()) return;
  painter.save();
  painter.setClipRect(rect_, Qt::IntersectClip);
  if (font_) painter.setFont(*font_);
  painter.setPen(color_);
  painter.drawText(rect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  painter.restore();
}

void StaticText::RequestRepaint(const QRect& area) {
  ++repaintRequests_;
  if (host_ && !area.isEmpty()) host_->update(area);
}

}  // namespace ui
