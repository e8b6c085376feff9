#pragma once
// The artwork preview's background search: one thread that looks for one
// cover picture per path (files beside the track first, then the picture
// embedded in it through the "apic" items) and appends a 200 x 200
// thumbnail for each picture that decodes. Reading and decoding run without
// the lock, so a paint never waits for a decode; only handing a finished
// thumbnail over takes it.
#include <atomic>
#include <map>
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
  // kThumbnailSize squared, 0xFFRRGGBB; the tracks of one folder share
  // their cover's pixels.
  std::shared_ptr<const ThumbnailPixels> picture;
  int rowIndex = -1;    // the playlist row of the file
  std::string caption;  // the file's name
};

class ArtworkSearch {
 public:
  using MakePicture = AttachedPicture* (*)(const char* path);
  using DecodeCoverFile = std::optional<ThumbnailPixels> (*)(const std::string& path, int width, int height,
                                                             const std::atomic<bool>* cancel);

  // By default embedded pictures come from the plug-ins' "apic" items and
  // cover files are decoded by DecodeJpegFileThumbnail.
  explicit ArtworkSearch(MakePicture makePicture = nullptr, DecodeCoverFile decodeCoverFile = nullptr);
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
  // search's lock; the thread appends to the list only under it, and holds
  // it for nothing else.
  template <typename F>
  void WithThumbnails(F&& f) {
    std::lock_guard<std::mutex> hold(lock_);
    f(static_cast<const std::vector<std::unique_ptr<ArtworkThumb>>&>(thumbs_));
  }

 private:
  void Run();
  // One search step for the next path, on the search thread, without the
  // lock; true ends the thread's pass (a cover file decoded, an
  // embedded-picture object was handled, or every path is done).
  bool SearchNextArtwork();
  // The cover file's thumbnail, decoded at its first use in this search;
  // null when it does not decode.
  std::shared_ptr<const ThumbnailPixels> CoverFileThumbnail(const std::string& file);
  void AddThumbnail(std::shared_ptr<const ThumbnailPixels> picture, int index);

  MakePicture makePicture_;
  DecodeCoverFile decodeCoverFile_;
  std::vector<std::string> paths_;  // written before the thread starts, then only read
  std::vector<int> rowIndexes_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> searched_{0};
  std::mutex lock_;  // guards thumbs_
  std::vector<std::unique_ptr<ArtworkThumb>> thumbs_;
  // By the file read, for the search thread only: the tracks of a folder
  // mostly find the same "front.jpg", "cover.jpg" or "folder.jpg".
  std::map<std::string, std::shared_ptr<const ThumbnailPixels>> decodedCovers_;
};

}  // namespace ui::windows
