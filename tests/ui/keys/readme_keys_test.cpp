// The README's first steps name keys; each must be the key the binding table
// gives its action, so that the README cannot drift from the table. A key row
// of the section's table names its actions in a comment, in the order of its
// keys: "| `D` / `K` | play ... <!-- PlayDeckA PlayDeckB --> |".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/keys/key_bindings.h"
#include "ui/keys/virtual_keys.h"

namespace ui {
namespace {

// A row's key as the README and the documentation write it: "Ctrl+Shift+Left".
std::string KeyText(const KeyBinding& row) {
  std::string text;
  if (row.ctrl) text += "Ctrl+";
  if (row.alt) text += "Alt+";
  if (row.shift) text += "Shift+";
  const uint32_t key = row.key & 0xFF;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return text + static_cast<char>(key);
  if (key >= vk::kF1 && key <= vk::kF1 + 23) return text + "F" + std::to_string(key - vk::kF1 + 1);
  switch (key) {
    case vk::kEscape:
      return text + "Esc";
    case vk::kSpace:
      return text + "Space";
    case vk::kDelete:
      return text + "Delete";
    case vk::kLeft:
      return text + "Left";
    case vk::kRight:
      return text + "Right";
    case vk::kUp:
      return text + "Up";
    case vk::kDown:
      return text + "Down";
    case vk::kOem1:
      return text + ";";
    case vk::kOemComma:
      return text + ",";
    case vk::kOemPeriod:
      return text + ".";
    case vk::kOem2:
      return text + "/";
  }
  return text + "?";
}

const KeyBinding* RowOf(const std::string& action) {
  for (const KeyBinding& row : KeyBindingTable())
    if (action == row.action) return &row;
  return nullptr;
}

std::string ReadmePath() {
  const char* path = std::getenv("BRANSOMELLE_README");
  return path ? path : "";
}

// The lines of the README's "First steps" section.
std::vector<std::string> FirstSteps() {
  std::ifstream file(ReadmePath());
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("## ", 0) == 0)
      inside = line == "## First steps";
    else if (inside)
      lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

TEST(ReadmeFirstSteps, EveryKeyIsTheBindingTablesKeyOfItsAction) {
  const std::vector<std::string> lines = FirstSteps();
  ASSERT_FALSE(lines.empty()) << "no First steps section in " << ReadmePath();

  const std::regex tableRow(R"(^\| ([^|]+) \|.*<!-- ([^>]*) --> \|$)");
  const std::regex backticked("`([^`]+)`");
  std::set<std::string> checked;
  for (const std::string& line : lines) {
    std::smatch row;
    if (!std::regex_match(line, row, tableRow)) continue;
    const std::string cell = row[1];
    std::vector<std::string> keys;
    for (std::sregex_iterator it(cell.begin(), cell.end(), backticked), end; it != end; ++it)
      keys.push_back((*it)[1]);
    const std::vector<std::string> actions = Words(row[2]);
    ASSERT_EQ(keys.size(), actions.size()) << line;
    for (size_t i = 0; i < keys.size(); ++i) {
      const KeyBinding* binding = RowOf(actions[i]);
      ASSERT_NE(binding, nullptr) << "no action " << actions[i] << " in the binding table";
      EXPECT_EQ(keys[i], KeyText(*binding)) << actions[i];
      checked.insert(keys[i]);
    }
  }
  EXPECT_GE(checked.size(), 12u) << "the key table of the section was not found";

  // Keys named in the steps' text are keys of the table above.
  const std::regex keyLike(
      R"(^((Ctrl|Alt|Shift)\+)*([A-Z0-9;,./]|F[0-9]+|Left|Right|Up|Down|Delete|Esc|Space)$)");
  for (const std::string& line : lines) {
    for (std::sregex_iterator it(line.begin(), line.end(), backticked), end; it != end; ++it) {
      const std::string text = (*it)[1];
      if (std::regex_match(text, keyLike)) {
        EXPECT_TRUE(checked.count(text)) << text << " is in no key row";
      }
    }
  }
}

}  // namespace
}  // namespace ui
