/*
 * Pins down the table of key bindings, the chains of action numbers that point into it and the map
 * that finds a row by its name. An action's number is its row's position, so a chain entry cast to
 * an index leads to the row, and the row's address leads back to the number. The table tests check
 * rows and chains against lists written out here by hand. The map tests build a KeyMap from the
 * same table and expect lookups to return the table's own rows, whose modifier flags are then
 * compared with the keys held.
 */
#include "ui/keys/key_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

// Uses each KeyAction as an index into the table, so that a failed comparison prints names instead
// of numbers. The index is not range-checked: a chain may only hold actions below the table's
// size.
std::vector<std::string> Names(std::span<const KeyAction> chain) {
  std::vector<std::string> names;
  for (KeyAction action : chain) names.push_back(KeyBindingTable()[static_cast<size_t>(action)].action);
  return names;
}

TEST(KeyBindingTable, HasEightyEightRowsWithUniqueNamesAndKeys) {
  auto table = KeyBindingTable();
  ASSERT_EQ(table.size(), 88u);
  std::set<std::string> names;
  // One entry for each key with its three modifier flags. Ctrl+R and Ctrl+Shift+R may both be
  // bound, as {'R', 1, 0, 0} and {'R', 1, 0, 1}; a second row with the same four values would
  // answer to the same key press.
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> keys;
  for (const KeyBinding& row : table) {
    EXPECT_TRUE(names.insert(row.action).second) << "duplicate name " << row.action;
    // Only the low byte goes into the set, and the bound of 0x100 below makes sure the mask cuts
    // nothing off. Without that bound 0x144 and 0x44 would count as one key here although they are
    // different numbers.
    EXPECT_TRUE(keys.insert({row.key & 0xFF, row.ctrl, row.alt, row.shift}).second)
        << "duplicate key of " << row.action;
    EXPECT_LT(row.key, 0x100u) << row.action;
    EXPECT_LE(row.ctrl, 1u);
    EXPECT_LE(row.alt, 1u);
    EXPECT_LE(row.shift, 1u);
    // The loop has to take rows by reference: the position is worked out from the row's address,
    // and a copy would lie outside the table.
    EXPECT_EQ(ActionOfRow(&row), static_cast<KeyAction>(&row - table.data()));
  }
}

