/*
 * Feeds key messages to DispatchKeyMessage and checks four answers: whether the message is
 * consumed, which binding it matched, whether it is a press or a release, and whether the action
 * really runs. The KeyMap supplies the rows, while DispatchedPresses carries a press that ran over
 * to the release that ends it. The single cases start with fresh memory each and plant an earlier
 * press by hand. The sequences share one memory over their steps, so they also check that
 * dispatching itself stores and clears presses.
 */
#include "ui/keys/key_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

using K = KeyMessageKind;

struct Case {
  const char* label;
  // Kind, key code and repeat count, in that order.
  KeyMessage message;
  ModifierState modifiers;
  // True stands for a drag in progress. A matching key is still consumed then, but Delete or the
  // release of F does not run, while Esc and Space do.
  bool capture;
  KeyTarget target;
  const char* expectedAction;  // null: not consumed
  // This and runs are read only when expectedAction is set; in the other rows kPress and false
  // just fill the place.
  KeyPhase phase;
  bool runs;
  // Has to be a name in the map, since it is looked up with Find, which gives null for unknown
  // names.
  const char* pressRan = nullptr;  // the row whose press ran before the message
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

// Delete is in group 1, which takes a press only when its repeat count is odd: 1 and 3 match, 2
// does not and the message goes on unconsumed. D is in group 2 and matches with a count of 2 as
// well. In the main window a release that matches is consumed even when its press never ran, but
// in a modal or owned window it is consumed only if that press ran. The key is compared whole:
// 0x100 + 'D' is 0x144, not 0x44, so it matches nothing.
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
    {"D up", {K::KeyUp, 'D', 1}, kNone, false, kMain, "PlayDeckA", kRelease, true, "PlayDeckA"},
    {"D up without its press is eaten, not run",
     {K::KeyUp, 'D', 1},
     kNone,
     false,
     kMain,
     "PlayDeckA",
     kRelease,
     false},
    {"Z up after Shift+Z is no hot-cue release",
     {K::KeyUp, 'Z', 1},
     kNone,
     false,
     kMain,
     "SetHotCue1DeckA",
     kRelease,
     false,
     "ClearHotCue1DeckA"},
    {"F up with Shift does not match",
     {K::KeyUp, 'F', 1},
     kShift,
     false,
     kMain,
     nullptr,
     kPress,
     false,
     "EnableCueDeckA"},
    {"F up plain",
     {K::KeyUp, 'F', 1},
     kNone,
     false,
     kMain,
     "EnableCueDeckA",
     kRelease,
     true,
     "EnableCueDeckA"},
    {"F up during a drag is eaten, not run",
     {K::KeyUp, 'F', 1},
     kNone,
     true,
     kMain,
     "EnableCueDeckA",
     kRelease,
     false,
     "EnableCueDeckA"},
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
    {"a release in an owned window ends its press",
     {K::KeyUp, 'D', 1},
     kNone,
     false,
     kOther,
     "PlayDeckA",
     kRelease,
     true,
     "PlayDeckA"},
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
     true,
     "PlayDeckA"},
    {"a release in a modal window without its press reaches it",
     {K::KeyUp, 'Z', 1},
     kNone,
     false,
     kModal,
     nullptr,
     kPress,
     false},
    {"the chooser's shortcut let go of F last",
     {K::KeyUp, 'F', 1},
     kNone,
     false,
     kModal,
     nullptr,
     kPress,
     false,
     "AddFolder"},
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
    DispatchedPresses presses;
    // The memory has to tell rows apart, not just keys. Shift+Z remembers ClearHotCue1DeckA, so a
    // later plain release of Z, which matches SetHotCue1DeckA, is eaten without running it.
    if (c.pressRan) presses.Remember(map.Find(c.pressRan));
    const KeyDispatch result = DispatchKeyMessage(map, c.message, c.modifiers, c.capture, c.target, presses);
    if (!c.expectedAction) {
      EXPECT_FALSE(result.consumed);
      EXPECT_EQ(result.binding, nullptr);
      continue;
    }
    // ASSERT leaves the whole test, so the first such failure hides the cases after it; going on
    // would read the action through a null binding.
    ASSERT_TRUE(result.consumed);
    ASSERT_NE(result.binding, nullptr);
    EXPECT_EQ(std::string(result.binding->action), c.expectedAction);
    EXPECT_EQ(result.phase, c.phase);
    EXPECT_EQ(result.runAction, c.runs);
  }
}

