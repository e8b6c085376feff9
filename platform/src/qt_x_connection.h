#pragma once
// Qt's own connection to the X server, for the few questions and requests
// that Qt has no call for.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>

namespace platform {

// Null while there is no QGuiApplication, or while it runs on a platform other than
// X. The connection may have failed (xcb_connection_has_error).
inline xcb_connection_t* QtXConnection() {
  // The application may be a QCoreApplication alone.
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace platform
