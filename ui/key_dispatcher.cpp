/*
 * Decides what one key message does, keeping no state between calls. DispatchKeyMessage first
 * drops other kinds of message and unsuitable targets, then walks the chains in order until a row
 * fits both key and modifiers. A match is consumed even when mouse capture keeps its action from
 * running.
 */
#include "ui/key_dispatcher.h"

namespace ui {
namespace {

// Writes *row only on a full match. The message's code is compared whole, so one above 0xFF
// matches no row.
bool RowMatches(const KeyMap& map, KeyAction action, const KeyMessage& message, ModifierState modifiers,
                const KeyBinding** row) {
  const char* name = KeyBindingTable()[static_cast<size_t>(action)].action;
  const KeyBinding* found = map.Find(name);
  if (!found) return false;
  if (message.virtualKey != (found->key & 0xFF)) return false;
  if (!ActionModifiersMatch(map, name, modifiers)) return false;
  *row = found;
  return true;
}

const KeyBinding* FirstMatch(const KeyMap& map, std::span<const KeyAction> chain, const KeyMessage& message,
                             ModifierState modifiers) {
  const KeyBinding* row = nullptr;
  for (KeyAction action : chain) {
    if (RowMatches(map, action, message, modifiers, &row)) return row;
  }
  return nullptr;
}

bool IgnoresCapture(const KeyBinding* row) {
  KeyAction action = ActionOfRow(row);
  return action == KeyAction::EatEscape || action == KeyAction::ShowPlayList;
}

}  // namespace

KeyDispatch DispatchKeyMessage(const KeyMap& map, const KeyMessage& message, ModifierState modifiers,
                               bool captureHeld, KeyTarget target) {
  KeyDispatch result;
  const bool down = message.kind == KeyMessageKind::KeyDown || message.kind == KeyMessageKind::SysKeyDown;
  const bool up = message.kind == KeyMessageKind::KeyUp || message.kind == KeyMessageKind::SysKeyUp;
  if (!down && !up) return result;
  if (target == KeyTarget::Elsewhere) return result;
  // Only releases get past here for a modal window.
  if (down && target != KeyTarget::MainWindow) return result;

  const KeyBinding* row = nullptr;
  if (down) {
    // Bit 0 tells odd from even: a count of 3 tests group 1 first, a count of 2 goes straight to
    // group 2.
    if (message.repeatCount & 1) row = FirstMatch(map, KeyDownGroup1(), message, modifiers);
    if (!row) row = FirstMatch(map, KeyDownGroup2(), message, modifiers);
  } else {
    row = FirstMatch(map, KeyUpChain(), message, modifiers);
  }
  if (!row) return result;

  result.consumed = true;
  result.binding = row;
  result.phase = down ? KeyPhase::Press : KeyPhase::Release;
  result.runAction = !captureHeld || IgnoresCapture(row);
  return result;
}

}  // namespace ui
