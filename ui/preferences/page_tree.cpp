/*
 * Turns the names in the plug-in item registry into the entries of the page tree. One pass over
 * the items gathers the audio systems and notes a media library; the root entries are then added
 * in a fixed order, the optional ones only when found.
 */
#include "ui/preferences/page_tree.h"

#include "pluginhost/registries.h"

namespace prefs {
namespace {

constexpr size_t kAudioDevicePrefixLength = 13;  // "audio_device:"

// Searching backwards from position 0 can match only at the very start.
bool BeginsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

}  // namespace

bool IsAudioDeviceItemName(const std::string& name) { return BeginsWith(name, "audio_device"); }

// For example, "audio_device:WaveOut" gives "WaveOut".
std::string AudioSystemNameOf(const std::string& itemName) {
  // A name that only just begins with "audio_device" may be shorter than the
  // prefix that is cut off.
  return itemName.size() > kAudioDevicePrefixLength ? itemName.substr(kAudioDevicePrefixLength) : "";
}

std::vector<PageTreeEntry> BuildPageTree(const std::vector<pluginhost::PluginItem>& items) {
  bool hasMediaLibrary = false;
  PageTreeEntry audioSystem{"Audio system", kAudioSystemPageId, true, {}};
  for (size_t row = 0; row < items.size(); ++row) {
    const std::string& name = items[row].name;
    if (BeginsWith(name, "media_library")) hasMediaLibrary = true;
    if (IsAudioDeviceItemName(name)) {
      // The row counts all items, not just the audio ones: the item in row 7 gets page id 1207.
      audioSystem.children.push_back(PageTreeEntry{
          AudioSystemNameOf(name), kAudioPropertiesFirstPageId + static_cast<int>(row), false, {}});
    }
  }

  std::vector<PageTreeEntry> tree;
  tree.push_back({"General", kGeneralPageId, false, {}});
  if (hasMediaLibrary) tree.push_back({"Media library", kMediaLibraryPageId, true, {}});
  if (!audioSystem.children.empty()) tree.push_back(audioSystem);
  tree.push_back({"Disk I/O", kDiskIoPageId, false, {}});
  tree.push_back({"EBU R128", kEbur128PageId, false, {}});
  tree.push_back({"PS/TS", kPsTsPageId, false, {}});
  return tree;
}

}  // namespace prefs
