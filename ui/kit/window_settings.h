#pragma once
// Window positions and sizes in the settings file. Every value is read again
// at each use; without a settings object reads give the default and writes
// are dropped.
#include <QRect>

class QWidget;

namespace ui {

inline constexpr const char* kWindowSection = "bransomelle";

int ReadSetting(const char* section, const char* key, int defaultValue);
void WriteSetting(const char* section, const char* key, int value);

// Writes a window's position, unless the window system cannot tell where its
// windows are (Wayland): what was saved where it could (X) is kept for the
// runs there.
void WriteWindowPosition(const char* section, const char* keyX, const char* keyY, QPoint position);

// Gives a top-level window the frame (outer) rectangle `outer`: its frame's
// top-left corner at outer's top-left and its frame size outer's size. The
// window system reports the frame's thickness only once the window is shown,
// so the size is corrected once when that thickness becomes known; otherwise
// a size saved as the outer size would grow by the frame at every opening.
void PlaceWindowFrame(QWidget* window, const QRect& outer);

// The window's frame rectangle in screen coordinates, as it is saved.
QRect WindowFrame(const QWidget* window);

}  // namespace ui
