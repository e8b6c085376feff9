/*
 * Keeps a list of held scan codes for each of Ctrl, Alt and Shift and reports a modifier as down
 * while its list is not empty. A modifier's own key events add and remove codes. Other key events
 * and Resync carry only flags, so they change a list only when it disagrees with its flag.
 */
#include "ui/keys/modifier_tracker.h"

#include <QGuiApplication>
#include <algorithm>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

constexpr quint32 kUnknownKey = 0xFFFFFFFFu;

}  // namespace

void ModifierTracker::HeldKeys::Press(quint32 scanCode) {
  // Auto-repeat sends further presses of a held key. Listed twice, its code would survive the
  // single release and leave the modifier stuck down.
  if (std::find(scanCodes.begin(), scanCodes.end(), scanCode) == scanCodes.end())
    scanCodes.push_back(scanCode);
}

// With both Shift keys held as codes 50 and 62, releasing 50 leaves 62 in the list, so Shift still
// counts as down.
void ModifierTracker::HeldKeys::Release(quint32 scanCode) {
  auto it = std::find(scanCodes.begin(), scanCodes.end(), scanCode);
  if (it != scanCodes.end()) {
    scanCodes.erase(it);
    // A key known only from a state report cannot be told apart from this one.
    scanCodes.erase(std::remove(scanCodes.begin(), scanCodes.end(), kUnknownKey), scanCodes.end());
  } else {
    // The release of a key whose press we never saw (or saw without a scan
    // code): the safest reading is that the modifier is up.
    scanCodes.clear();
  }
}

void ModifierTracker::HeldKeys::SetDown(bool down) {
  // When the state already agrees, the real scan codes stay, so later releases can still tell the
  // left key from the right.
  if (down == this->down()) return;
  scanCodes.clear();
  if (down) scanCodes.push_back(kUnknownKey);
}

ModifierTracker::ModifierTracker()
    : ModifierTracker([] { return QGuiApplication::queryKeyboardModifiers(); }) {}

ModifierTracker::ModifierTracker(Query query) : query_(std::move(query)) {}

ModifierTracker::HeldKeys* ModifierTracker::KindOf(uint32_t virtualKey) {
  switch (virtualKey) {
    case vk::kControl:
      return &ctrl_;
    case vk::kMenu:
      return &alt_;
    case vk::kShift:
      return &shift_;
    default:
      return nullptr;
  }
}

void ModifierTracker::OnKeyEvent(bool press, uint32_t virtualKey, quint32 nativeScanCode,
                                 Qt::KeyboardModifiers eventModifiers) {
  // A modifier's own event moves only its own list. Its flags are ignored, as they may not yet
  // reflect the key that is changing.
  if (HeldKeys* kind = KindOf(virtualKey)) {
    if (press) {
      kind->Press(nativeScanCode);
    } else {
      kind->Release(nativeScanCode);
    }
    return;
  }
  ctrl_.SetDown(eventModifiers & Qt::ControlModifier);
  alt_.SetDown(eventModifiers & Qt::AltModifier);
  shift_.SetDown(eventModifiers & Qt::ShiftModifier);
}

void ModifierTracker::Resync() {
  // Calling an empty std::function would throw, so without a query the states stay as they are.
  if (!query_) return;
  const Qt::KeyboardModifiers now = query_();
  ctrl_.SetDown(now & Qt::ControlModifier);
  alt_.SetDown(now & Qt::AltModifier);
  shift_.SetDown(now & Qt::ShiftModifier);
}

ModifierState ModifierTracker::State() const {
  ModifierState state;
  state.ctrl = ctrl_.down();
  state.alt = alt_.down();
  state.shift = shift_.down();
  return state;
}

}  // namespace ui
