#pragma once
// The pages of the preferences window and the tree that lists them, worked
// out from the plug-in item registry's names.
#include <string>
#include <vector>

namespace pluginhost {
struct PluginItem;
}

namespace prefs {

// Page ids: the tree items' data and the value kept in "last_page".
constexpr int kGeneralPageId = 0;
constexpr int kMediaLibraryPageId = 1;
constexpr int kAudioSystemPageId = 2;
constexpr int kDiskIoPageId = 3;
constexpr int kEbur128PageId = 4;
constexpr int kPsTsPageId = 5;
// An audio system's own page: the first id plus the row index of its
// "audio_device:" item in the registry.
constexpr int kAudioPropertiesFirstPageId = 1200;
constexpr int kAudioPropertiesLastPageId = 1299;

struct PageTreeEntry {
  std::string label;
  int id = 0;
  bool hasExpandButton = false;
  std::vector<PageTreeEntry> children;
};

// The root entries in their order: "General"; "Media library" when a name
// begins with "media_library"; "Audio system" with one child per name that
// begins with "audio_device", when there is one; "Disk I/O"; "EBU R128";
// "PS/TS".
std::vector<PageTreeEntry> BuildPageTree(const std::vector<pluginhost::PluginItem>& items);

bool IsAudioDeviceItemName(const std::string& name);
// An "audio_device:" item's name without its 13-character prefix: the audio
// system's name ("" for a name no longer than the prefix).
std::string AudioSystemNameOf(const std::string& itemName);

}  // namespace prefs
