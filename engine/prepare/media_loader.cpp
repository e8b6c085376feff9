#include "engine/prepare/media_loader.h"

#include <chrono>
#include <vector>

#include "engine/prepare/cache_naming.h"
#include "engine/prepare/peaks_origin.h"
#include "platform/paths.h"
#include "platform/thread_priority.h"

namespace engine {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// A cache file goes with its peaks file and the record of the peaks file's
// origin. A deck that still has them open goes on reading them; the system
// frees them once it closes them.
std::vector<std::string> CacheFilesOf(const std::string& cachePath) {
  return {cachePath, PeaksPathFor(cachePath), PeaksOriginPathFor(cachePath)};
}

}  // namespace

MediaLoader& TheMediaLoader() {
  static MediaLoader loader;
  return loader;
}

MediaLoader::MediaLoader() = default;

MediaLoader::~MediaLoader() { Shutdown(); }

void MediaLoader::Load(const std::string& path, int deckIndex) {
  if (deckIndex != 0 && deckIndex != 1) return;
  // Without a cache name there is nothing to prepare into: the request
  // changes nothing, the decks and any waiting job stay as they are.
  if (CachePathFor(path, false).empty()) return;
  std::lock_guard<std::mutex> lock(LoaderWorkerLock);
  // One job at a time, and the UI thread never waits for it: a key that
  // comes before the loading window is up does what it does while the window
  // is up, nothing.
  if (running_ || IsPending()) return;
  // A job that was cancelled before the thread took it up is replaced: its
  // reference goes.
  if (holdsReference_) {
    ReleaseCacheFile(cachePath_);
    holdsReference_ = false;
  }
  meter_.Reset(ReadLoudnessSettings());
  sourcePath_ = path;
  deckIndex_ = deckIndex;
  cachePath_ = CachePathFor(path, true);
  track_ = platform::IdentityOf(path);
  if (threadEnabled_ && !thread_.joinable()) {
    quit_ = false;
    thread_ = std::thread([this] { ThreadMain(); });
  }
  cacheFormat_ = ReadCacheFormatSetting();
  sharesCache_ = TakeReference(cachePath_, track_);
  holdsReference_ = true;
  flags_.store(kPending);
  percent_ = 0;
}

void MediaLoader::Cancel() { flags_.store(kAbort); }

bool MediaLoader::IsPending() const { return (flags_.load() & kPending) != 0; }

bool MediaLoader::TakeReference(const std::string& cachePath, const platform::FileIdentity& track) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  CacheEntry& entry = cacheRefs_[cachePath];
  if (entry.count > 0 && entry.track == track) {
    ++entry.count;
    return true;
  }
  // Either deletion happens before the job, which writes the new files.
  if (entry.count > 0) {
    // The track has changed since its cache file was made, and a deck still
    // plays the old one. That deck keeps reading the files it has open; their
    // names go to the new version, which is written into new files.
    QueueCacheFilesForDeletion(cachePath);
  } else {
    // A cache file that nobody holds is left from an earlier run (or from a
    // holder that is gone): it is written anew. Its peaks file is reused if
    // it was made from the track as it is now.
    filesToDelete_.push_back(cachePath);
  }
  entry = CacheEntry{1, nextGeneration_++, track};
  return false;
}

void MediaLoader::ReleaseCacheFile(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  if (entry != cacheRefs_.end()) ReleaseListedCacheFile(entry);
}

void MediaLoader::ReleaseCacheFile(const std::string& cachePath, uint64_t generation) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  // A holder of a version that was replaced: its files are gone already.
  if (entry != cacheRefs_.end() && entry->second.generation == generation) ReleaseListedCacheFile(entry);
}

void MediaLoader::ReleaseListedCacheFile(std::map<std::string, CacheEntry>::iterator entry) {
  if (entry->second.count <= 0) return;
  if (entry->second.count > 1) {
    --entry->second.count;
    return;
  }
  QueueCacheFilesForDeletion(entry->first);
  cacheRefs_.erase(entry);
}

void MediaLoader::QueueCacheFilesForDeletion(const std::string& cachePath) {
  for (std::string& file : CacheFilesOf(cachePath)) filesToDelete_.push_back(std::move(file));
}

void MediaLoader::DeleteReleasedFiles() {
  std::vector<std::string> files;
  {
    std::lock_guard<std::mutex> guard(cacheRefsGuard_);
    files.swap(filesToDelete_);
  }
  for (const std::string& file : files) {
    if (remover_) {
      remover_(file);
    } else {
      platform::RemoveFile(file);
    }
  }
}

uint64_t MediaLoader::Generation(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  return entry == cacheRefs_.end() ? 0 : entry->second.generation;
}

void MediaLoader::DropReferenceKeepingFiles(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  if (entry == cacheRefs_.end()) return;
  if (--entry->second.count <= 0) cacheRefs_.erase(entry);
}

int MediaLoader::ReferenceCount(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  return entry == cacheRefs_.end() ? 0 : entry->second.count;
}

void MediaLoader::RunPendingJob() {
  bool claimed = false;
  {
    std::lock_guard<std::mutex> lock(LoaderWorkerLock);
    if (!IsPending()) {
      // A job cancelled before it started still holds its reference.
      if (holdsReference_) ReleaseCacheFile(cachePath_);
      holdsReference_ = false;
    } else {
      running_ = claimed = true;
    }
  }
  if (claimed) {
    // Listed before the job writes anything, so that an instance that starts
    // meanwhile leaves the files alone.
    if (usage_) usage_->NoteInUse(cachePath_);
    // What Load queued for deletion may bear the name the job writes.
    DeleteReleasedFiles();
    // Load leaves the job alone while it runs, so it runs without the lock.
    RunJob();
    std::lock_guard<std::mutex> lock(LoaderWorkerLock);
    running_ = false;
    holdsReference_ = false;
    flags_.fetch_and(~static_cast<uint32_t>(kPending));
  }
  DeleteReleasedFiles();
}

void MediaLoader::ThreadMain() {
  platform::NameCurrentThread("media loader");
  while (!quit_) {
    RunPendingJob();
    std::this_thread::sleep_for(kPollInterval);
  }
}

void MediaLoader::ClaimCacheFolder(const std::string& settingsFolder) {
  if (usage_) return;
  usage_ = std::make_unique<CacheUsage>(settingsFolder);
  std::vector<std::string> leftovers = usage_->LeftoverFiles();
  if (leftovers.empty()) return;
  {
    std::lock_guard<std::mutex> guard(cacheRefsGuard_);
    for (std::string& file : leftovers) filesToDelete_.push_back(std::move(file));
  }
  std::lock_guard<std::mutex> lock(LoaderWorkerLock);
  if (threadEnabled_ && !thread_.joinable()) {
    quit_ = false;
    thread_ = std::thread([this] { ThreadMain(); });
  }
}

void MediaLoader::Shutdown() {
  flags_.fetch_or(kAbort);
  quit_ = true;
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard<std::mutex> lock(LoaderWorkerLock);
    flags_.store(0);
    holdsReference_ = false;
    meter_.Destroy();
  }
  {
    std::lock_guard<std::mutex> guard(cacheRefsGuard_);
    // std::map keeps the paths in ascending byte order.
    for (const auto& entry : cacheRefs_) QueueCacheFilesForDeletion(entry.first);
    cacheRefs_.clear();
  }
  DeleteReleasedFiles();
  // Only once the files are gone may a later start take them for leftovers.
  usage_.reset();
}

}  // namespace engine
