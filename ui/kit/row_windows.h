#pragma once
// The windows the playlist panel opens over its selected rows: the
// properties and the artwork preview. ui/windows makes them
// (CreateRowWindows) and the main window hands them to the panel, so the
// panel's library does not link the windows'.
#include <string>
#include <vector>

class QWidget;

namespace ui {

class RowWindows {
 public:
  virtual ~RowWindows() {}  // closes both (joining their threads)
  virtual void OpenProperties(std::vector<std::string> paths, QWidget* parent) = 0;
  virtual void OpenArtwork(std::vector<std::string> paths, std::vector<int> rowIndexes, QWidget* parent) = 0;
  // The artwork preview first, then the properties.
  virtual void CloseAll() = 0;
  // The playlist's colours for the properties' lists, both 0xRRGGBB.
  virtual void ApplyListColors(int backgroundRgb, int textRgb) = 0;
  // The open windows, or null.
  virtual QWidget* PropertiesWindowShown() const = 0;
  virtual QWidget* ArtworkWindowShown() const = 0;
};

}  // namespace ui
