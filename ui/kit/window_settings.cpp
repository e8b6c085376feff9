/*
 * Reads and writes integer settings, and fits a window to an outer rectangle although
 * QWidget::resize takes the size without the frame. PlaceWindowFrame sizes the window with the
 * margins known at that moment and leaves a FrameSizeCorrector on it. That filter measures the
 * margins again at move, resize and show events, and corrects the size when they turn out
 * different.
 */
#include "ui/kit/window_settings.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QWidget>
#include <algorithm>

#include "platform/display_connection.h"
#include "platform/ini_file.h"
#include "pluginhost/program_state.h"

namespace ui {

int ReadSetting(const char* section, const char* key, int defaultValue) {
  IniFile* settings = program::Settings();
  return settings ? settings->ReadInt(section, key, defaultValue) : defaultValue;
}

void WriteSetting(const char* section, const char* key, int value) {
  if (IniFile* settings = program::Settings()) settings->WriteIniInt(key, value, section);
}

void WriteWindowPosition(const char* section, const char* keyX, const char* keyY, QPoint position) {
  if (!platform::WindowPositionsKnown()) return;
  WriteSetting(section, keyX, position.x());
  WriteSetting(section, keyY, position.y());
}

namespace {

QMargins FrameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

// An outer 800 x 600 with margins of 4 left, right and bottom and 30 on top gives 792 x 566.
QSize ClientSizeFor(const QSize& outer, const QMargins& margins) {
  return QSize(std::max(1, outer.width() - margins.left() - margins.right()),
               std::max(1, outer.height() - margins.top() - margins.bottom()));
}

// Waits for the first geometry event that shows frame margins other than the
// ones the size was computed with, corrects the size once and goes away.
class FrameSizeCorrector : public QObject {
 public:
  // The window is the parent, so a corrector whose margins never change is deleted with it.
  FrameSizeCorrector(QWidget* window, QSize outer, QMargins assumed)
      : QObject(window), window_(window), outer_(outer), assumed_(assumed) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
      const QMargins now = FrameMargins(window_);
      if (now != assumed_ && !now.isNull()) {
        // Must come before the resize, whose own event would enter this filter again with assumed_
        // still different.
        window_->removeEventFilter(this);
        window_->resize(ClientSizeFor(outer_, now));
        // Deferred because the object is still inside its own eventFilter.
        deleteLater();
      }
    }
    return false;
  }

 private:
  QWidget* window_;
  QSize outer_;
  QMargins assumed_;
};

}  // namespace

void PlaceWindowFrame(QWidget* window, const QRect& outer) {
  const QMargins margins = FrameMargins(window);
  // move() places the frame's corner, so the margins matter only for the size.
  window->move(outer.topLeft());
  window->resize(ClientSizeFor(outer.size(), margins));
  new FrameSizeCorrector(window, outer.size(), margins);
}

QRect WindowFrame(const QWidget* window) { return window->frameGeometry(); }

}  // namespace ui
