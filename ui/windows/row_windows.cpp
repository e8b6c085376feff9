/*
 * Implements the row menu's window interface by owning one properties window and one artwork
 * window and passing each call to the one concerned.
 */
#include "ui/windows/row_windows.h"

#include <utility>

#include "ui/windows/artwork_window.h"
#include "ui/windows/properties_window.h"

namespace ui {
namespace {

class ProgramRowWindows : public RowWindows {
 public:
  void OpenProperties(std::vector<std::string> paths, QWidget* parent) override {
    properties_.Open(std::move(paths), parent);
  }
  void OpenArtwork(std::vector<std::string> paths, std::vector<int> rowIndexes, QWidget* parent) override {
    artwork_.Open(std::move(paths), std::move(rowIndexes), parent);
  }
  void CloseAll() override {
    artwork_.Close();
    properties_.Close();
  }
  // Only the properties window receives list colours; the artwork window is not told.
  void ApplyListColors(int backgroundRgb, int textRgb) override {
    properties_.ApplyListColors(backgroundRgb, textRgb);
  }
  QWidget* PropertiesWindowShown() const override { return properties_.window(); }
  QWidget* ArtworkWindowShown() const override { return artwork_.window(); }

 private:
  // Destroyed artwork first, as the panel closes them.
  PropertiesWindow properties_;
  // Members are destroyed in reverse order of declaration, so this one must stay last to match the
  // order in CloseAll.
  PreviewArtworkWindow artwork_;
};

}  // namespace

std::unique_ptr<RowWindows> CreateRowWindows() { return std::make_unique<ProgramRowWindows>(); }

}  // namespace ui
