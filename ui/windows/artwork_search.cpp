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

// Null for no picture, and when there is no memory to keep one.
std::shared_ptr<const ThumbnailPixels> Shared(std::optional<ThumbnailPixels> picture) {
  if (!picture) return nullptr;
  try {
    return std::make_shared<const ThumbnailPixels>(std::move(*picture));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

ArtworkSearch::ArtworkSearch(MakePicture makePicture, DecodeCoverFile decodeCoverFile)
    : makePicture_(makePicture ? makePicture : &NewAttachedPicture),
      decodeCoverFile_(decodeCoverFile ? decodeCoverFile : &DecodeJpegFileThumbnail) {}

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
  decodedCovers_.clear();
  std::lock_guard<std::mutex> hold(lock_);
  thumbs_.clear();
  paths_.clear();
  rowIndexes_.clear();
}

void ArtworkSearch::Run() {
  while (!stop_) {
    while (!SearchNextArtwork()) {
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
    if (std::shared_ptr<const ThumbnailPixels> picture = CoverFileThumbnail(file)) {
      AddThumbnail(std::move(picture), index);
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
    AddThumbnail(Shared(DecodeJpegMemoryThumbnail(data, static_cast<size_t>(size), kThumbnailSize,
                                                  kThumbnailSize, &stop_)),
                 index);
  }
  embedded.reset();
  searched_.store(index + 1, std::memory_order_release);
  return true;
}

std::shared_ptr<const ThumbnailPixels> ArtworkSearch::CoverFileThumbnail(const std::string& file) {
  const auto known = decodedCovers_.find(file);
  if (known != decodedCovers_.end()) return known->second;
  std::shared_ptr<const ThumbnailPixels> picture =
      Shared(decodeCoverFile_(file, kThumbnailSize, kThumbnailSize, &stop_));
  // A decode cut short by closing proves nothing about the file.
  if (stop_) return nullptr;
  try {
    decodedCovers_.emplace(file, picture);
  } catch (const std::bad_alloc&) {
    // Not kept: the next track of the folder decodes it again.
  }
  return picture;
}

void ArtworkSearch::AddThumbnail(std::shared_ptr<const ThumbnailPixels> picture, int index) {
  if (!picture) return;
  try {
    // Made before taking the lock: a paint waits for the append only.
    auto thumb = std::make_unique<ArtworkThumb>();
    thumb->picture = std::move(picture);
    thumb->rowIndex =
        index < static_cast<int>(rowIndexes_.size()) ? rowIndexes_[static_cast<size_t>(index)] : -1;
    thumb->caption = FileNameOf(paths_[static_cast<size_t>(index)]);
    std::lock_guard<std::mutex> hold(lock_);
    thumbs_.push_back(std::move(thumb));
  } catch (const std::bad_alloc&) {
    // No memory for this thumbnail: it is left out.
  }
}

}  // namespace ui::windows
