#pragma once
// Qt's own connection to the Wayland compositor, for the few questions and
// requests that Qt has no call for.
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWindow>

namespace platform {

// Null while there is no QGuiApplication, or while it runs on a platform other
// than Wayland. The connection may have failed (wl_display_get_error).
inline wl_display* QtWaylandDisplay() {
  // The application may be a QCoreApplication alone.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
      !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// The surface of a window shown on Wayland, else null.
inline wl_surface* QtWaylandSurface(QWindow* window) {
  if (!window || !QtWaylandDisplay()) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
}

}  // namespace platform
