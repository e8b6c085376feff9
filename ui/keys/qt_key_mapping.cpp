/*
 * Turns a Qt key event into a virtual-key code by trying several sources in a fixed order: Latin
 * letters from Qt's key, keypad keys, the scan codes of digits and punctuation, the general Qt key
 * table, and last the position of a letter key. Each lookup answers 0 for a key it does not know,
 * which lets the next one try; a 0 left at the end means the key has no code. The scan code steps
 * run only where the platform's codes are known to be xkb ones.
 */
#include "ui/keys/qt_key_mapping.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

// xkb key codes (Linux input codes + 8) of the keys whose character changes
// with Shift, laid out as on a US keyboard.
uint32_t KeyFromXkbScanCode(quint32 code) {
  switch (code) {
    case 10:
      return '1';
    case 11:
      return '2';
    case 12:
      return '3';
    case 13:
      return '4';
    case 14:
      return '5';
    case 15:
      return '6';
    case 16:
      return '7';
    case 17:
      return '8';
    case 18:
      return '9';
    case 19:
      return '0';
    case 20:
      return vk::kOemMinus;
    case 21:
      return vk::kOemPlus;
    case 34:
      return vk::kOem4;
    case 35:
      return vk::kOem6;
    case 47:
      return vk::kOem1;
    case 48:
      return vk::kOem7;
    case 49:
      return vk::kOem3;
    case 51:
      return vk::kOem5;
    case 59:
      return vk::kOemComma;
    case 60:
      return vk::kOemPeriod;
    case 61:
      return vk::kOem2;
    // Only the scan code can identify this key: KeyFromQtKey would fold its "<" or ">" onto the
    // comma or period key.
    case 94:
      return vk::kOem102;
    default:
      return 0;
  }
}

// The letter keys by position, for layouts whose letters are not Latin.
uint32_t LetterFromXkbScanCode(quint32 code) {
  // Each row covers a run of consecutive codes, so the offset into the run picks the letter: 38
  // gives 'A' and 46 gives kRow2[8], 'L'. The capitals' character codes are the virtual-key codes
  // themselves.
  static const char kRow1[] = "QWERTYUIOP";  // 24..33
  static const char kRow2[] = "ASDFGHJKL";   // 38..46
  static const char kRow3[] = "ZXCVBNM";     // 52..58
  if (code >= 24 && code <= 33) return static_cast<uint32_t>(kRow1[code - 24]);
  if (code >= 38 && code <= 46) return static_cast<uint32_t>(kRow2[code - 38]);
  if (code >= 52 && code <= 58) return static_cast<uint32_t>(kRow3[code - 52]);
  return 0;
}

// Keypad digits get codes of their own: 5 becomes 0x60 + 5 = 0x65, not the digit row's 0x35. Keys
// not listed, such as Enter or the arrows, give 0, and the caller turns to the general table.
uint32_t KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::kNumpad0 + static_cast<uint32_t>(key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Slash:
      return vk::kDivide;
    case Qt::Key_Asterisk:
      return vk::kMultiply;
    case Qt::Key_Minus:
      return vk::kSubtract;
    case Qt::Key_Plus:
      return vk::kAdd;
    // The layout decides whether the decimal key types a period or a comma; both mean the same
    // key.
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return vk::kDecimal;
    default:
      return 0;
  }
}

