#include "ui/windows/artwork_search.h"

#include <chrono>
#include <memory>
#include <new>

#include "pluginhost/attached_picture.h"
#include "pluginhost/lookups.h"
#include "ui/windows/cover_files.h"

namespace ui::windows {

namespace {
constexpr auto kPassPause = std::chrono::milliseconds(10);
}

ArtworkSearch::ArtworkSearch(MakePicture makePicture)
    : makePicture_(makePicture ? makePicture : &NewAttachedPicture) {}

ArtworkSearch::~ArtworkSearch() { Stop(); }

void ArtworkSearch::Start(std::vector<std::string> paths, std::vector<int> rowIndexes) {
  if (thread_.joinable()) return;
  paths_ = std::move(paths);
  rowIndexes_ = std::move(rowIndexes);
  stop_ = false;
  searched_ = 0;
  thread_ = std::thread([this] { Run(); });
}

void ArtworkSearch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  searched_ = 0;
  std::lock_guard<std::mutex> hold(lock_);
  thumbs_.clear();
  paths_.clear();
  rowIndexes_.clear();
}

void ArtworkSearch::Run() {
  while (!stop_) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      while (!SearchNextArtwork()) {
      }
    }
    std::this_thread::sleep_for(kPassPause);
  }
}

bool ArtworkSearch::SearchNextArtwork() {
  const int index = searched_.load(std::memory_order_relaxed);
  if (index >= pathCount()) return true;
  const std::string& path = paths_[static_cast<size_t>(index)];

  for (const std::string& candidate : CoverCandidates(path)) {
    if (stop_) return true;  // the window is closing: end the pass at once
    const std::string file = ResolveCoverFile(candidate);
    if (file.empty()) continue;
    if (std::optional<ThumbnailPixels> picture =
            DecodeJpegFileThumbnail(file, kThumbnailSize, kThumbnailSize, &stop_)) {
      AddThumbnail(std::move(*picture), index);
      searched_.store(index + 1, std::memory_order_release);
      return true;
    }
  }

  if (stop_) return true;
  std::unique_ptr<AttachedPicture> embedded(makePicture_(path.c_str()));
  if (!embedded) {
    searched_.store(index + 1, std::memory_order_release);
    return false;  // straight on with the next path in this pass
  }
  const int size = embedded->GetDataSize();
  const void* data = embedded->GetData();
  if (size > 0 && data) {
    if (std::optional<ThumbnailPixels> picture = DecodeJpegMemoryThumbnail(
            data, static_cast<size_t>(size), kThumbnailSize, kThumbnailSize, &stop_)) {
      AddThumbnail(std::move(*picture), index);
    }
  }
  embedded.reset();
  searched_.store(index + 1, std::memory_order_release);
  return true;
}

void ArtworkSearch::AddThumbnail(ThumbnailPixels picture, int index) {
  try {
    auto thumb = std::make_unique<ArtworkThumb>();
    thumb->picture = std::move(picture);
    thumb->rowIndex =
        index < static_cast<int>(rowIndexes_.size()) ? rowIndexes_[static_cast<size_t>(index)] : -1;
    thumb->caption = FileNameOf(paths_[static_cast<size_t>(index)]);
    thumbs_.push_back(std::move(thumb));
  } catch (const std::bad_alloc&) {
    // No memory for this thumbnail: it is left out.
  }
}

}  // namespace ui::windows
