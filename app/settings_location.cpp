#include "app/settings_location.h"

#include <vector>

#include "engine/prepare/media_loader.h"
#include "platform/paths.h"

bool ChooseSettingsFolder(const std::string& programFolder, std::string* settingsFolder) {
  std::vector<platform::FolderEntry> entries;
  if (platform::ListFolder(programFolder, &entries)) {
    for (const platform::FolderEntry& entry : entries) {
      if (entry.isFolder && entry.name == "portable") {
        *settingsFolder = programFolder + "portable/";
        return true;
      }
    }
  }
  std::string roaming = platform::RoamingConfigFolder();
  if (roaming.empty()) return false;
  *settingsFolder = roaming + "/Bransomelle/";
  // A fresh account may lack ~/.config itself. A failure is not reported:
  // settings then fall back to their defaults.
  platform::MakeFolders(roaming + "/Bransomelle");
  return true;
}

// The job may still hold a decoder object, and the cache files must go while
// the settings folder is known.
void ShutDownBeforePluginsUnload() { engine::TheMediaLoader().Shutdown(); }
