#pragma once
// The "General" page: the playlist's background and text colours.
#include <cstdint>

#include "ui/preferences/color_chooser.h"
#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kGeneralPageDialogId = 137;
constexpr int kChooseBackgroundColorId = 1086;
constexpr int kChooseTextColorId = 1087;
constexpr int kSetDefaultColorsId = 1088;
constexpr int kBackgroundSwatchId = 1094;
constexpr int kTextSwatchId = 1095;

constexpr uint32_t kDefaultPlaylistBackgroundRgb = 0x333333;
constexpr uint32_t kDefaultPlaylistTextRgb = 0xD2D2D2;

// Lives as long as the preferences window's record, so the chooser's custom
// colours last from one opening to the next.
struct GeneralPage {
  GeneralPage() { customColors.fill(0xFFFFFF); }
  QWidget* window = nullptr;
  uint32_t backgroundColor = kDefaultPlaylistBackgroundRgb;  // 0xRRGGBB
  uint32_t textColor = kDefaultPlaylistTextRgb;
  CustomColors customColors;
};

class GeneralPageDialog : public PageDialog {
 public:
  GeneralPageDialog(QWidget* parent, GeneralPage* record);

  void OnCommand(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Init();
  void RedrawSwatch(int swatchId);

  GeneralPage* record_;
};

}  // namespace prefs
