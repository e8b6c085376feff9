/*
 * Supplies the fixed key bindings and the lookups over them. BuildKeyMap appends a pointer to each
 * table row to a KeyMap and then sorts it by action name; after that Find and ActionModifiersMatch
 * answer by name, while ActionOfRow gets from a row pointer back to its action by position. The
 * three chains hold actions rather than rows, and their order is the order of testing. The tables
 * are constants with static storage, so pointers and spans into them stay valid for the whole run.
 */
#include "ui/keys/key_bindings.h"

#include <algorithm>
#include <array>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

using namespace vk;

// Row order must follow KeyAction exactly, since table lookups and ActionOfRow convert between
// index and action. A row left out would still compile: the later ones would shift and the array
// would end in a zero row with a null name. Rows may share a key when their flags differ, as
// Delete does five times, from PL_Delete with no modifier to PL_Clear with Ctrl and Shift.
constexpr std::array<KeyBinding, kKeyBindingCount> kRows = {{
    {kEscape, 0, 0, 0, "EatEscape"},
    {kSpace, 0, 0, 0, "ShowPlayList"},
    {'Q', 1, 0, 0, "ExitBransomelle"},
    {'S', 1, 0, 0, "PL_SortMenu"},
    {'R', 1, 0, 0, "PL_Reverse"},
    {'R', 1, 0, 1, "PL_Randomize"},
    {'G', 1, 0, 1, "FindInPL"},
    {'W', 1, 0, 0, "CutTracks"},
    {'W', 0, 1, 0, "CopyTracks"},
    {'Y', 1, 0, 0, "PasteTracks"},
    {'A', 1, 0, 0, "PL_SelectAll"},
    {'N', 1, 0, 0, "PL_SelectNone"},
    {'I', 1, 0, 0, "PL_InvertSelection"},
    {kDelete, 0, 0, 0, "PL_Delete"},
    {kDelete, 1, 0, 0, "PL_Crop"},
    {kDelete, 1, 0, 1, "PL_Clear"},
    {kDelete, 0, 1, 0, "PL_RemoveMissingFiles"},
    {kDelete, 0, 0, 1, "PL_RemoveDuplicateEntries"},
    {'F', 1, 0, 0, "OpenFolder"},
    {'O', 1, 0, 0, "OpenFiles"},
    {'F', 1, 0, 1, "AddFolder"},
    {'O', 1, 0, 1, "AddFiles"},
    {'L', 1, 0, 0, "LoadPlayList"},
    {'S', 1, 0, 1, "SavePlayList"},
    {'E', 0, 0, 0, "PL_SelectCurrent"},
    {'A', 1, 0, 1, "PreviewArtwork"},
    {'P', 1, 0, 0, "Preferences"},
    {'3', 0, 1, 0, "Properties"},
    {kUp, 0, 1, 0, "MoveUp"},
    {kDown, 0, 1, 0, "MoveDown"},
    {kF1, 1, 0, 0, "AboutBransomelle"},
    {kF2, 1, 0, 0, "Changelog"},
    {kF3, 1, 0, 0, "Version"},
    {'D', 0, 0, 0, "PlayDeckA"},
    {'K', 0, 0, 0, "PlayDeckB"},
    {'A', 0, 0, 1, "ToggleReverseDeckA"},
    {'L', 0, 0, 1, "ToggleReverseDeckB"},
    {'A', 0, 0, 0, "RewindDeckA"},
    {'S', 0, 0, 0, "FastForwardDeckA"},
    {'L', 0, 0, 0, "RewindDeckB"},
    {kOem1, 0, 0, 0, "FastForwardDeckB"},
    {'F', 0, 0, 0, "EnableCueDeckA"},
    {'J', 0, 0, 0, "EnableCueDeckB"},
    {'D', 0, 0, 1, "SetCueDeckA"},
    {'K', 0, 0, 1, "SetCueDeckB"},
    {'Z', 0, 0, 0, "SetHotCue1DeckA"},
    {'X', 0, 0, 0, "SetHotCue2DeckA"},
    {'C', 0, 0, 0, "SetHotCue3DeckA"},
    {'V', 0, 0, 0, "SetHotCue4DeckA"},
    {'Z', 0, 0, 1, "ClearHotCue1DeckA"},
    {'X', 0, 0, 1, "ClearHotCue2DeckA"},
    {'C', 0, 0, 1, "ClearHotCue3DeckA"},
    {'V', 0, 0, 1, "ClearHotCue4DeckA"},
    {'M', 0, 0, 0, "SetHotCue1DeckB"},
    {kOemComma, 0, 0, 0, "SetHotCue2DeckB"},
    {kOemPeriod, 0, 0, 0, "SetHotCue3DeckB"},
    {kOem2, 0, 0, 0, "SetHotCue4DeckB"},
    {'M', 0, 0, 1, "ClearHotCue1DeckB"},
    {kOemComma, 0, 0, 1, "ClearHotCue2DeckB"},
    {kOemPeriod, 0, 0, 1, "ClearHotCue3DeckB"},
    {kOem2, 0, 0, 1, "ClearHotCue4DeckB"},
    {kF1, 0, 0, 0, "DecreaseShiftDeckA"},
    {kF2, 0, 0, 0, "IncreaseShiftDeckA"},
    {kF1, 0, 0, 1, "DecreaseShiftSmallDeckA"},
    {kF2, 0, 0, 1, "IncreaseShiftSmallDeckA"},
    {kF3, 0, 0, 0, "DecreaseTempoDeckA"},
    {kF4, 0, 0, 0, "IncreaseTempoDeckA"},
    {kF3, 0, 0, 1, "DecreaseTempoSmallDeckA"},
    {kF4, 0, 0, 1, "IncreaseTempoSmallDeckA"},
    {kF5, 0, 0, 0, "DecreaseShiftDeckB"},
    {kF6, 0, 0, 0, "IncreaseShiftDeckB"},
    {kF5, 0, 0, 1, "DecreaseShiftSmallDeckB"},
    {kF6, 0, 0, 1, "IncreaseShiftSmallDeckB"},
    {kF7, 0, 0, 0, "DecreaseTempoDeckB"},
    {kF8, 0, 0, 0, "IncreaseTempoDeckB"},
    {kF7, 0, 0, 1, "DecreaseTempoSmallDeckB"},
    {kF8, 0, 0, 1, "IncreaseTempoSmallDeckB"},
    {kF9, 0, 0, 0, "ResetShiftTempoDeckA"},
    {kF10, 0, 0, 0, "ResetShiftTempoDeckB"},
    {'G', 0, 0, 0, "FaderDeckA"},
    {'H', 0, 0, 0, "FaderDeckB"},
    {'G', 0, 0, 1, "FaderSmallDeckA"},
    {'H', 0, 0, 1, "FaderSmallDeckB"},
    {'R', 0, 0, 0, "ResetFader"},
    {kLeft, 0, 0, 1, "LoadDeckA"},
    {kRight, 0, 0, 1, "LoadDeckB"},
    {kLeft, 1, 0, 1, "EjectDeckA"},
    {kRight, 1, 0, 1, "EjectDeckB"},
}};

