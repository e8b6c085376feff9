#pragma once
// The media loader: the program's one load job, which turns a track into a
// decoded cache file, a peaks file and loudness figures on a background
// thread and then hands it to deck A or B; the reference counts of the cache
// files of the run; and their deletion at shut-down.
//
// Files are deleted on the loader's thread with no lock held: a cache file
// of a long track takes seconds to delete, and the last reference to it is
// often given back under the GlobalStateLock (an eject, a hand-over) or on
// the UI thread. A deck that still reads a deleted file goes on reading it.
//
// Threads and locks. The UI thread calls Load, Cancel, IsPending, Percent and
// Shutdown, and none of them but Shutdown ever waits for a job:
// LoaderWorkerLock guards the job's fields and is held only while Load fills
// them and while the loader thread claims a job or marks it ended, never
// across the job itself. The job takes the GlobalStateLock only for the
// hand-over (lock order: LoaderWorkerLock, GlobalStateLock, DeckQueueLock), so
// Load and Shutdown must be called without the GlobalStateLock held. The
// reference counts have a guard of their own that is never held while another
// lock is taken; ReleaseCacheFile may be called with any lock held.
//
// A cache file belongs to one version of its track (its size and
// modification time): a changed track is prepared anew, also while a deck
// still plays the old version, and a peaks file of an earlier run is reused
// only beside a record of the version it was made from.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/prepare/cache_format.h"
#include "engine/prepare/cache_usage.h"
#include "engine/prepare/loudness_meter.h"
#include "platform/file_identity.h"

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
  // loader thread on first use. While a job is pending or running the request
  // is refused at once, as the modal loading window refuses it; a job
  // cancelled before the thread took it up is replaced. When the cache file
  // cannot be named (no SHA-1), nothing happens at all.
  void Load(const std::string& path, int deckIndex);

  // The loading window's Cancel: the job stops after its current block and
  // gives its files back; pending is clear at once.
  void Cancel();
  bool IsPending() const;
  int Percent() const { return percent_.load(); }

  // Gives one reference to a cache file back; after the last one the cache
  // file and its peaks file are deleted (see DeleteReleasedFiles). The first form gives back a reference to
  // the version now listed; a holder names the version it opened (Generation at the time), so that a holder
  // of a version that has been replaced since touches nothing: its files went when the new version took the
  // name.
  void ReleaseCacheFile(const std::string& cachePath);
  void ReleaseCacheFile(const std::string& cachePath, uint64_t generation);
  // The version of the cache file now listed under cachePath; 0 when none.
  uint64_t Generation(const std::string& cachePath);

  // Deletes the files whose last reference has gone, and the left-over cache
  // files that new jobs replace. The loader thread calls it before each job
  // (which may write a file of the same name) and after each poll; never
  // called with a lock held.
  void DeleteReleasedFiles();

  // How DeleteReleasedFiles deletes one file: platform::RemoveFile unless a
  // test watches the deletions or slows them down. Set while no job runs.
  using FileRemover = std::function<void(const std::string& path)>;
  void SetFileRemover(FileRemover remover) { remover_ = std::move(remover); }

  // At start, before the first Load: claims this instance's record of the
  // cache files it uses (see CacheUsage), and queues for deletion every file
  // of the cache folder that no running instance uses, which runs that did
  // not reach their shut-down left. They go on the loader thread, which
  // starts now when there is any, and before any job writes a file. Call it
  // once, on the UI thread, without a lock held.
  void ClaimCacheFolder(const std::string& settingsFolder);

  // Aborts and joins the loader thread, then deletes every cache and peaks
  // file still listed, whatever its count, and every file waiting for
  // deletion. At exit, call it before the Player
  // is freed (so no job reaches a deck that is going away) and before any
  // plug-in module is unloaded; never with the GlobalStateLock held. Calling
  // it again finds nothing to do.
  void Shutdown();

  // Runs the pending job whole on the calling thread; the loader thread
  // calls it every 50 ms. A job cancelled before it started gives its
  // reference back here.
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
  // A cache file of this run: its holders, its version, and the track's file
  // as it was when the cache was named for it.
  struct CacheEntry {
    int count = 0;
    uint64_t generation = 0;
    platform::FileIdentity track;
  };

  // The job body, on the thread that claimed the job.
  void RunJob();
  bool PrepareTrack(PcmSource& source, Preparation& job);
  bool PeaksFileFitsTrack(bool peaksPresent) const;
  // Gives the prepared track, and with it the job's cache reference, to its
  // deck; a deck that is busy keeps its track and the reference goes back.
  void HandOver();
  // True when the cache file is shared with a holder of the same version.
  bool TakeReference(const std::string& cachePath, const platform::FileIdentity& track);
  void DropReferenceKeepingFiles(const std::string& cachePath);
  // With cacheRefsGuard_ held.
  void ReleaseListedCacheFile(std::map<std::string, CacheEntry>::iterator entry);
  void QueueCacheFilesForDeletion(const std::string& cachePath);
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

  // The job, written by Load under LoaderWorkerLock while no job is pending or
  // running, and read by the job, which Load leaves alone while running_.
  bool running_ = false;
  std::string sourcePath_;
  std::string cachePath_;
  platform::FileIdentity track_;
  bool sharesCache_ = false;
  CacheFormat cacheFormat_ = kCacheInt16;
  int deckIndex_ = 0;
  bool holdsReference_ = false;
  LoudnessMeter meter_;

  std::mutex cacheRefsGuard_;
  std::map<std::string, CacheEntry> cacheRefs_;
  std::vector<std::string> filesToDelete_;  // oldest first
  FileRemover remover_;
  uint64_t nextGeneration_ = 1;
  // Set before the loader thread starts, then used by that thread alone
  // until Shutdown has joined it.
  std::unique_ptr<CacheUsage> usage_;
};

// The loader of the program, in static storage for the whole run.
MediaLoader& TheMediaLoader();

}  // namespace engine
