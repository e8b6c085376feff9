/*
 * Derives the paths of a track's cache file, peaks file and origin record from the SHA-1 of its
 * path, so within one settings folder the same path string gives the same names.
 */
#include "engine/prepare/cache_naming.h"

#include "platform/paths.h"
#include "platform/sha1.h"
#include "pluginhost/program_state.h"

namespace engine {

namespace {
constexpr size_t kSha1HexDigits = 40;
void MakeFolder(const std::string& path) { platform::MakeFolders(path); }
}  // namespace

std::string CacheFolderOf(const std::string& settingsFolder) { return settingsFolder + "cache/"; }

std::string CachePathFor(const std::string& sourcePath, bool createFolders) {
  const std::string digest = platform::Sha1Hex(sourcePath);
  // A libcrypto configured without SHA-1 gives no digest: no name, and no
  // folder made for it.
  if (digest.size() != kSha1HexDigits) return {};
  std::string path = CacheFolderOf(program::SettingsFolder());
  if (createFolders) MakeFolder(path);
  // The first two digits name the folder and the other 38 the file: a digest starting ab12 goes to
  // cache/ab/12...
  path += digest.substr(0, 2);
  path += "/";
  if (createFolders) MakeFolder(path);
  path += digest.substr(2);
  return path;
}

std::string PeaksPathFor(const std::string& cachePath) { return cachePath + ".pk"; }

// For a cache path x this gives x.pk.origin.
std::string PeaksOriginPathFor(const std::string& cachePath) { return PeaksPathFor(cachePath) + ".origin"; }

}  // namespace engine