using A = KeyAction;

// Tested only for odd repeat counts. The rows on F1 are all in this group, so an F1 key-down with
// a count of 2 matches nothing.
constexpr A kGroup1[] = {
    A::PL_Delete,
    A::PL_Crop,
    A::PL_Clear,
    A::PL_RemoveMissingFiles,
    A::PL_RemoveDuplicateEntries,
    A::MoveUp,
    A::MoveDown,
    A::AboutBransomelle,
    A::Changelog,
    A::Version,
    A::DecreaseShiftDeckA,
    A::IncreaseShiftDeckA,
    A::DecreaseShiftSmallDeckA,
    A::IncreaseShiftSmallDeckA,
    A::DecreaseTempoDeckA,
    A::IncreaseTempoDeckA,
    A::DecreaseTempoSmallDeckA,
    A::IncreaseTempoSmallDeckA,
    A::DecreaseShiftDeckB,
    A::IncreaseShiftDeckB,
    A::DecreaseShiftSmallDeckB,
    A::IncreaseShiftSmallDeckB,
    A::DecreaseTempoDeckB,
    A::IncreaseTempoDeckB,
    A::DecreaseTempoSmallDeckB,
    A::IncreaseTempoSmallDeckB,
    A::ResetShiftTempoDeckA,
    A::ResetShiftTempoDeckB,
    A::LoadDeckA,
    A::LoadDeckB,
    A::EjectDeckA,
    A::EjectDeckB,
};

