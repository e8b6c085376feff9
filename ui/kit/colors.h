#pragma once
// The three colour notations of the program and where they meet Qt: bitmap
// pixels are 0xAARRGGBB, colours handed to windows and the painter are system
// colour values 0x00BBGGRR (negative: the button-face colour), colours in the
// settings file are 0xRRGGBB.
#include <QColor>
#include <cstdint>

namespace ui {

constexpr uint32_t ArgbFromColorRef(uint32_t colorRef) {
  return 0xFF000000u | ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

constexpr uint32_t ColorRefFromRgb(uint32_t rgb) {
  return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

inline QColor QColorFromColorRef(uint32_t colorRef) {
  return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

inline uint32_t ColorRefFromQColor(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

// A background colour as windows receive it: negative stands for the
// system's button-face colour.
QColor BackgroundColor(int colorRef);

}  // namespace ui
