#pragma once
// The artwork preview's background search: one thread that looks for one
// cover picture per path (files beside the track first, then the picture
// embedded in it through the "apic" items) and appends a 200 x 200
// thumbnail for each picture that decodes.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/windows/jpeg_thumbnail.h"

class AttachedPicture;

namespace ui::windows {

inline constexpr int kThumbnailSize = 200;

struct ArtworkThumb {
  ThumbnailPixels picture;  // kThumbnailSize squared, 0xFFRRGGBB
  int rowIndex = -1;        // the playlist row of the file
  std::string caption;      // the file's name
};

class ArtworkSearch {
 public:
  using MakePicture = AttachedPicture* (*)(const char* path);

  // By default embedded pictures come from the plug-ins' "apic" items.
  explicit ArtworkSearch(MakePicture makePicture = nullptr);
  ~ArtworkSearch();  // stops
  ArtworkSearch(const ArtworkSearch&) = delete;
  ArtworkSearch& operator=(const ArtworkSearch&) = delete;

  // Starts searching `paths` (their playlist rows in `rowIndexes`, same
  // order) unless a search runs already.
  void Start(std::vector<std::string> paths, std::vector<int> rowIndexes);
  // Ends the thread (after the step it is in), drops the thumbnails and the
  // paths.
  void Stop();

  // Paths handled so far; read without the lock.
  int searchedCount() const { return searched_.load(std::memory_order_acquire); }
  int pathCount() const { return static_cast<int>(paths_.size()); }

  // Calls f(const std::vector<std::unique_ptr<ArtworkThumb>>&) under the
  // search's lock; the thread appends to the list only under it.
  template <typename F>
  void WithThumbnails(F&& f) {
    std::lock_guard<std::mutex> hold(lock_);
    f(static_cast<const std::vector<std::unique_ptr<ArtworkThumb>>&>(thumbs_));
  }

  // One search step for the next path; true ends the thread's pass (a cover
  // file decoded, an embedded-picture object was handled, or every path is
  // done). The caller holds the lock. Public for tests.
  bool SearchNextArtwork();

 private:
  void Run();
  void AddThumbnail(ThumbnailPixels picture, int index);

  MakePicture makePicture_;
  std::vector<std::string> paths_;  // written before the thread starts, then only read
  std::vector<int> rowIndexes_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> searched_{0};
  std::mutex lock_;  // guards thumbs_ and the search steps
  std::vector<std::unique_ptr<ArtworkThumb>> thumbs_;
};

}  // namespace ui::windows
