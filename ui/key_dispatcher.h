#pragma once
// The keyboard dispatcher as a pure function: which binding a key message
// matches, whether it is consumed and whether its action runs. It touches no
// window, so tests call it directly; key_event_filter.h feeds it from Qt.
#include <cstdint>

#include "ui/key_bindings.h"

namespace ui {

enum class KeyMessageKind { KeyDown, SysKeyDown, KeyUp, SysKeyUp, Other };

struct KeyMessage {
  KeyMessageKind kind = KeyMessageKind::Other;
  uint32_t virtualKey = 0;
  uint32_t repeatCount = 1;  // messages merged from auto-repeat carry more than 1
};

// Where the message is headed.
enum class KeyTarget {
  MainWindow,   // the main window or a widget inside it (not an owned top-level window)
  ModalWindow,  // a modal window of the program (the loading window, a message box, ...)
  Elsewhere,    // an owned top-level window (find, preferences, ...) or no window of ours
};

enum class KeyPhase { Press, Release };

struct KeyDispatch {
  bool consumed = false;                // the message goes no further
  const KeyBinding* binding = nullptr;  // the matching row, when consumed
  KeyPhase phase = KeyPhase::Press;
  bool runAction = false;  // false while a window holds the mouse capture
};

// Key-downs in the main window are tested against group 1 (odd repeat counts
// only) and then group 2; key-ups against the key-up chain. A key-up headed
// for a modal window of the program is tested too, so that the release of a
// key held while that window opened still ends what its press began. The
// first matching row ends the tests; while a window holds the mouse capture
// its action does not run (EatEscape and ShowPlayList excepted), and the
// message is consumed either way.
KeyDispatch DispatchKeyMessage(const KeyMap& map, const KeyMessage& message, ModifierState modifiers,
                               bool captureHeld, KeyTarget target);

}  // namespace ui
