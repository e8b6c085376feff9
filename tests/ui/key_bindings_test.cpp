/*
 * Pins the key binding table, the chains of actions built on it and the map that finds rows by
 * name. A KeyAction's number is its row's index, so the enum, the table order and the chains have
 * to agree, and the first tests compare them with lists written out here. BuildKeyMap fills the
 * map before it is searched, and the map hands back the table's own rows. A change to a listed
 * binding or to a chain's order needs the matching change in these lists.
 */
#include "ui/key_bindings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "ui/virtual_keys.h"

namespace ui {
namespace {

// An action's number picks its table row, so a row out of enum order would give the wrong name
// here.
std::vector<std::string> Names(std::span<const KeyAction> chain) {
  std::vector<std::string> names;
  for (KeyAction action : chain) names.push_back(KeyBindingTable()[static_cast<size_t>(action)].action);
  return names;
}

TEST(KeyBindingTable, HasEightyEightRowsWithUniqueNamesAndKeys) {
  auto table = KeyBindingTable();
  ASSERT_EQ(table.size(), 88u);
  std::set<std::string> names;
  // A key may come back with other modifiers, as plain D plays deck A and Shift+D sets its cue, so
  // the modifiers are part of what must be unique.
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> keys;
  for (const KeyBinding& row : table) {
    EXPECT_TRUE(names.insert(row.action).second) << "duplicate name " << row.action;
    EXPECT_TRUE(keys.insert({row.key & 0xFF, row.ctrl, row.alt, row.shift}).second)
        << "duplicate key of " << row.action;
    EXPECT_LT(row.key, 0x100u) << row.action;
    EXPECT_LE(row.ctrl, 1u);
    EXPECT_LE(row.alt, 1u);
    EXPECT_LE(row.shift, 1u);
    // The loop variable has to be a reference: the subtraction works on the row's address inside
    // the table, which a copy would not have.
    EXPECT_EQ(ActionOfRow(&row), static_cast<KeyAction>(&row - table.data()));
  }
}

// The numbers are key, Ctrl, Alt and Shift. Letter and digit keys are the character's own code, so
// 'W' is 0x57 and a lower-case letter would not match.
TEST(KeyBindingTable, RowsThatAreEasyToGetWrong) {
  struct Case {
    const char* action;
    uint32_t key, ctrl, alt, shift;
  } cases[] = {
      {"EatEscape", 0x1B, 0, 0, 0},
      {"ShowPlayList", 0x20, 0, 0, 0},
      {"CopyTracks", 'W', 0, 1, 0},
      {"PL_RemoveMissingFiles", 0x2E, 0, 1, 0},
      {"PL_SelectCurrent", 'E', 0, 0, 0},
      {"Properties", '3', 0, 1, 0},
      {"FastForwardDeckB", 0xBA, 0, 0, 0},
      {"SetHotCue2DeckB", 0xBC, 0, 0, 0},
      {"SetHotCue3DeckB", 0xBE, 0, 0, 0},
      {"ClearHotCue4DeckB", 0xBF, 0, 0, 1},
      {"ResetShiftTempoDeckB", 0x79, 0, 0, 0},
      {"Version", 0x72, 1, 0, 0},
      {"LoadDeckB", 0x27, 0, 0, 1},
      {"EjectDeckA", 0x25, 1, 0, 1},
      {"ResetFader", 'R', 0, 0, 0},
      {"PreviewArtwork", 'A', 1, 0, 1},
  };
  KeyMap map;
  BuildKeyMap(map);
  for (const Case& c : cases) {
    const KeyBinding* row = map.Find(c.action);
    ASSERT_NE(row, nullptr) << c.action;
    EXPECT_EQ(row->key, c.key) << c.action;
    EXPECT_EQ(std::make_tuple(row->ctrl, row->alt, row->shift), std::make_tuple(c.ctrl, c.alt, c.shift))
        << c.action;
  }
}

TEST(KeyBindingTable, ChainsNameTheirMembersInOrder) {
  // Order counts, since the vectors are compared element by element. The dispatcher tests expect
  // PL_Delete, a member of this group, to be skipped on an even repeat count and PlayDeckA in
  // group 2 to run on one, so moving a name between the groups changes how its repeats are
  // treated.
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
  // Each of these 16 is in group 2 as well, so both its press and its release have a chain to
  // match in. SetCueDeckA is left out: releasing D with Shift held matches nothing.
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
  // 32 names and 55 names make 87, the 88 rows less PL_SelectCurrent. A multiset keeps repeats, so
  // a name in both groups, or twice in one, counts 2 and fails.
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
  for (size_t i = 1; i < map.entries().size(); ++i) {
    // Strictly less rules out equal neighbours as well as a wrong order.
    EXPECT_LT(map.entries()[i - 1].first, map.entries()[i].first);
  }
  // Addresses are compared, so the map must refer to the table's rows and not to copies.
  for (const KeyBinding& row : KeyBindingTable()) EXPECT_EQ(map.Find(row.action), &row);
  EXPECT_EQ(map.Find("NoSuchAction"), nullptr);
  EXPECT_EQ(map.Find(""), nullptr);

  // Find must return the very address that was appended, so the rows have to outlive the map;
  // static storage sees to that. Their keys differ, so the name alone makes them duplicates.
  static const KeyBinding first{'A', 0, 0, 0, "Same"};
  static const KeyBinding second{'B', 0, 0, 0, "Same"};
  KeyMap duplicates;
  duplicates.Append(&first);
  duplicates.Append(&second);
  duplicates.SortAndDropDuplicates();
  ASSERT_EQ(duplicates.size(), 1u);
  // The row appended first wins, so sorting must not put the second ahead of it.
  EXPECT_EQ(duplicates.Find("Same"), &first);

  // A leftover "Same" entry would make the size 89.
  BuildKeyMap(duplicates);  // building again starts from an empty map
  EXPECT_EQ(duplicates.size(), 88u);
}

TEST(ActionModifiersMatch, AllThreeStatesMustEqualTheRow) {
  KeyMap map;
  BuildKeyMap(map);
  // PL_Clear is Ctrl+Shift without Alt. The next two lines show that one modifier too many fails
  // just as one too few does.
  EXPECT_TRUE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = false, .shift = true}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = true, .shift = true}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PL_Clear", {.ctrl = true, .alt = false, .shift = false}));
  EXPECT_TRUE(ActionModifiersMatch(map, "PlayDeckA", {}));
  EXPECT_FALSE(ActionModifiersMatch(map, "PlayDeckA", {.ctrl = false, .alt = false, .shift = true}));
  // An unknown name gives false even with no modifier held, and so does a known name in the empty
  // map below.
  EXPECT_FALSE(ActionModifiersMatch(map, "Unknown", {}));
  KeyMap empty;
  EXPECT_FALSE(ActionModifiersMatch(empty, "PlayDeckA", {}));
}

}  // namespace
}  // namespace ui