// Every row as literal values, in table order: a slip in a key code, a
// modifier flag, a row's position (which is its action number) or its
// dispatch group shows here by name. Group 0 is a row no key-down group tests.
TEST(KeyBindingTable, EveryRowByLiteralValues) {
  struct Row {
    const char* action;
    uint32_t key, ctrl, alt, shift;
    // The key-down group that lists the row. The dispatcher takes group 1 only on odd repeat
    // counts while group 2 ignores the count, so a row moved between them reacts differently to a
    // message with a count of 2.
    int group;
    bool keyUp;
  } const rows[] = {
      {"EatEscape", 0x1B, 0, 0, 0, 2, false},
      {"ShowPlayList", 0x20, 0, 0, 0, 2, false},
      {"ExitBransomelle", 'Q', 1, 0, 0, 2, false},
      {"PL_SortMenu", 'S', 1, 0, 0, 2, false},
      {"PL_Reverse", 'R', 1, 0, 0, 2, false},
      {"PL_Randomize", 'R', 1, 0, 1, 2, false},
      {"FindInPL", 'G', 1, 0, 1, 2, false},
      {"CutTracks", 'W', 1, 0, 0, 2, false},
      {"CopyTracks", 'W', 0, 1, 0, 2, false},
      {"PasteTracks", 'Y', 1, 0, 0, 2, false},
      {"PL_SelectAll", 'A', 1, 0, 0, 2, false},
      {"PL_SelectNone", 'N', 1, 0, 0, 2, false},
      {"PL_InvertSelection", 'I', 1, 0, 0, 2, false},
      {"PL_Delete", 0x2E, 0, 0, 0, 1, false},
      {"PL_Crop", 0x2E, 1, 0, 0, 1, false},
      {"PL_Clear", 0x2E, 1, 0, 1, 1, false},
      {"PL_RemoveMissingFiles", 0x2E, 0, 1, 0, 1, false},
      {"PL_RemoveDuplicateEntries", 0x2E, 0, 0, 1, 1, false},
      {"OpenFolder", 'F', 1, 0, 0, 2, false},
      {"OpenFiles", 'O', 1, 0, 0, 2, false},
      {"AddFolder", 'F', 1, 0, 1, 2, false},
      {"AddFiles", 'O', 1, 0, 1, 2, false},
      {"LoadPlayList", 'L', 1, 0, 0, 2, false},
      {"SavePlayList", 'S', 1, 0, 1, 2, false},
      {"PL_SelectCurrent", 'E', 0, 0, 0, 0, false},
      {"PreviewArtwork", 'A', 1, 0, 1, 2, false},
      {"Preferences", 'P', 1, 0, 0, 2, false},
      {"Properties", '3', 0, 1, 0, 2, false},
      {"MoveUp", 0x26, 0, 1, 0, 1, false},
      {"MoveDown", 0x28, 0, 1, 0, 1, false},
      {"AboutBransomelle", 0x70, 1, 0, 0, 1, false},
      {"Changelog", 0x71, 1, 0, 0, 1, false},
      {"Version", 0x72, 1, 0, 0, 1, false},
      {"PlayDeckA", 'D', 0, 0, 0, 2, true},
      {"PlayDeckB", 'K', 0, 0, 0, 2, true},
      {"ToggleReverseDeckA", 'A', 0, 0, 1, 2, false},
      {"ToggleReverseDeckB", 'L', 0, 0, 1, 2, false},
      {"RewindDeckA", 'A', 0, 0, 0, 2, true},
      {"FastForwardDeckA", 'S', 0, 0, 0, 2, true},
      {"RewindDeckB", 'L', 0, 0, 0, 2, true},
      {"FastForwardDeckB", 0xBA, 0, 0, 0, 2, true},
      {"EnableCueDeckA", 'F', 0, 0, 0, 2, true},
      {"EnableCueDeckB", 'J', 0, 0, 0, 2, true},
      {"SetCueDeckA", 'D', 0, 0, 1, 2, false},
      {"SetCueDeckB", 'K', 0, 0, 1, 2, false},
      {"SetHotCue1DeckA", 'Z', 0, 0, 0, 2, true},
      {"SetHotCue2DeckA", 'X', 0, 0, 0, 2, true},
      {"SetHotCue3DeckA", 'C', 0, 0, 0, 2, true},
      {"SetHotCue4DeckA", 'V', 0, 0, 0, 2, true},
      {"ClearHotCue1DeckA", 'Z', 0, 0, 1, 2, false},
      {"ClearHotCue2DeckA", 'X', 0, 0, 1, 2, false},
      {"ClearHotCue3DeckA", 'C', 0, 0, 1, 2, false},
      {"ClearHotCue4DeckA", 'V', 0, 0, 1, 2, false},
      {"SetHotCue1DeckB", 'M', 0, 0, 0, 2, true},
      {"SetHotCue2DeckB", 0xBC, 0, 0, 0, 2, true},
      {"SetHotCue3DeckB", 0xBE, 0, 0, 0, 2, true},
      {"SetHotCue4DeckB", 0xBF, 0, 0, 0, 2, true},
      {"ClearHotCue1DeckB", 'M', 0, 0, 1, 2, false},
      {"ClearHotCue2DeckB", 0xBC, 0, 0, 1, 2, false},
      {"ClearHotCue3DeckB", 0xBE, 0, 0, 1, 2, false},
      {"ClearHotCue4DeckB", 0xBF, 0, 0, 1, 2, false},
      {"DecreaseShiftDeckA", 0x70, 0, 0, 0, 1, false},
      {"IncreaseShiftDeckA", 0x71, 0, 0, 0, 1, false},
      {"DecreaseShiftSmallDeckA", 0x70, 0, 0, 1, 1, false},
      {"IncreaseShiftSmallDeckA", 0x71, 0, 0, 1, 1, false},
      {"DecreaseTempoDeckA", 0x72, 0, 0, 0, 1, false},
      {"IncreaseTempoDeckA", 0x73, 0, 0, 0, 1, false},
      {"DecreaseTempoSmallDeckA", 0x72, 0, 0, 1, 1, false},
      {"IncreaseTempoSmallDeckA", 0x73, 0, 0, 1, 1, false},
      {"DecreaseShiftDeckB", 0x74, 0, 0, 0, 1, false},
      {"IncreaseShiftDeckB", 0x75, 0, 0, 0, 1, false},
      {"DecreaseShiftSmallDeckB", 0x74, 0, 0, 1, 1, false},
      {"IncreaseShiftSmallDeckB", 0x75, 0, 0, 1, 1, false},
      {"DecreaseTempoDeckB", 0x76, 0, 0, 0, 1, false},
      {"IncreaseTempoDeckB", 0x77, 0, 0, 0, 1, false},
      {"DecreaseTempoSmallDeckB", 0x76, 0, 0, 1, 1, false},
      {"IncreaseTempoSmallDeckB", 0x77, 0, 0, 1, 1, false},
      {"ResetShiftTempoDeckA", 0x78, 0, 0, 0, 1, false},
      {"ResetShiftTempoDeckB", 0x79, 0, 0, 0, 1, false},
      {"FaderDeckA", 'G', 0, 0, 0, 2, false},
      {"FaderDeckB", 'H', 0, 0, 0, 2, false},
      {"FaderSmallDeckA", 'G', 0, 0, 1, 2, false},
      {"FaderSmallDeckB", 'H', 0, 0, 1, 2, false},
      {"ResetFader", 'R', 0, 0, 0, 2, false},
      {"LoadDeckA", 0x25, 0, 0, 1, 1, false},
      {"LoadDeckB", 0x27, 0, 0, 1, 1, false},
      {"EjectDeckA", 0x25, 1, 0, 1, 1, false},
      {"EjectDeckB", 0x27, 1, 0, 1, 1, false},
  };
  // A change of kKeyBindingCount does not compile until this list has as many lines. A binding
  // added in the middle shifts the number of each action after it, so its line must go to the same
  // position here.
  static_assert(std::size(rows) == kKeyBindingCount);

  auto inChain = [](std::span<const KeyAction> chain, KeyAction action) {
    return std::find(chain.begin(), chain.end(), action) != chain.end();
  };
  auto table = KeyBindingTable();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& want = rows[i];
    const KeyBinding& row = table[i];
    SCOPED_TRACE(want.action);
    EXPECT_STREQ(row.action, want.action);
    EXPECT_EQ(row.key, want.key);
    EXPECT_EQ(std::make_tuple(row.ctrl, row.alt, row.shift),
              std::make_tuple(want.ctrl, want.alt, want.shift));
    const KeyAction action = static_cast<KeyAction>(i);
    // Group 1 is asked first, so a row listed in both groups would come out as 1; the multiset
    // count in the next test rules that out. EatEscape, number 0, is found in the second chain and
    // gives 2; PL_SelectCurrent, number 24, is in neither and gives 0.
    const int group = inChain(KeyDownGroup1(), action) ? 1 : inChain(KeyDownGroup2(), action) ? 2 : 0;
    EXPECT_EQ(group, want.group);
    EXPECT_EQ(inChain(KeyUpChain(), action), want.keyUp);
  }
}

