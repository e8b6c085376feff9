#pragma once
// The settings texts this process has written but not yet replaced on disk,
// and the thread that replaces them. A burst of writes (a window saving its
// geometry, the playlist its columns) edits the text in memory and becomes
// one replacement of the file a short while later, made with its syncs on
// that thread; the writer never waits for the disk. Readers see the text in
// memory while it is pending, so a read after a write gives the written
// value; once the file holds it, the memory copy goes and reads go to the
// file again. A text the disk refuses stays pending, and is tried again with
// the next write of its file and at the quit's flush.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class IniStore {
 public:
  static IniStore& Get();
  ~IniStore();
  IniStore(const IniStore&) = delete;
  IniStore& operator=(const IniStore&) = delete;

  // Every settings read and write of this module (the program, or a
  // plug-in with its own copy of this code) holds this, never across a sync
  // or a replacement.
  std::mutex& Lock() { return lock_; }

  // Lock held. Whether writes are gathered (false: the caller replaces the
  // file itself, at once).
  bool WriteBehind() const { return writeBehind_; }
  // Lock held. The pending text of path, or null when the file holds the
  // latest text.
  const std::string* PendingText(const std::string& path) const;
  // Lock held, write-behind on. The new text of path, replaced on disk by
  // the store's thread within kGatherTime plus the time of the disk.
  void SetPendingText(const std::string& path, std::string text);

  // Lock not held. On: starts gathering. Off: every pending text is
  // replaced first (waiting for the disk; a text an earlier replacement
  // failed to write is tried once more), then the thread stops.
  void SetWriteBehind(bool on);
  // Lock not held. Replaces every pending text now, those an earlier
  // replacement failed to write included, and waits until the files hold
  // them or the disk has refused them again.
  void FlushAll();
  // Lock not held. The errno of the first replacement of path that failed
  // since the last call, 0 when none did or a later one has written the
  // file since; forgets it.
  int TakeFailure(const std::string& path);
  // Lock held: a writer replaced a file itself.
  void CountReplacement();
  // Lock not held. Replacements of settings files made by this process.
  uint64_t ReplacementCount() const;

  // How long the first write of a burst waits for the rest of it.
  static constexpr std::chrono::milliseconds kGatherTime{200};

 private:
  struct Pending {
    std::string text;
    uint64_t version = 0;
    uint64_t writtenVersion = 0;                  // the version last handed to the disk
    std::chrono::steady_clock::time_point since;  // first write not yet handed over
    bool failed = false;                          // the disk refused this version
  };

  IniStore() = default;
  bool AnyUnwritten() const;
  std::chrono::steady_clock::time_point EarliestUnwritten() const;
  void RetryFailed();
  void DropFailed();
  void Run();
  void ReplaceUnwritten(std::unique_lock<std::mutex>& lock);

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable flushed_;
  std::map<std::string, Pending> pending_;
  std::map<std::string, int> failures_;
  bool writeBehind_ = false;
  bool flushNow_ = false;
  bool stopping_ = false;
  bool replacing_ = false;
  uint64_t replacements_ = 0;
  std::thread thread_;
};

}  // namespace platform