uint32_t KeyFromQtKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint32_t>('0' + (key - Qt::Key_0));
  // Both numberings run without gaps here, so F24 becomes 0x70 + 23 = 0x87.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::kF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape:
      return vk::kEscape;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, though the key pressed is the same.
    case Qt::Key_Backtab:
      return vk::kTab;
    case Qt::Key_Backspace:
      return vk::kBack;
    case Qt::Key_Return:
    // Key_Enter is the keypad's Enter; it shares the code of the main Return key.
    case Qt::Key_Enter:
      return vk::kReturn;
    case Qt::Key_Insert:
      return vk::kInsert;
    case Qt::Key_Delete:
      return vk::kDelete;
    case Qt::Key_Pause:
      return vk::kPause;
    case Qt::Key_Print:
      return vk::kSnapshot;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Left:
      return vk::kLeft;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return vk::kRight;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_PageUp:
      return vk::kPrior;
    case Qt::Key_PageDown:
      return vk::kNext;
    case Qt::Key_Shift:
      return vk::kShift;
    case Qt::Key_Control:
      return vk::kControl;
    case Qt::Key_Alt:
    // AltGr shares Alt's code, which ModifierTracker::KindOf files under the Alt state.
    case Qt::Key_AltGr:
      return vk::kMenu;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return vk::kLeftWindows;
    case Qt::Key_Super_R:
      return vk::kRightWindows;
    case Qt::Key_Menu:
      return vk::kApps;
    case Qt::Key_CapsLock:
      return vk::kCapital;
    case Qt::Key_NumLock:
      return vk::kNumLock;
    case Qt::Key_ScrollLock:
      return vk::kScroll;
    case Qt::Key_Space:
      return vk::kSpace;
    // Punctuation with and without Shift, folded onto its US key.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return vk::kOem1;
    case Qt::Key_Equal:
    // The keypad's plus does not get this far, since KeypadKey has already made it kAdd; the same
    // goes for its minus, period, comma, slash and asterisk.
    case Qt::Key_Plus:
      return vk::kOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return vk::kOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return vk::kOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return vk::kOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return vk::kOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return vk::kOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return vk::kOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return vk::kOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return vk::kOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return vk::kOem7;
    // Shifted digits of a US keyboard.
    case Qt::Key_Exclam:
      return '1';
    case Qt::Key_At:
      return '2';
    case Qt::Key_NumberSign:
      return '3';
    case Qt::Key_Dollar:
      return '4';
    case Qt::Key_Percent:
      return '5';
    case Qt::Key_AsciiCircum:
      return '6';
    case Qt::Key_Ampersand:
      return '7';
    case Qt::Key_Asterisk:
      return '8';
    case Qt::Key_ParenLeft:
      return '9';
    case Qt::Key_ParenRight:
      return '0';
    default:
      return 0;
  }
}

}  // namespace

uint32_t VirtualKeyFromQt(const QtKeyInput& input, bool scanCodesAreXkb) {
  const int key = input.key;
  // Letters must come before the scan codes. On a French layout M sits at code 47, which
  // KeyFromXkbScanCode would turn into the semicolon key.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return KeyFromQtKey(key);
  if (input.modifiers & Qt::KeypadModifier) {
    // Keypad keys never reach the scan code tables; what KeypadKey does not know is settled by
    // Qt's key alone.
    if (uint32_t code = KeypadKey(key)) return code;
    return KeyFromQtKey(key);
  }
  // The position wins over the character here. Shift+2 on a British layout types a double quote,
  // which KeyFromQtKey would fold onto kOem7, while code 11 still gives '2'.
  if (scanCodesAreXkb && input.nativeScanCode != 0) {
    if (uint32_t code = KeyFromXkbScanCode(input.nativeScanCode)) return code;
  }
  if (uint32_t code = KeyFromQtKey(key)) return code;
  // A Cyrillic letter matches none of the earlier steps, so its position decides: the key at code
  // 38 becomes 'A'. A scan code of 0 lies outside the rows and gives 0.
  if (scanCodesAreXkb) return LetterFromXkbScanCode(input.nativeScanCode);
  return 0;
}

bool PlatformScanCodesAreXkb() {
  const QString name = QGuiApplication::platformName();
  // The prefix test also accepts variants of the Wayland plugin name such as wayland-egl.
  return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

uint32_t VirtualKeyFromEvent(const QKeyEvent& event) {
  QtKeyInput input;
  input.key = event.key();
  input.modifiers = event.modifiers();
  input.nativeScanCode = event.nativeScanCode();
  return VirtualKeyFromQt(input, PlatformScanCodesAreXkb());
}

}  // namespace ui
