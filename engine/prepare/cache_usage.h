#pragma once
// Which files of the cache folder this instance uses, told to every other
// instance of the same settings folder (one per user: a "portable" folder
// may be shared) through a record of its own in the cache folder. A file
// that no running instance's record lists is left from a run that did not
// reach its shut-down (a crash, a kill, a lost session), and nothing will
// ever delete it but the next start.
#include <set>
#include <string>
#include <vector>

#include "platform/usage_record.h"

namespace engine {

class CacheUsage {
 public:
  // Claims this instance's record in the cache folder of the settings
  // folder (ending in "/"), creating the cache folder; says so on standard
  // error when it cannot.
  explicit CacheUsage(const std::string& settingsFolder);

  // Notes the cache file (with its peaks file and their record) as this
  // instance's before anything writes it. A record that could not be
  // claimed at the start is claimed here when it can be, and a name the
  // record did not take is written with the next one. Called by the loader
  // thread only.
  void NoteInUse(const std::string& cachePath);

  // The cache files, peaks files and peaks records in the cache folder that
  // no running instance's record lists. Empty when this instance has no
  // record (its own files could not be told apart then) or another record
  // cannot be read.
  std::vector<std::string> LeftoverFiles() const;

 private:
  std::string cacheFolder_;
  platform::UsageRecord record_;
  std::set<std::string> inUse_;
  std::set<std::string> noted_;  // those the record lists
};

}  // namespace engine
