#include "engine/prepare/media_loader.h"

#include <chrono>
#include <vector>

#include "engine/prepare/cache_naming.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace engine {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

void DeleteCacheFiles(const std::string& cachePath) {
  platform::RemoveFile(cachePath);
  platform::RemoveFile(PeaksPathFor(cachePath));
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
  // A job that was waiting for the thread is replaced: its reference goes.
  if (holdsReference_) {
    ReleaseCacheFile(cachePath_);
    holdsReference_ = false;
  }
  meter_.Reset(ReadLoudnessSettings());
  sourcePath_ = path;
  deckIndex_ = deckIndex;
  cachePath_ = CachePathFor(path, true);
  if (threadEnabled_ && !thread_.joinable()) {
    quit_ = false;
    thread_ = std::thread([this] { ThreadMain(); });
  }
  cacheFormat_ = ReadCacheFormatSetting();
  TakeReference(cachePath_);
  holdsReference_ = true;
  flags_.store(kPending);
  percent_ = 0;
}

void MediaLoader::Cancel() { flags_.store(kAbort); }

bool MediaLoader::IsPending() const { return (flags_.load() & kPending) != 0; }

void MediaLoader::TakeReference(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  int& count = cacheRefs_[cachePath];
  if (count > 0) {
    ++count;
    return;
  }
  // A cache file that nobody holds is left from an earlier run (or from a
  // holder that is gone): it is written anew. Its peaks file is reused.
  {
    platform::FileReader probe(cachePath, 1, 8192, 4);
    if (probe.IsOpen()) platform::RemoveFile(cachePath);
  }
  count = 1;
}

void MediaLoader::ReleaseCacheFile(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  if (entry == cacheRefs_.end() || entry->second <= 0) return;
  if (entry->second > 1) {
    --entry->second;
    return;
  }
  cacheRefs_.erase(entry);
  DeleteCacheFiles(cachePath);
}

void MediaLoader::DropReferenceKeepingFiles(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  if (entry == cacheRefs_.end()) return;
  if (--entry->second <= 0) cacheRefs_.erase(entry);
}

int MediaLoader::ReferenceCount(const std::string& cachePath) {
  std::lock_guard<std::mutex> guard(cacheRefsGuard_);
  auto entry = cacheRefs_.find(cachePath);
  return entry == cacheRefs_.end() ? 0 : entry->second;
}

void MediaLoader::RunPendingJob() {
  std::lock_guard<std::mutex> lock(LoaderWorkerLock);
  RunJob();
}

void MediaLoader::ThreadMain() {
  while (!quit_) {
    RunPendingJob();
    std::this_thread::sleep_for(kPollInterval);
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
  std::map<std::string, int> listed;
  {
    std::lock_guard<std::mutex> guard(cacheRefsGuard_);
    listed.swap(cacheRefs_);
  }
  // std::map keeps the paths in ascending byte order.
  for (const auto& entry : listed) DeleteCacheFiles(entry.first);
}

}  // namespace engine
