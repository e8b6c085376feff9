/*
 * Picks the folder that holds the settings and the cache, and words the message for when it cannot
 * be used. At start the folder is chosen first and then tested for writing; the test's error and
 * the cache's own state shape the message. The cache is claimed last, by the media loader, once
 * the plug-ins are loaded.
 */
#include "app/settings_location.h"

#include <vector>

#include "engine/prepare/cache_naming.h"
#include "engine/prepare/media_loader.h"
#include "platform/message_service.h"
#include "platform/paths.h"

bool ChooseSettingsFolder(const std::string& programFolder, std::string* settingsFolder) {
  std::vector<platform::FolderEntry> entries;
  // A program folder that cannot be listed counts as one without "portable".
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
  // A fresh account may lack ~/.config itself. A failure is told by
  // SettingsFolderProblemText; settings then fall back to their defaults.
  platform::MakeFolders(roaming + "/Bransomelle");
  // True even if the folder could not be made; false would end the program.
  return true;
}

bool CacheCanBeKeptIn(const std::string& settingsFolder) {
  return platform::FolderWriteError(engine::CacheFolderOf(settingsFolder)) == 0;
}

std::string SettingsFolderProblemText(const std::string& settingsFolder, int error, bool cacheCanBeKept) {
  std::string text = "Bransomelle cannot keep its settings in:\n" + settingsFolder + "\n\n" +
                     platform::ErrorText(error) + "\n\nSettings and the playlist will not be saved.";
  if (!cacheCanBeKept)
    text += "\n\nNo track can be loaded into a deck either: the decks play from a cache kept in that folder.";
  return text;
}

void ClaimCacheFolder(const std::string& settingsFolder) {
  engine::TheMediaLoader().ClaimCacheFolder(settingsFolder);
}
