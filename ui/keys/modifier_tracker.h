#pragma once
// The Ctrl, Alt and Shift states the dispatcher reads, kept from the key
// events the program sees. A modifier is down while any physical key of its
// kind is down (left and right count alike). Keys released while another
// application had the focus never reach us, so the state is brought back in
// step with the real keyboard whenever the program regains the focus.
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/keys/key_bindings.h"

namespace ui {

class ModifierTracker {
 public:
  // Asks the system which modifiers are down right now.
  using Query = std::function<Qt::KeyboardModifiers()>;

  ModifierTracker();  // queries QGuiApplication::queryKeyboardModifiers()
  explicit ModifierTracker(Query query);

  // A key event as it arrives. A modifier key's own press or release moves
  // its state; any other key's event carries the modifiers the system saw
  // with it, which corrects a state gone astray.
  void OnKeyEvent(bool press, uint32_t virtualKey, quint32 nativeScanCode,
                  Qt::KeyboardModifiers eventModifiers);
  // The program regained the focus.
  void Resync();

  ModifierState State() const;

 private:
  struct HeldKeys {
    std::vector<quint32> scanCodes;  // physical keys down; kUnknownKey when only the state is known
    bool down() const { return !scanCodes.empty(); }
    void Press(quint32 scanCode);
    void Release(quint32 scanCode);
    void SetDown(bool down);
  };
  HeldKeys* KindOf(uint32_t virtualKey);

  Query query_;
  HeldKeys ctrl_, alt_, shift_;
};

}  // namespace ui
