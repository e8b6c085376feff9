#pragma once
// The keyboard dispatcher as a pure function: which binding a key message
// matches, whether it is consumed and whether its action runs. It touches no
// window, so tests call it directly; key_event_filter.h feeds it from Qt.
#include <bitset>
#include <cstdint>

#include "ui/keys/key_bindings.h"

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

// The rows whose press action ran and whose key has not gone up since. A
// release pairs with these only: a key pressed in a chooser, or pressed as
// Ctrl+Shift+F and let go of without its modifiers, has no release to run.
class DispatchedPresses {
 public:
  void Remember(const KeyBinding* row);
  bool Holds(const KeyBinding* row) const;
  // The key went up: whatever its presses were, they are over.
  void ForgetKey(uint32_t virtualKey);
  // Releases will never arrive (the program lost the focus).
  void Clear() { rows_.reset(); }

 private:
  std::bitset<kKeyBindingCount> rows_;
};

// Key-downs in the main window are tested against group 1 (odd repeat counts
// only) and then group 2; key-ups against the key-up chain. The first
// matching row ends the tests; while a window holds the mouse capture its
// action does not run (EatEscape and ShowPlayList excepted).
// A press whose action runs is remembered in presses. A release runs only
// when its row's press was remembered, and then wherever it arrives (a held
// cue key let go of inside a modal window still ends the cue); every key-up
// forgets the key, so a release runs once. In the main window a matching
// key-up is consumed either way; elsewhere only when its press had run.
KeyDispatch DispatchKeyMessage(const KeyMap& map, const KeyMessage& message, ModifierState modifiers,
                               bool captureHeld, KeyTarget target, DispatchedPresses& presses);

}  // namespace ui
