#pragma once
// The artwork preview: a transient window showing the cover pictures of the
// playlist rows that were selected when it opened, as a scrolling grid of
// 200 x 200 thumbnails with the file name across the bottom of each. A search
// thread of its own finds and decodes the pictures. The window closes itself
// once it has lost the focus, and saves its place and size.
#include <string>
#include <vector>

#include "ui/windows/tool_window.h"

namespace ui {

namespace windows {
class ArtworkDialog;
}

inline constexpr int kPreviewArtworkDialogId = 156;
inline constexpr int kPreviewArtworkTimerId = 1510;
inline constexpr int kPreviewArtworkTimerMs = 50;

class PreviewArtworkWindow {
 public:
  PreviewArtworkWindow();
  ~PreviewArtworkWindow();  // closes the window (joining its thread)

  // Opens the preview for `paths` (the selected rows' File paths, top to
  // bottom) and their playlist row indexes, owned by `parent`. When the window
  // is open already the lists are dropped and the open window, still showing
  // its earlier files, gets the focus.
  void Open(std::vector<std::string> paths, std::vector<int> rowIndexes, QWidget* parent);
  void Close();
  // The open window, or null while closed.
  QWidget* window() const;

 private:
  windows::WindowSlot<windows::ArtworkDialog> slot_;
};

}  // namespace ui
