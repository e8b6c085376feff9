/*
 * Checks the translation of a Qt key, its modifiers and a scan code into a Windows virtual-key
 * code, which names the key that was pressed and not the character it typed. The table goes
 * through VirtualKeyFromQt directly, and the last test sends a real QKeyEvent through
 * VirtualKeyFromEvent.
 */
#include "ui/keys/qt_key_mapping.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

struct Case {
  const char* label;
  int key;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  // Tells whether the scan code may be used; the rows with false pass 0 and rely on the Qt key and
  // modifiers.
  bool xkb;
  // 0 means that no virtual key fits.
  uint32_t expected;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// A Latin letter counts before its position: Key_M with scan code 47 gives 'M', while a semicolon
// with the same 47 gives kOem1. A non-Latin letter falls back on the position, so 0x0444 with 38
// gives 'A'. The keypad flag keeps a slash apart from the main slash key.
const Case kCases[] = {
    {"letter", Qt::Key_D, kNone, 0, false, 'D'},
    {"Shift+letter", Qt::Key_D, kShift, 0, false, 'D'},
    {"Ctrl+letter", Qt::Key_Q, Qt::ControlModifier, 0, false, 'Q'},
    {"letter of another layout at a Latin position", Qt::Key_M, kNone, 47, true, 'M'},
    {"non-Latin letter by position", 0x0444 /* Cyrillic ef */, kNone, 38, true, 'A'},
    {"digit", Qt::Key_3, kNone, 0, false, '3'},
    {"Alt+digit", Qt::Key_3, Qt::AltModifier, 12, true, '3'},
    {"Shift+3 without scan codes", Qt::Key_NumberSign, kShift, 0, false, '3'},
    {"Shift+3 by scan code", Qt::Key_NumberSign, kShift, 12, true, '3'},
    {"digit row of a layout with symbols unshifted", Qt::Key_Ampersand, kNone, 10, true, '1'},
    {"F1", Qt::Key_F1, kNone, 67, true, vk::kF1},
    {"Shift+F4", Qt::Key_F4, kShift, 0, false, vk::kF4},
    {"F10", Qt::Key_F10, kNone, 0, false, vk::kF10},
    {"slash", Qt::Key_Slash, kNone, 61, true, vk::kOem2},
    {"Shift+slash gives the slash key", Qt::Key_Question, kShift, 61, true, vk::kOem2},
    {"Shift+slash without scan codes", Qt::Key_Question, kShift, 0, false, vk::kOem2},
    {"semicolon", Qt::Key_Semicolon, kNone, 47, true, vk::kOem1},
    {"Shift+semicolon", Qt::Key_Colon, kShift, 0, false, vk::kOem1},
    {"comma", Qt::Key_Comma, kNone, 59, true, vk::kOemComma},
    {"Shift+comma", Qt::Key_Less, kShift, 0, false, vk::kOemComma},
    {"period", Qt::Key_Period, kNone, 0, false, vk::kOemPeriod},
    {"Shift+period", Qt::Key_Greater, kShift, 60, true, vk::kOemPeriod},
    {"keypad slash is not the slash key", Qt::Key_Slash, Qt::KeypadModifier, 106, true, vk::kDivide},
    {"keypad digit", Qt::Key_3, Qt::KeypadModifier, 89, true, vk::kNumpad0 + 3},
    {"Escape", Qt::Key_Escape, kNone, 9, true, vk::kEscape},
    {"Delete", Qt::Key_Delete, Qt::ControlModifier, 0, false, vk::kDelete},
    {"Shift+Left", Qt::Key_Left, kShift, 0, false, vk::kLeft},
    {"Shift+Tab", Qt::Key_Backtab, kShift, 0, false, vk::kTab},
    {"Control", Qt::Key_Control, Qt::ControlModifier, 37, true, vk::kControl},
    {"Alt", Qt::Key_Alt, kNone, 64, true, vk::kMenu},
    {"Shift", Qt::Key_Shift, kShift, 50, true, vk::kShift},
    {"unknown key", Qt::Key_unknown, kNone, 0, false, 0},
};

TEST(VirtualKeyFromQt, NamesThePhysicalKey) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(VirtualKeyFromQt({c.key, c.modifiers, c.scanCode}, c.xkb), c.expected);
  }
}

TEST(VirtualKeyFromQt, ReadsAQtEvent) {
  // The event is built without a native scan code, so the question mark with Shift has to lead
  // back to the slash key by itself.
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
  EXPECT_EQ(VirtualKeyFromEvent(event), vk::kOem2);
}

}  // namespace
}  // namespace ui
