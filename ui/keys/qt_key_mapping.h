#pragma once
// Qt key events to virtual-key codes. The code names the physical key, not
// the character it produced, so Shift never changes it: Shift+"/" is still
// the "/" key. Letters come from Qt's key (the layout's letter); the digit row
// and the punctuation keys come from the native scan code where the platform
// gives xkb key codes (X11, Wayland), since their Qt key follows Shift; Qt's
// key, with shifted characters folded back onto their US key, covers the rest.
#include <QtCore/qnamespace.h>

#include <cstdint>

class QKeyEvent;

namespace ui {

struct QtKeyInput {
  int key = 0;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
  quint32 nativeScanCode = 0;  // 0 when the platform gives none
};

// 0 for a key that has no virtual-key code.
uint32_t VirtualKeyFromQt(const QtKeyInput& input, bool scanCodesAreXkb);

// True on the platforms whose native scan codes are xkb key codes.
bool PlatformScanCodesAreXkb();

uint32_t VirtualKeyFromEvent(const QKeyEvent& event);

}  // namespace ui
