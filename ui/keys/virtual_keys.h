#pragma once
// Virtual-key codes. The key bindings, the dispatcher and everything that
// speaks of a key inside the program use this numbering; Qt's key events are
// translated to it at the one place they enter (qt_key_mapping.h).
#include <cstdint>

namespace ui::vk {

constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kMenu = 0x12;  // Alt
constexpr uint32_t kPause = 0x13;
constexpr uint32_t kCapital = 0x14;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPrior = 0x21;  // Page Up
constexpr uint32_t kNext = 0x22;   // Page Down
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kSnapshot = 0x2C;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, their character codes.
constexpr uint32_t kLeftWindows = 0x5B;
constexpr uint32_t kRightWindows = 0x5C;
constexpr uint32_t kApps = 0x5D;
constexpr uint32_t kNumpad0 = 0x60;  // ..0x69 for Numpad9
constexpr uint32_t kMultiply = 0x6A;
constexpr uint32_t kAdd = 0x6B;
constexpr uint32_t kSubtract = 0x6D;
constexpr uint32_t kDecimal = 0x6E;
constexpr uint32_t kDivide = 0x6F;
constexpr uint32_t kF1 = 0x70;  // ..0x87 for F24
constexpr uint32_t kF2 = 0x71;
constexpr uint32_t kF3 = 0x72;
constexpr uint32_t kF4 = 0x73;
constexpr uint32_t kF5 = 0x74;
constexpr uint32_t kF6 = 0x75;
constexpr uint32_t kF7 = 0x76;
constexpr uint32_t kF8 = 0x77;
constexpr uint32_t kF9 = 0x78;
constexpr uint32_t kF10 = 0x79;
constexpr uint32_t kNumLock = 0x90;
constexpr uint32_t kScroll = 0x91;
// The keys that carry these characters on a US keyboard.
constexpr uint32_t kOem1 = 0xBA;       // ";" ":"
constexpr uint32_t kOemPlus = 0xBB;    // "=" "+"
constexpr uint32_t kOemComma = 0xBC;   // "," "<"
constexpr uint32_t kOemMinus = 0xBD;   // "-" "_"
constexpr uint32_t kOemPeriod = 0xBE;  // "." ">"
constexpr uint32_t kOem2 = 0xBF;       // "/" "?"
constexpr uint32_t kOem3 = 0xC0;       // "`" "~"
constexpr uint32_t kOem4 = 0xDB;       // "[" "{"
constexpr uint32_t kOem5 = 0xDC;       // "\" "|"
constexpr uint32_t kOem6 = 0xDD;       // "]" "}"
constexpr uint32_t kOem7 = 0xDE;       // "'" """
constexpr uint32_t kOem102 = 0xE2;     // the extra key beside left Shift

constexpr uint32_t Letter(char upper) { return static_cast<uint32_t>(upper); }
constexpr uint32_t Digit(char digit) { return static_cast<uint32_t>(digit); }

}  // namespace ui::vk