// Esc has no special case outside the map: it is eaten in the main window because of its EatEscape
// row, and without that row the message passes.
TEST(DispatchKeyMessage, AnEmptyMapMatchesNothing) {
  KeyMap empty;
  DispatchedPresses presses;
  EXPECT_FALSE(
      DispatchKeyMessage(empty, {K::KeyDown, vk::kEscape, 1}, kNone, false, kMain, presses).consumed);
}

// Sequences of messages through one dispatcher memory: a release runs once,
// and only after its own press ran.
struct Step {
  KeyMessage message;
  ModifierState modifiers;
  bool capture;
  KeyTarget target;
  bool consumed;
  // With consumed true and null here, the key is eaten and nothing happens.
  const char* runs;  // the action that runs, or null
};

struct Sequence {
  const char* label;
  std::vector<Step> steps;
};

TEST(DispatchKeyMessage, AReleaseRunsOnceAndOnlyAfterItsPress) {
  // Holding Z sends a second press and runs the action twice, yet the release runs once and a
  // second release in the modal window is not consumed. After F, a release under Shift matches no
  // row and is not consumed, but it still ends the memory: the next plain release in the main
  // window is eaten without running. A press held back by a drag is not remembered either, so the
  // release of D runs nothing even though the drag is over by then.
  const Sequence sequences[] = {
      {"typed into a modal window",
       {{{K::KeyDown, 'Z', 1}, kNone, false, kModal, false, nullptr},
        {{K::KeyUp, 'Z', 1}, kNone, false, kModal, false, nullptr}}},
      {"held while a modal window opens, let go of inside it",
       {{{K::KeyDown, 'Z', 1}, kNone, false, kMain, true, "SetHotCue1DeckA"},
        {{K::KeyDown, 'Z', 1}, kNone, false, kMain, true, "SetHotCue1DeckA"},
        {{K::KeyUp, 'Z', 1}, kNone, false, kModal, true, "SetHotCue1DeckA"},
        {{K::KeyUp, 'Z', 1}, kNone, false, kModal, false, nullptr}}},
      {"Ctrl+Shift+F, then Ctrl and Shift let go of before F",
       {{{K::KeyDown, 'F', 1}, kCtrlShift, false, kMain, true, "AddFolder"},
        {{K::KeyUp, vk::kControl, 1}, kShift, false, kModal, false, nullptr},
        {{K::KeyUp, vk::kShift, 1}, kNone, false, kModal, false, nullptr},
        {{K::KeyUp, 'F', 1}, kNone, false, kModal, false, nullptr}}},
      {"a release under Shift ends the key's memory",
       {{{K::KeyDown, 'F', 1}, kNone, false, kMain, true, "EnableCueDeckA"},
        {{K::KeyUp, 'F', 1}, kShift, false, kMain, false, nullptr},
        {{K::KeyUp, 'F', 1}, kNone, false, kMain, true, nullptr},
        {{K::KeyDown, 'F', 1}, kNone, false, kMain, true, "EnableCueDeckA"},
        {{K::KeyUp, 'F', 1}, kNone, false, kMain, true, "EnableCueDeckA"}}},
      {"a press held back by the capture has no release",
       {{{K::KeyDown, 'D', 1}, kNone, true, kMain, true, nullptr},
        {{K::KeyUp, 'D', 1}, kNone, false, kMain, true, nullptr}}},
      {"pressed in the main window, let go of in an owned window",
       {{{K::KeyDown, 'J', 1}, kNone, false, kMain, true, "EnableCueDeckB"},
        {{K::KeyUp, 'J', 1}, kNone, false, kOther, true, "EnableCueDeckB"}}},
  };
  KeyMap map;
  BuildKeyMap(map);
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.label);
    // Lives for one whole sequence and is made anew for the next, so no press leaks between them.
    DispatchedPresses presses;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = sequence.steps[i];
      const KeyDispatch result =
          DispatchKeyMessage(map, step.message, step.modifiers, step.capture, step.target, presses);
      EXPECT_EQ(result.consumed, step.consumed);
      // runAction counts only on a consumed result. Testing consumed first also keeps the line
      // below from reading the null binding of an unconsumed one.
      const bool ran = result.consumed && result.runAction;
      EXPECT_EQ(ran ? std::string(result.binding->action) : std::string(), step.runs ? step.runs : "");
    }
  }
}

}  // namespace
}  // namespace ui