// Membership is checked row by row above; comparing whole vectors here adds the order within each
// chain and catches a member listed twice.
TEST(KeyBindingTable, ChainsNameTheirMembersInOrder) {
  const std::vector<std::string> group1 = {"PL_Delete",
                                           "PL_Crop",
                                           "PL_Clear",
                                           "PL_RemoveMissingFiles",
                                           "PL_RemoveDuplicateEntries",
                                           "MoveUp",
                                           "MoveDown",
                                           "AboutBransomelle",
                                           "Changelog",
                                           "Version",
                                           "DecreaseShiftDeckA",
                                           "IncreaseShiftDeckA",
                                           "DecreaseShiftSmallDeckA",
                                           "IncreaseShiftSmallDeckA",
                                           "DecreaseTempoDeckA",
                                           "IncreaseTempoDeckA",
                                           "DecreaseTempoSmallDeckA",
                                           "IncreaseTempoSmallDeckA",
                                           "DecreaseShiftDeckB",
                                           "IncreaseShiftDeckB",
                                           "DecreaseShiftSmallDeckB",
                                           "IncreaseShiftSmallDeckB",
                                           "DecreaseTempoDeckB",
                                           "IncreaseTempoDeckB",
                                           "DecreaseTempoSmallDeckB",
                                           "IncreaseTempoSmallDeckB",
                                           "ResetShiftTempoDeckA",
                                           "ResetShiftTempoDeckB",
                                           "LoadDeckA",
                                           "LoadDeckB",
                                           "EjectDeckA",
                                           "EjectDeckB"};
  // Not simply table order: PreviewArtwork is row 25 but stands before OpenFolder, row 18. Sorting
  // the chain by action number would fail here.
  const std::vector<std::string> group2 = {
      "EatEscape",          "ShowPlayList",       "ExitBransomelle",   "PL_SortMenu",
      "PL_Reverse",         "PL_Randomize",       "FindInPL",          "CutTracks",
      "CopyTracks",         "PasteTracks",        "PL_SelectAll",      "PL_SelectNone",
      "PL_InvertSelection", "PreviewArtwork",     "OpenFolder",        "OpenFiles",
      "AddFolder",          "AddFiles",           "LoadPlayList",      "SavePlayList",
      "Preferences",        "Properties",         "PlayDeckA",         "PlayDeckB",
      "ToggleReverseDeckA", "ToggleReverseDeckB", "RewindDeckA",       "FastForwardDeckA",
      "RewindDeckB",        "FastForwardDeckB",   "EnableCueDeckA",    "EnableCueDeckB",
      "SetCueDeckA",        "SetCueDeckB",        "SetHotCue1DeckA",   "SetHotCue2DeckA",
      "SetHotCue3DeckA",    "SetHotCue4DeckA",    "ClearHotCue1DeckA", "ClearHotCue2DeckA",
      "ClearHotCue3DeckA",  "ClearHotCue4DeckA",  "SetHotCue1DeckB",   "SetHotCue2DeckB",
      "SetHotCue3DeckB",    "SetHotCue4DeckB",    "ClearHotCue1DeckB", "ClearHotCue2DeckB",
      "ClearHotCue3DeckB",  "ClearHotCue4DeckB",  "FaderDeckA",        "FaderDeckB",
      "FaderSmallDeckA",    "FaderSmallDeckB",    "ResetFader"};
  // Sixteen actions, in table order. Each is also in group 2 and needs no modifier, so the same
  // plain key gives both its press and its release. The shifted variants such as ClearHotCue1DeckA
  // act on the press alone.
  const std::vector<std::string> keyUp = {
      "PlayDeckA",       "PlayDeckB",        "RewindDeckA",     "FastForwardDeckA",
      "RewindDeckB",     "FastForwardDeckB", "EnableCueDeckA",  "EnableCueDeckB",
      "SetHotCue1DeckA", "SetHotCue2DeckA",  "SetHotCue3DeckA", "SetHotCue4DeckA",
      "SetHotCue1DeckB", "SetHotCue2DeckB",  "SetHotCue3DeckB", "SetHotCue4DeckB"};
  EXPECT_EQ(Names(KeyDownGroup1()), group1);
  EXPECT_EQ(Names(KeyDownGroup2()), group2);
  EXPECT_EQ(Names(KeyUpChain()), keyUp);

  // Every row but PL_SelectCurrent is in exactly one key-down group.
  std::multiset<std::string> downMembers(group1.begin(), group1.end());
  // A multiset keeps repeats, so a name in both groups counts 2 and fails below. The 32 names of
  // group 1 and the 55 of group 2 make 87, one short of the 88 rows. These lists stand for the
  // real chains only because the comparisons above tie them together.
  downMembers.insert(group2.begin(), group2.end());
  for (const KeyBinding& row : KeyBindingTable()) {
    const size_t expected = std::string(row.action) == "PL_SelectCurrent" ? 0 : 1;
    EXPECT_EQ(downMembers.count(row.action), expected) << row.action;
  }
}

