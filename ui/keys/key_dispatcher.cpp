/*
 * Matches key messages to bindings and pairs each release with its press. A matching key-down is
 * remembered in the caller's DispatchedPresses if its action may run; a key-up looks there before
 * the key is cleared, and its release action runs only for a remembered press. Successive calls
 * must therefore be given the same presses object.
 */
#include "ui/keys/key_dispatcher.h"

namespace ui {
namespace {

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

void DispatchedPresses::Remember(const KeyBinding* row) { rows_.set(static_cast<size_t>(ActionOfRow(row))); }

bool DispatchedPresses::Holds(const KeyBinding* row) const {
  return rows_.test(static_cast<size_t>(ActionOfRow(row)));
}

// Clears the rows on this key whatever their flags, as the modifiers may have changed since the
// press: releasing D drops both PlayDeckA and SetCueDeckA.
void DispatchedPresses::ForgetKey(uint32_t virtualKey) {
  const auto table = KeyBindingTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if ((table[i].key & 0xFF) == virtualKey) rows_.reset(i);
  }
}

KeyDispatch DispatchKeyMessage(const KeyMap& map, const KeyMessage& message, ModifierState modifiers,
                               bool captureHeld, KeyTarget target, DispatchedPresses& presses) {
  KeyDispatch result;
  const bool down = message.kind == KeyMessageKind::KeyDown || message.kind == KeyMessageKind::SysKeyDown;
  const bool up = message.kind == KeyMessageKind::KeyUp || message.kind == KeyMessageKind::SysKeyUp;
  if (!down && !up) return result;

  if (down) {
    if (target != KeyTarget::MainWindow) return result;
    const KeyBinding* row = nullptr;
    if (message.repeatCount & 1) row = FirstMatch(map, KeyDownGroup1(), message, modifiers);
    if (!row) row = FirstMatch(map, KeyDownGroup2(), message, modifiers);
    if (!row) return result;
    result.consumed = true;
    result.binding = row;
    result.runAction = !captureHeld || IgnoresCapture(row);
    // Remembered before the action runs: an action that opens a modal
    // window returns only after the key has long gone up inside it.
    if (result.runAction) presses.Remember(row);
    return result;
  }

  const KeyBinding* row = FirstMatch(map, KeyUpChain(), message, modifiers);
  // Must be read before ForgetKey clears it.
  const bool pressRan = row && presses.Holds(row);
  // Done ahead of the returns below, so that a release matching no row, say with Shift now down,
  // still clears the key.
  presses.ForgetKey(message.virtualKey);
  if (!row) return result;
  // In the main window a matching release is consumed even without a remembered press; elsewhere
  // it needs one.
  if (target != KeyTarget::MainWindow && !pressRan) return result;
  result.consumed = true;
  result.binding = row;
  result.phase = KeyPhase::Release;
  // Capture needs no exceptions here: EatEscape and ShowPlayList are not in the key-up chain.
  result.runAction = pressRan && !captureHeld;
  return result;
}

}  // namespace ui
