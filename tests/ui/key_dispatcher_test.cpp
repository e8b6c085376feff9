/*
 * Runs one key message at a time through DispatchKeyMessage and checks what becomes of it. There
 * are three outcomes: not consumed, consumed with the action to run, or consumed with the action
 * held back, as for some keys during a drag. Each table row gives the message, the modifiers, the
 * capture flag and the kind of window the key was for. The map has to be built first, since
 * without its rows no key matches.
 */
#include "ui/key_dispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/virtual_keys.h"

namespace ui {
namespace {

using K = KeyMessageKind;

// The message holds its kind, the key code and the repeat count, in that order. When
// expectedAction is null, phase and runs are not looked at, and the rows just fill in kPress and
// false.
struct Case {
  const char* label;
  KeyMessage message;
  ModifierState modifiers;
  bool capture;
  KeyTarget target;
  const char* expectedAction;  // null: not consumed
  KeyPhase phase;
  // False with a named action: the key is eaten but its action must not run.
  bool runs;
};

constexpr ModifierState kNone{};
constexpr ModifierState kShift{.shift = true};
constexpr ModifierState kCtrl{.ctrl = true};
constexpr ModifierState kAlt{.alt = true};
constexpr ModifierState kCtrlShift{.ctrl = true, .shift = true};
constexpr auto kMain = KeyTarget::MainWindow;
constexpr auto kModal = KeyTarget::ModalWindow;
constexpr auto kOther = KeyTarget::Elsewhere;
constexpr auto kPress = KeyPhase::Press;
constexpr auto kRelease = KeyPhase::Release;

// With capture on, Esc and Space still run, while Delete and the release of F are eaten. Delete
// runs at repeat counts 1 and 3 but is not consumed at 2, whereas D, in group 2, runs at 2. In a
// modal window the press of D is no action, yet its release still runs as PlayDeckA's release, so
// a press made before the window opened gets its end. The last row's key is 0x144: its low byte is
// 'D', so matching on the low byte alone would fail the row.
const Case kCases[] = {
    {"Esc is always eaten", {K::KeyDown, vk::kEscape, 1}, kNone, false, kMain, "EatEscape", kPress, true},
    {"Esc during a drag still runs",
     {K::KeyDown, vk::kEscape, 1},
     kNone,
     true,
     kMain,
     "EatEscape",
     kPress,
     true},
    {"Space during a drag", {K::KeyDown, vk::kSpace, 1}, kNone, true, kMain, "ShowPlayList", kPress, true},
    {"F10 alone comes as a system key",
     {K::SysKeyDown, vk::kF10, 1},
     kNone,
     false,
     kMain,
     "ResetShiftTempoDeckB",
     kPress,
     true},
    {"Alt+3", {K::SysKeyDown, '3', 1}, kAlt, false, kMain, "Properties", kPress, true},
    {"Alt+W", {K::SysKeyDown, 'W', 1}, kAlt, false, kMain, "CopyTracks", kPress, true},
    {"D down", {K::KeyDown, 'D', 1}, kNone, false, kMain, "PlayDeckA", kPress, true},
    {"D up", {K::KeyUp, 'D', 1}, kNone, false, kMain, "PlayDeckA", kRelease, true},
    {"F up with Shift does not match", {K::KeyUp, 'F', 1}, kShift, false, kMain, nullptr, kPress, false},
    {"F up plain", {K::KeyUp, 'F', 1}, kNone, false, kMain, "EnableCueDeckA", kRelease, true},
    {"F up during a drag is eaten, not run",
     {K::KeyUp, 'F', 1},
     kNone,
     true,
     kMain,
     "EnableCueDeckA",
     kRelease,
     false},
    {"Shift+D sets the cue", {K::KeyDown, 'D', 1}, kShift, false, kMain, "SetCueDeckA", kPress, true},
    {"Shift+D up is in no chain", {K::KeyUp, 'D', 1}, kShift, false, kMain, nullptr, kPress, false},
    {"Delete", {K::KeyDown, vk::kDelete, 1}, kNone, false, kMain, "PL_Delete", kPress, true},
    {"Delete with an even repeat count skips group 1",
     {K::KeyDown, vk::kDelete, 2},
     kNone,
     false,
     kMain,
     nullptr,
     kPress,
     false},
    {"Delete with an odd repeat count",
     {K::KeyDown, vk::kDelete, 3},
     kNone,
     false,
     kMain,
     "PL_Delete",
     kPress,
     true},
    {"F1 with an even repeat count", {K::KeyDown, vk::kF1, 4}, kNone, false, kMain, nullptr, kPress, false},
    {"group 2 ignores the repeat count",
     {K::KeyDown, 'D', 2},
     kNone,
     false,
     kMain,
     "PlayDeckA",
     kPress,
     true},
    {"Delete during a drag is eaten, not run",
     {K::KeyDown, vk::kDelete, 1},
     kNone,
     true,
     kMain,
     "PL_Delete",
     kPress,
     false},
    {"Ctrl+D is unbound", {K::KeyDown, 'D', 1}, kCtrl, false, kMain, nullptr, kPress, false},
    {"E reaches the playlist", {K::KeyDown, 'E', 1}, kNone, false, kMain, nullptr, kPress, false},
    {"Ctrl+Shift+Delete", {K::KeyDown, vk::kDelete, 1}, kCtrlShift, false, kMain, "PL_Clear", kPress, true},
    {"Shift+Left loads", {K::KeyDown, vk::kLeft, 1}, kShift, false, kMain, "LoadDeckA", kPress, true},
    {"Ctrl+Shift+Right ejects",
     {K::KeyDown, vk::kRight, 1},
     kCtrlShift,
     false,
     kMain,
     "EjectDeckB",
     kPress,
     true},
    {"Ctrl+F1 opens about", {K::KeyDown, vk::kF1, 1}, kCtrl, false, kMain, "AboutBransomelle", kPress, true},
    {"slash key", {K::KeyDown, vk::kOem2, 1}, kNone, false, kMain, "SetHotCue4DeckB", kPress, true},
    {"Shift+slash key", {K::KeyDown, vk::kOem2, 1}, kShift, false, kMain, "ClearHotCue4DeckB", kPress, true},
    {"keys in an owned window are no actions",
     {K::KeyDown, 'D', 1},
     kNone,
     false,
     kOther,
     nullptr,
     kPress,
     false},
    {"releases in an owned window are no actions",
     {K::KeyUp, 'D', 1},
     kNone,
     false,
     kOther,
     nullptr,
     kPress,
     false},
    {"presses in a modal window are no actions",
     {K::KeyDown, 'D', 1},
     kNone,
     false,
     kModal,
     nullptr,
     kPress,
     false},
    {"a release in a modal window ends its press",
     {K::KeyUp, 'D', 1},
     kNone,
     false,
     kModal,
     "PlayDeckA",
     kRelease,
     true},
    {"Esc in a modal window reaches it",
     {K::KeyDown, vk::kEscape, 1},
     kNone,
     false,
     kModal,
     nullptr,
     kPress,
     false},
    {"other messages", {K::Other, 'D', 1}, kNone, false, kMain, nullptr, kPress, false},
    {"high bits of the message's key",
     {K::KeyDown, 0x100 + 'D', 1},
     kNone,
     false,
     kMain,
     nullptr,
     kPress,
     false},
};

TEST(DispatchKeyMessage, FollowsTheBindingRules) {
  KeyMap map;
  BuildKeyMap(map);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const KeyDispatch result = DispatchKeyMessage(map, c.message, c.modifiers, c.capture, c.target);
    if (!c.expectedAction) {
      EXPECT_FALSE(result.consumed);
      EXPECT_EQ(result.binding, nullptr);
      // The checks below cannot be made for such a row, as both its binding and its expected name
      // are null.
      continue;
    }
    ASSERT_TRUE(result.consumed);
    // The lines below read through the binding. ASSERT ends the whole test, so rows after a
    // failing one are not tried.
    ASSERT_NE(result.binding, nullptr);
    // A std::string compares the characters, where two char pointers would compare addresses.
    EXPECT_EQ(std::string(result.binding->action), c.expectedAction);
    EXPECT_EQ(result.phase, c.phase);
    EXPECT_EQ(result.runAction, c.runs);
  }
}

TEST(DispatchKeyMessage, AnEmptyMapMatchesNothing) {
  KeyMap empty;
  // The same Esc press is eaten with the full map, so the missing rows alone account for the
  // result.
  EXPECT_FALSE(DispatchKeyMessage(empty, {K::KeyDown, vk::kEscape, 1}, kNone, false, kMain).consumed);
}

}  // namespace
}  // namespace ui
