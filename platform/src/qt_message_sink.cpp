/*
 * Shows a message request as a modal Qt box and turns the button pressed into a MessageAnswer.
 * Where no box could be seen, the text goes to stderr and the default answer is returned instead.
 */
#include "platform/qt_message_sink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "platform/display_connection.h"

namespace platform {
namespace {

// A modal box on these platforms, or after the display is lost, would wait for a click that cannot
// come.
bool NobodyCanSee() {
  return !qApp || QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal") || DisplayConnectionLost();
}

QMessageBox::StandardButtons ButtonsFor(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return QMessageBox::Ok;
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

MessageAnswer AnswerFor(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return MessageAnswer::Cancel;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      return MessageAnswer::Ok;
  }
}

}  // namespace

MessageAnswer QtMessageSink::Show(const MessageRequest& request) {
  if (NobodyCanSee()) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return DefaultAnswer(request.buttons);
  }
  // The owner is cast unchecked, so it must be a QWidget or null.
  QMessageBox box(request.warning ? QMessageBox::Warning : QMessageBox::Information,
                  QString::fromUtf8(request.caption), QString::fromUtf8(request.text),
                  ButtonsFor(request.buttons), static_cast<QWidget*>(request.owner));
  // exec runs an event loop of its own: other events of the program are handled before Show
  // returns.
  return AnswerFor(box.exec());
}

}  // namespace platform
