#pragma once
// The compiled-in key bindings: 88 rows naming an action for a key with the
// Ctrl, Alt and Shift states, the map from action name to row, and the three
// chains the dispatcher tests. Nothing at run time changes them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

struct KeyBinding {
  uint32_t key;    // virtual-key code; only its low byte is compared
  uint32_t ctrl;   // 1: a Ctrl key must be down; 0: both must be up
  uint32_t alt;    // likewise for Alt
  uint32_t shift;  // likewise for Shift
  const char* action;
};

constexpr size_t kKeyBindingCount = 88;

// The rows in table order; a row's index is its KeyAction value.
std::span<const KeyBinding, kKeyBindingCount> KeyBindingTable();

// The actions in table order, so that an action and its row share one number.
enum class KeyAction : uint8_t {
  EatEscape,
  ShowPlayList,
  ExitBransomelle,
  PL_SortMenu,
  PL_Reverse,
  PL_Randomize,
  FindInPL,
  CutTracks,
  CopyTracks,
  PasteTracks,
  PL_SelectAll,
  PL_SelectNone,
  PL_InvertSelection,
  PL_Delete,
  PL_Crop,
  PL_Clear,
  PL_RemoveMissingFiles,
  PL_RemoveDuplicateEntries,
  OpenFolder,
  OpenFiles,
  AddFolder,
  AddFiles,
  LoadPlayList,
  SavePlayList,
  PL_SelectCurrent,
  PreviewArtwork,
  Preferences,
  Properties,
  MoveUp,
  MoveDown,
  AboutBransomelle,
  Changelog,
  Version,
  PlayDeckA,
  PlayDeckB,
  ToggleReverseDeckA,
  ToggleReverseDeckB,
  RewindDeckA,
  FastForwardDeckA,
  RewindDeckB,
  FastForwardDeckB,
  EnableCueDeckA,
  EnableCueDeckB,
  SetCueDeckA,
  SetCueDeckB,
  SetHotCue1DeckA,
  SetHotCue2DeckA,
  SetHotCue3DeckA,
  SetHotCue4DeckA,
  ClearHotCue1DeckA,
  ClearHotCue2DeckA,
  ClearHotCue3DeckA,
  ClearHotCue4DeckA,
  SetHotCue1DeckB,
  SetHotCue2DeckB,
  SetHotCue3DeckB,
  SetHotCue4DeckB,
  ClearHotCue1DeckB,
  ClearHotCue2DeckB,
  ClearHotCue3DeckB,
  ClearHotCue4DeckB,
  DecreaseShiftDeckA,
  IncreaseShiftDeckA,
  DecreaseShiftSmallDeckA,
  IncreaseShiftSmallDeckA,
  DecreaseTempoDeckA,
  IncreaseTempoDeckA,
  DecreaseTempoSmallDeckA,
  IncreaseTempoSmallDeckA,
  DecreaseShiftDeckB,
  IncreaseShiftDeckB,
  DecreaseShiftSmallDeckB,
  IncreaseShiftSmallDeckB,
  DecreaseTempoDeckB,
  IncreaseTempoDeckB,
  DecreaseTempoSmallDeckB,
  IncreaseTempoSmallDeckB,
  ResetShiftTempoDeckA,
  ResetShiftTempoDeckB,
  FaderDeckA,
  FaderDeckB,
  FaderSmallDeckA,
  FaderSmallDeckB,
  ResetFader,
  LoadDeckA,
  LoadDeckB,
  EjectDeckA,
  EjectDeckB,
};

KeyAction ActionOfRow(const KeyBinding* row);

// The Ctrl, Alt and Shift states as the dispatcher reads them; a left or a
// right modifier key counts alike.
struct ModifierState {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// From action name to row, ordered by byte-wise comparison of the names and
// searched by bisection. The names and rows are the table's own; the map
// owns neither.
class KeyMap {
 public:
  using Entry = std::pair<std::string_view, const KeyBinding*>;

  void Clear() { entries_.clear(); }
  void Append(const KeyBinding* row) { entries_.emplace_back(row->action, row); }
  // Sorts by name and drops every entry whose name equals the one before it.
  void SortAndDropDuplicates();
  // The row of the action, or null.
  const KeyBinding* Find(std::string_view action) const;
  size_t size() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Fills the map from the 88 rows in table order and orders it.
KeyMap& BuildKeyMap(KeyMap& map);

// True when the action is in the map and the Ctrl, Alt and Shift states all
// equal the row's flags.
bool ActionModifiersMatch(const KeyMap& map, std::string_view action, ModifierState modifiers);

// The chains, in the order the dispatcher tests them. Key-downs whose repeat
// count is odd test group 1 and then group 2; even ones test group 2 only.
std::span<const KeyAction> KeyDownGroup1();
std::span<const KeyAction> KeyDownGroup2();
std::span<const KeyAction> KeyUpChain();

}  // namespace ui
