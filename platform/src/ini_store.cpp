#include "ini_store.h"

#include <cerrno>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/file_replacement.h"

namespace platform {

IniStore& IniStore::Get() {
  // An object of the module's own, not one on the heap: a plug-in carries its
  // own copy of this store, which must go with the plug-in when it is
  // unloaded.
  static IniStore store;
  return store;
}

IniStore::~IniStore() {
  // A run that ended without switching write-behind off still gets its
  // pending texts onto the disk.
  if (thread_.joinable()) SetWriteBehind(false);
}

const std::string* IniStore::PendingText(const std::string& path) const {
  const auto found = pending_.find(path);
  return found == pending_.end() ? nullptr : &found->second.text;
}

void IniStore::SetPendingText(const std::string& path, std::string text) {
  Pending& entry = pending_[path];
  if (entry.version == entry.writtenVersion) entry.since = std::chrono::steady_clock::now();
  entry.text = std::move(text);
  entry.failed = false;
  ++entry.version;
  wake_.notify_all();
}

bool IniStore::AnyUnwritten() const {
  for (const auto& [path, entry] : pending_)
    if (entry.version != entry.writtenVersion) return true;
  return false;
}

std::chrono::steady_clock::time_point IniStore::EarliestUnwritten() const {
  auto earliest = std::chrono::steady_clock::time_point::max();
  for (const auto& [path, entry] : pending_)
    if (entry.version != entry.writtenVersion && entry.since < earliest) earliest = entry.since;
  return earliest;
}

// A text whose replacement failed is tried again at the next write of its
// file, and at a flush or the stop, which are the last chances before the
// process ends.
void IniStore::RetryFailed() {
  for (auto& [path, entry] : pending_) {
    if (!entry.failed) continue;
    entry.failed = false;
    ++entry.version;
    entry.since = std::chrono::steady_clock::now();
  }
}

void IniStore::DropFailed() {
  for (auto entry = pending_.begin(); entry != pending_.end();)
    entry = entry->second.failed ? pending_.erase(entry) : std::next(entry);
}

void IniStore::SetWriteBehind(bool on) {
  std::unique_lock<std::mutex> lock(lock_);
  if (on) {
    writeBehind_ = true;
    if (!thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    return;
  }
  if (thread_.joinable()) RetryFailed();
  stopping_ = true;
  wake_.notify_all();
  std::thread thread = std::move(thread_);
  lock.unlock();
  if (thread.joinable()) thread.join();
  lock.lock();
  writeBehind_ = false;
}

void IniStore::FlushAll() {
  std::unique_lock<std::mutex> lock(lock_);
  if (!thread_.joinable()) return;
  RetryFailed();
  flushNow_ = true;
  wake_.notify_all();
  flushed_.wait(lock, [this] { return !AnyUnwritten() && !replacing_; });
}

int IniStore::TakeFailure(const std::string& path) {
  std::lock_guard<std::mutex> lock(lock_);
  const auto found = failures_.find(path);
  if (found == failures_.end()) return 0;
  const int error = found->second;
  failures_.erase(found);
  return error;
}

void IniStore::CountReplacement() { ++replacements_; }

uint64_t IniStore::ReplacementCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return replacements_;
}

void IniStore::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || flushNow_ || AnyUnwritten(); });
    if (!AnyUnwritten()) {
      if (stopping_) {
        // Under the lock with nothing pending: later writes replace the
        // file themselves and none is left behind. A text the disk refused
        // at the stop's own try is given up; its failure stays to be told,
        // and reads go back to what the file holds.
        DropFailed();
        writeBehind_ = false;
        break;
      }
      flushNow_ = false;
      flushed_.notify_all();
      continue;
    }
    // The rest of the burst comes within the gather time; a quit or a flush
    // does not wait for it.
    wake_.wait_until(lock, EarliestUnwritten() + kGatherTime, [this] { return stopping_ || flushNow_; });
    ReplaceUnwritten(lock);
    if (!AnyUnwritten()) {
      flushNow_ = false;
      flushed_.notify_all();
    }
  }
  flushed_.notify_all();
}

// Hands every unwritten text to the disk outside the lock, so that readers
// and writers go on meanwhile, however long the syncs take.
void IniStore::ReplaceUnwritten(std::unique_lock<std::mutex>& lock) {
  struct Job {
    std::string path;
    std::string text;
    uint64_t version;
    int error;
  };
  std::vector<Job> jobs;
  for (auto& [path, entry] : pending_) {
    if (entry.version == entry.writtenVersion) continue;
    jobs.push_back({path, entry.text, entry.version, 0});
    entry.writtenVersion = entry.version;
  }
  replacing_ = true;
  lock.unlock();
  for (Job& job : jobs) {
    FileReplacement replacement(job.path);
    if (!replacement.Write(job.text.data(), job.text.size()) || !replacement.Commit())
      job.error = replacement.ErrorNumber() ? replacement.ErrorNumber() : EIO;
  }
  lock.lock();
  replacing_ = false;
  for (const Job& job : jobs) {
    ++replacements_;
    // A file that now holds a later text has lost nothing.
    if (job.error) {
      failures_.emplace(job.path, job.error);
    } else {
      failures_.erase(job.path);
    }
    // A text that changed meanwhile stays for the next round. One that did
    // not is in the file now; or the replacement failed, the file keeps
    // what it held, and the text stays pending, read as the settings are,
    // until a later try gets it onto the disk.
    const auto found = pending_.find(job.path);
    if (found == pending_.end() || found->second.version != job.version) continue;
    if (job.error) {
      found->second.failed = true;
    } else {
      pending_.erase(found);
    }
  }
}

}  // namespace platform
