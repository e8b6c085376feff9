#pragma once
// The "PS/TS" page: the step sizes of pitch shift and time stretch, in
// thousandths of a ratio.
#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kPsTsPageDialogId = 165;
constexpr int kPitchShiftStepFieldId = 1093;
constexpr int kTimeStretchStepFieldId = 1104;
constexpr int kPitchShiftAltStepFieldId = 1105;
constexpr int kTimeStretchAltStepFieldId = 1106;

struct PsTsPage {
  QWidget* window = nullptr;
};

class PsTsPageDialog : public PageDialog {
 public:
  PsTsPageDialog(QWidget* parent, PsTsPage* record);
};

}  // namespace prefs
