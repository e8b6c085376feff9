#pragma once
// Where a track's decoded cache file and peaks file live: the settings folder,
// "cache/", the first byte of the SHA-1 of the track's path as two lower-case
// hex digits, "/", and the other 19 bytes as 38 hex digits; the peaks file is
// that name plus ".pk". The digest is of the path's exact UTF-8 bytes, so two
// spellings of one file (letter case, separators) give two cache files. The
// media loader and Deck::LoadTrack both name files through here.
#include <string>

namespace engine {

// The "cache" folder of a settings folder (one ending in "/"), ending in "/".
std::string CacheFolderOf(const std::string& settingsFolder);

// The cache path of sourcePath under the current settings folder. With
// createFolders the "cache" folder and the two-digit folder are created
// (failures are ignored: the job then fails to create its files). Empty, with
// nothing created, when the SHA-1 digest cannot be computed.
std::string CachePathFor(const std::string& sourcePath, bool createFolders);
std::string PeaksPathFor(const std::string& cachePath);
// Beside the peaks file: which version of the track it was made from.
std::string PeaksOriginPathFor(const std::string& cachePath);

}  // namespace engine