// Tested for even counts too, and for odd ones after group 1 finds nothing. No action stands in
// both groups.
constexpr A kGroup2[] = {
    A::EatEscape,          A::ShowPlayList,       A::ExitBransomelle,   A::PL_SortMenu,
    A::PL_Reverse,         A::PL_Randomize,       A::FindInPL,          A::CutTracks,
    A::CopyTracks,         A::PasteTracks,        A::PL_SelectAll,      A::PL_SelectNone,
    A::PL_InvertSelection, A::PreviewArtwork,     A::OpenFolder,        A::OpenFiles,
    A::AddFolder,          A::AddFiles,           A::LoadPlayList,      A::SavePlayList,
    A::Preferences,        A::Properties,         A::PlayDeckA,         A::PlayDeckB,
    A::ToggleReverseDeckA, A::ToggleReverseDeckB, A::RewindDeckA,       A::FastForwardDeckA,
    A::RewindDeckB,        A::FastForwardDeckB,   A::EnableCueDeckA,    A::EnableCueDeckB,
    A::SetCueDeckA,        A::SetCueDeckB,        A::SetHotCue1DeckA,   A::SetHotCue2DeckA,
    A::SetHotCue3DeckA,    A::SetHotCue4DeckA,    A::ClearHotCue1DeckA, A::ClearHotCue2DeckA,
    A::ClearHotCue3DeckA,  A::ClearHotCue4DeckA,  A::SetHotCue1DeckB,   A::SetHotCue2DeckB,
    A::SetHotCue3DeckB,    A::SetHotCue4DeckB,    A::ClearHotCue1DeckB, A::ClearHotCue2DeckB,
    A::ClearHotCue3DeckB,  A::ClearHotCue4DeckB,  A::FaderDeckA,        A::FaderDeckB,
    A::FaderSmallDeckA,    A::FaderSmallDeckB,    A::ResetFader,
};

// Each of these is in group 2 as well, so its press is found at any repeat count. Their rows have
// all three flags at 0, so a key-up with Shift still down matches none of them.
constexpr A kKeyUp[] = {
    A::PlayDeckA,       A::PlayDeckB,        A::RewindDeckA,     A::FastForwardDeckA,
    A::RewindDeckB,     A::FastForwardDeckB, A::EnableCueDeckA,  A::EnableCueDeckB,
    A::SetHotCue1DeckA, A::SetHotCue2DeckA,  A::SetHotCue3DeckA, A::SetHotCue4DeckA,
    A::SetHotCue1DeckB, A::SetHotCue2DeckB,  A::SetHotCue3DeckB, A::SetHotCue4DeckB,
};

}  // namespace

std::span<const KeyBinding, kKeyBindingCount> KeyBindingTable() { return kRows; }

// Takes the distance from the first row, so row must point into kRows itself, not at a copy. The
// row at index 2 gives ExitBransomelle.
KeyAction ActionOfRow(const KeyBinding* row) { return static_cast<KeyAction>(row - kRows.data()); }

// Must run after the last Append and before Find, whose bisection relies on the order.
void KeyMap::SortAndDropDuplicates() {
  if (entries_.size() <= 1) return;
  // Stable, so among equal names the one appended first stays in front and is the one std::unique
  // keeps.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.first < b.first; });
  auto last = std::unique(entries_.begin(), entries_.end(),
                          [](const Entry& a, const Entry& b) { return a.first == b.first; });
  entries_.erase(last, entries_.end());
}

const KeyBinding* KeyMap::Find(std::string_view action) const {
  // The comparison must agree with the one used for sorting. It goes by bytes, so PL_Reverse comes
  // before PlayDeckA: L is less than l.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), action,
                             [](const Entry& entry, std::string_view name) { return entry.first < name; });
  // The bisection stops at the first name not less than the wanted one, which may be a different
  // name: PlayDeck would stop at PlayDeckA, and the result is null.
  if (it == entries_.end() || it->first != action) return nullptr;
  return it->second;
}

// Clearing first lets a filled map be built again. The 88 names all differ, so no row is lost as a
// duplicate.
KeyMap& BuildKeyMap(KeyMap& map) {
  map.Clear();
  for (const KeyBinding& row : kRows) map.Append(&row);
  map.SortAndDropDuplicates();
  return map;
}

bool ActionModifiersMatch(const KeyMap& map, std::string_view action, ModifierState modifiers) {
  const KeyBinding* row = map.Find(action);
  if (!row) return false;
  // Each flag must agree in both directions: Ctrl+Shift+R fits PL_Randomize but not PL_Reverse,
  // whose shift flag is 0.
  return (row->ctrl != 0) == modifiers.ctrl && (row->alt != 0) == modifiers.alt &&
         (row->shift != 0) == modifiers.shift;
}

std::span<const KeyAction> KeyDownGroup1() { return kGroup1; }
std::span<const KeyAction> KeyDownGroup2() { return kGroup2; }
std::span<const KeyAction> KeyUpChain() { return kKeyUp; }

}  // namespace ui
