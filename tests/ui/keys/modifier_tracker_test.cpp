#include "ui/keys/modifier_tracker.h"

#include <gtest/gtest.h>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

constexpr quint32 kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kLeftAlt = 64;

bool Same(ModifierState a, ModifierState b) {
  return a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift;
}

TEST(ModifierTracker, FollowsModifierKeysOnEitherSide) {
  ModifierTracker tracker([] { return Qt::KeyboardModifiers(); });
  EXPECT_TRUE(Same(tracker.State(), {}));
  tracker.OnKeyEvent(true, vk::kControl, kLeftCtrl, Qt::NoModifier);
  tracker.OnKeyEvent(true, vk::kControl, kRightCtrl, Qt::ControlModifier);
  tracker.OnKeyEvent(false, vk::kControl, kLeftCtrl, Qt::ControlModifier);
  EXPECT_TRUE(tracker.State().ctrl) << "the right key is still down";
  tracker.OnKeyEvent(false, vk::kControl, kRightCtrl, Qt::ControlModifier);
  EXPECT_FALSE(tracker.State().ctrl);

  tracker.OnKeyEvent(true, vk::kShift, kLeftShift, Qt::NoModifier);
  tracker.OnKeyEvent(true, vk::kMenu, kLeftAlt, Qt::ShiftModifier);
  EXPECT_TRUE(Same(tracker.State(), {.ctrl = false, .alt = true, .shift = true}));
  // A release whose press was never seen leaves the modifier up.
  tracker.OnKeyEvent(false, vk::kMenu, 0, Qt::NoModifier);
  EXPECT_FALSE(tracker.State().alt);
}

TEST(ModifierTracker, OtherKeysCorrectTheStateTheySeeWithThem) {
  ModifierTracker tracker([] { return Qt::KeyboardModifiers(); });
  tracker.OnKeyEvent(true, vk::kControl, kLeftCtrl, Qt::NoModifier);
  // Ctrl went up outside the program; the next key says so.
  tracker.OnKeyEvent(true, 'D', 40, Qt::NoModifier);
  EXPECT_FALSE(tracker.State().ctrl);
  tracker.OnKeyEvent(true, 'D', 40, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_TRUE(Same(tracker.State(), {.ctrl = false, .alt = true, .shift = true}));
  // A release under Shift is seen with Shift down.
  tracker.OnKeyEvent(false, 'F', 41, Qt::ShiftModifier);
  EXPECT_TRUE(Same(tracker.State(), {.ctrl = false, .alt = false, .shift = true}));
}

TEST(ModifierTracker, ResyncTakesTheKeyboardAsItIsNow) {
  Qt::KeyboardModifiers keyboard = Qt::NoModifier;
  ModifierTracker tracker([&keyboard] { return keyboard; });
  tracker.OnKeyEvent(true, vk::kControl, kLeftCtrl, Qt::NoModifier);
  tracker.OnKeyEvent(true, vk::kShift, kLeftShift, Qt::ControlModifier);
  // Both released while another application had the focus.
  tracker.Resync();
  EXPECT_TRUE(Same(tracker.State(), {}));

  keyboard = Qt::AltModifier;
  tracker.Resync();
  EXPECT_TRUE(Same(tracker.State(), {.ctrl = false, .alt = true, .shift = false}));
  // The held key, now known by its scan code, releases it.
  tracker.OnKeyEvent(false, vk::kMenu, kLeftAlt, Qt::AltModifier);
  EXPECT_FALSE(tracker.State().alt);
}

}  // namespace
}  // namespace ui
