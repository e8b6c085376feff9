#pragma once
// The rows the properties window shows for one file, as key and value texts.
#include <string>
#include <utility>
#include <vector>

class FileTagger;

namespace ui::windows {

using PropertyRow = std::pair<std::string, std::string>;

// The file's 16 rows: file name, the metadata block, the general block and
// the full path.
std::vector<PropertyRow> PropertyRows(FileTagger& tagger);

// "%01d:%02d" of whole minutes and seconds; "0:00" unless the length is above 0.
std::string FormatLength(double seconds);

}  // namespace ui::windows
