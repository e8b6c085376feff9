#pragma once
// The media loader: the program's one load job, which turns a track into a
// decoded cache file, a peaks file and loudness figures on a background
// thread and then hands it to deck A or B; the reference counts of the cache
// files of the run; and their deletion at shut-down.
//
// Threads and locks. The UI thread calls Load, Cancel, IsPending, Percent and
// Shutdown; the loader thread runs the job with LoaderWorkerLock held for the
// whole job, taking the GlobalStateLock only for the hand-over (lock order:
// LoaderWorkerLock, GlobalStateLock, DeckQueueLock). So Load and Shutdown must
// be called without the GlobalStateLock held. The reference counts have a
// guard of their own that is never held while another lock is taken;
// ReleaseCacheFile may be called with any lock held.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/prepare/cache_format.h"
#include "engine/prepare/loudness_meter.h"

class PcmSource;

namespace engine {

class MediaLoader {
 public:
  static constexpr int kPeakBlocksPerSecond = 400;
  static constexpr int kDecodeBlockValues = 4096;

  MediaLoader();
  // Shuts down whatever is left.
  ~MediaLoader();
  MediaLoader(const MediaLoader&) = delete;
  MediaLoader& operator=(const MediaLoader&) = delete;

  // Starts a job that prepares path for deck 0 (A) or 1 (B); other indexes
  // are ignored. Reads the loudness settings and "antidote" now, names the
  // cache file (creating its folders), takes a reference to it and starts the
  // loader thread on first use. A job that is pending but not yet running is
  // replaced (its reference given back); a running job is waited for. When
  // the cache file cannot be named (no SHA-1), nothing happens at all.
  void Load(const std::string& path, int deckIndex);

  // The loading window's Cancel: the job stops after its current block and
  // gives its files back; pending is clear at once.
  void Cancel();
  bool IsPending() const;
  int Percent() const { return percent_.load(); }

  // Gives one reference to a cache file back; the last one deletes the cache
  // file and its peaks file.
  void ReleaseCacheFile(const std::string& cachePath);

  // Aborts and joins the loader thread, then deletes every cache and peaks
  // file still listed, whatever its count. At exit, call it before the Player
  // is freed (so no job reaches a deck that is going away) and before any
  // plug-in module is unloaded; never with the GlobalStateLock held. Calling
  // it again finds nothing to do.
  void Shutdown();

  // The job body: returns at once when no job is pending, else after the
  // whole job. LoaderWorkerLock must be held (RunPendingJob takes it).
  void RunJob();
  void RunPendingJob();

  // Tests drive jobs themselves with RunPendingJob: Load then starts no thread.
  void SetBackgroundThreadEnabled(bool enabled) { threadEnabled_ = enabled; }
  // References held on a cache path (0 when it is not listed).
  int ReferenceCount(const std::string& cachePath);
  const LoudnessMeter& loudness() const { return meter_; }
  const std::string& cachePath() const { return cachePath_; }

 private:
  enum JobFlags : uint32_t { kPending = 1, kAbort = 2 };

  struct Preparation;  // the working state of one job
  bool PrepareTrack(PcmSource& source, Preparation& job);
  bool HandOver();
  void TakeReference(const std::string& cachePath);
  void DropReferenceKeepingFiles(const std::string& cachePath);
  void ThreadMain();
  bool Aborted() const { return (flags_.load() & kAbort) != 0; }

  std::mutex LoaderWorkerLock;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  bool threadEnabled_ = true;
  // Pending and abort live in one word so that Load and Cancel change both in
  // one step.
  std::atomic<uint32_t> flags_{0};
  std::atomic<int> percent_{0};

  // The job, written by Load and read by the job, both under LoaderWorkerLock.
  std::string sourcePath_;
  std::string cachePath_;
  CacheFormat cacheFormat_ = kCacheInt16;
  int deckIndex_ = 0;
  bool holdsReference_ = false;
  LoudnessMeter meter_;

  std::mutex cacheRefsGuard_;
  std::map<std::string, int> cacheRefs_;
};

// The loader of the program, in static storage for the whole run.
MediaLoader& TheMediaLoader();

}  // namespace engine
