#pragma once
#include <string>

// The settings folder, ending in "/": programFolder + "portable/" when the
// program folder holds a folder (not a file) named exactly "portable";
// otherwise the roaming folder + "/Bransomelle/", created with its parents.
// False when there is no roaming folder to be had.
bool ChooseSettingsFolder(const std::string& programFolder, std::string* settingsFolder);

// Whether the decks' cache can still be kept in a settings folder that
// platform::FolderWriteError finds unusable: only where its "cache" folder
// already stands and can be written, since none can be made there.
bool CacheCanBeKeptIn(const std::string& settingsFolder);

// What the user is told once at start when the settings folder cannot be
// made or written (error, from platform::FolderWriteError): settings and the
// automatic playlist would be lost silently otherwise, and, when the cache
// cannot be kept either, every load into a deck would fail without a word.
std::string SettingsFolderProblemText(const std::string& settingsFolder, int error, bool cacheCanBeKept);

// At start, once this instance holds the settings folder and before the
// first load: the cache files that runs which did not reach their shut-down
// left behind are deleted, and this run's own are marked as in use for the
// other instances of a shared folder.
void ClaimCacheFolder(const std::string& settingsFolder);
