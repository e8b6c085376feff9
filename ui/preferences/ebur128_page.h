#pragma once
// The "EBU R128" page: loudness normalisation of loaded tracks.
#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kEbur128PageDialogId = 164;
constexpr int kNormalizationBoxId = 1105;
constexpr int kDownwardOnlyBoxId = 1106;
constexpr int kReferenceLabelId = 1094;
constexpr int kReferenceListId = 1077;
constexpr int kModeLabelId = 1095;
constexpr int kModeListId = 1103;

struct Ebur128Page {
  QWidget* window = nullptr;
};

class Ebur128PageDialog : public PageDialog {
 public:
  Ebur128PageDialog(QWidget* parent, Ebur128Page* record);

 private:
  // The controls that only matter while normalisation is on follow the box.
  void EnableNormalizationControls(bool enabled);
};

}  // namespace prefs
