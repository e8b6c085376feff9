#include "engine/prepare/cache_usage.h"

#include <chrono>
#include <cstdio>

#include "engine/prepare/cache_naming.h"
#include "platform/paths.h"

namespace engine {

namespace {

constexpr char kRecordPrefix[] = ".in_use-";
constexpr size_t kFolderDigits = 2;
constexpr size_t kFileDigits = 38;

bool IsLowerHex(const std::string& text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "xx/" and the 38 digits of the cache file a file in folder "xx" belongs
// to: the cache file itself, or its peaks file or peaks record (the same
// name with an extension); "" for any other file.
std::string OwnerOf(const std::string& folder, const std::string& file) {
  const std::string digits = file.substr(0, file.find('.'));
  return IsLowerHex(digits, kFileDigits) ? folder + "/" + digits : std::string();
}

// This user's record in the cache folder, which is made first.
std::string RecordIn(const std::string& cacheFolder) {
  platform::MakeFolders(cacheFolder);
  return cacheFolder + platform::UsageRecord::NameForThisUser(kRecordPrefix);
}

}  // namespace

CacheUsage::CacheUsage(const std::string& settingsFolder)
    : cacheFolder_(CacheFolderOf(settingsFolder)), record_(RecordIn(cacheFolder_)) {
  if (!record_.Claimed())
    std::fprintf(stderr,
                 "Bransomelle: cannot claim the record of the cache files in use in %s; no leftover cache "
                 "file is deleted at this start\n",
                 cacheFolder_.c_str());
}

void CacheUsage::NoteInUse(const std::string& cachePath) {
  if (cachePath.compare(0, cacheFolder_.size(), cacheFolder_) != 0) return;
  inUse_.insert(cachePath.substr(cacheFolder_.size()));
  // Until the record is claimed another instance's start may take these
  // files for leftovers; a claim made late lists every one of them.
  if (!record_.Claimed() && !record_.Claim(std::chrono::milliseconds(0))) return;
  for (const std::string& name : inUse_)
    if (!noted_.count(name) && record_.Add(name)) noted_.insert(name);
}

std::vector<std::string> CacheUsage::LeftoverFiles() const {
  std::vector<std::string> leftovers;
  if (!record_.Claimed()) return leftovers;
  // The folder is listed before the records are read: a running instance
  // lists a file in its record before it writes it, so a file seen here is
  // in its record by then.
  std::vector<platform::FolderEntry> folders;
  if (!platform::ListFolder(cacheFolder_, &folders)) return leftovers;
  std::vector<std::pair<std::string, std::string>> candidates;  // owner, path
  for (const platform::FolderEntry& folder : folders) {
    std::vector<platform::FolderEntry> files;
    if (!folder.isFolder || !IsLowerHex(folder.name, kFolderDigits) ||
        !platform::ListFolder(cacheFolder_ + folder.name, &files))
      continue;
    for (const platform::FolderEntry& file : files) {
      const std::string owner = file.isFolder ? "" : OwnerOf(folder.name, file.name);
      if (!owner.empty()) candidates.emplace_back(owner, cacheFolder_ + folder.name + "/" + file.name);
    }
  }
  std::set<std::string> inUse;
  if (!platform::UsageRecord::NamesInUse(cacheFolder_, kRecordPrefix, &inUse)) return leftovers;
  for (auto& [owner, path] : candidates)
    if (!inUse.count(owner)) leftovers.push_back(std::move(path));
  return leftovers;
}

}  // namespace engine