TEST(KeyMap, IsSortedFindsEveryNameAndDropsDuplicates) {
  KeyMap map;
  EXPECT_EQ(&BuildKeyMap(map), &map);
  ASSERT_EQ(map.size(), 88u);
  // Starts at 1 because each entry is compared with the one before it. The strict less-than proves
  // two things at once: the order, and that no name occurs twice.
  for (size_t i = 1; i < map.entries().size(); ++i) {
    EXPECT_LT(map.entries()[i - 1].first, map.entries()[i].first);
  }
  // Compares addresses, not contents: the map hands out the table's own rows, and a row's address
  // is what gives its action number.
  for (const KeyBinding& row : KeyBindingTable()) EXPECT_EQ(map.Find(row.action), &row);
  EXPECT_EQ(map.Find("NoSuchAction"), nullptr);
  EXPECT_EQ(map.Find(""), nullptr);

  // The keys differ but the names are equal: only the name makes two entries duplicates, and the
  // row appended first must win. A sort that may swap equal names would leave the survivor to
  // chance.
  static const KeyBinding first{'A', 0, 0, 0, "Same"};
  static const KeyBinding second{'B', 0, 0, 0, "Same"};
  KeyMap duplicates;
  duplicates.Append(&first);
  duplicates.Append(&second);
  duplicates.SortAndDropDuplicates();
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates.Find("Same"), &first);

  BuildKeyMap(duplicates);  // building again starts from an empty map
  EXPECT_EQ(duplicates.size(), 88u);
}

TEST(ActionModifiersMatch, AllThreeStatesMustEqualTheRow) {
  KeyMap map;
  BuildKeyMap(map);
  // PL_Clear is stored as 1, 0, 1 for Ctrl, Alt and Shift. Holding Alt as well fails just like
  // leaving out Shift: a flag of 0 means the modifier must be up, not that it does not matter.
  EXPECT_TRUE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = false, .shift = true}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = true, .shift = true}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = false, .shift = false}));
  EXPECT_TRUE(ActionModifiersMatch(map, "PlayDeckA", {}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PlayDeckA", {.ctrl = false, .alt = false, .shift = true}));
  // With no modifier held this would match if a missing row were taken as all zeros; an unknown
  // name has to give false.
  EXPECT_FALSE(ActionModifiersMatch(map, "Unknown", {}));
  KeyMap empty;
  EXPECT_FALSE(ActionModifiersMatch(empty, "PlayDeckA", {}));
}

}  // namespace
}  // namespace ui
