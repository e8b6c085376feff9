/*
 * Builds the loudness page and keeps its dependent controls in step with the normalization box.
 * The constructor sets the check boxes from stored settings, and a click on one queues the new
 * value in the pending settings instead of writing it. The normalization box also enables or
 * disables the other box, both lists and their labels, once at construction and again at each
 * click.
 */
#include "ui/preferences/ebur128_page.h"

#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/dialog_units.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preference_settings.h"
#include "ui/preferences/setting_controls.h"

namespace prefs {
namespace {

const DropDownItems kReferenceItems = {{"-23 LUFS (standard)", 0},
                                       {"-18 LUFS (RG2 - backwards compatible with RG1)", 1},
                                       {"-16 LUFS", 2},
                                       {"-14 LUFS", 3},
                                       {"-11 LUFS", 4}};
const DropDownItems kModeItems = {{"M (momentary)", 0}, {"S (shortterm)", 1}, {"I (integrated)", 2},
                                  {"LRA (range)", 3},   {"Sample peak", 4},   {"True peak", 5}};

// A stored value other than 0 shows as checked. The layout rectangle is converted first, so 74,
// 23, 115 by 10 units becomes 111, 37, 172 by 16 pixels, and after that only the width may grow.
QCheckBox* AddCheckBox(QWidget* page, int id, const char* text, const char* key, int defaultValue, int x,
                       int y, int width) {
  auto* box = new QCheckBox(QString::fromUtf8(text), page);
  SetControlId(box, id);
  QRect area = DuRect(x, y, width, 10);
  // The style's indicator is larger than the one the layout was made for.
  area.setWidth(std::max(area.width(), box->sizeHint().width()));
  box->setGeometry(area);
  box->setChecked(ReadPreferenceInt(key, defaultValue) != 0);
  return box;
}

}  // namespace

Ebur128PageDialog::Ebur128PageDialog(QWidget* parent, Ebur128Page* record)
    : PageDialog(parent, &record->window) {
  AddLabel(this, "EBU R128 SETTINGS", 4, 4);
  QCheckBox* normalization = AddCheckBox(this, kNormalizationBoxId, "Enable EBU R128 normalization",
                                         "ebur128_normalization", 0, 74, 23, 115);
  QCheckBox* downwardOnly = AddCheckBox(this, kDownwardOnlyBoxId, "Enable EBU R128 downwards only",
                                        "ebur128_downward_only", 1, 74, 36, 125);
  // The labels get identifiers too, because EnableNormalizationControls finds its targets by them.
  SetControlId(AddLabel(this, "Loudness reference:", 5, 52, 68, 8), kReferenceLabelId);
  BindDropDown(AddDropDown(this, kReferenceListId, kReferenceItems, 73, 50, 173), "ebur128_reference", 0, 0);
  SetControlId(AddLabel(this, "Loudness mode:", 18, 69, 55, 8), kModeLabelId);
  BindDropDown(AddDropDown(this, kModeListId, kModeItems, 73, 67, 173), "ebur128_mode", 2, 2);
  // Runs after the last control is added, since one that does not exist yet would be skipped.
  EnableNormalizationControls(normalization->isChecked());

  // Clicks only: filling the boxes above queues nothing.
  connect(normalization, &QCheckBox::clicked, this, [this](bool checked) {
    QueueSetting("ebur128_normalization", checked ? 1 : 0);
    EnableNormalizationControls(checked);
  });
  connect(downwardOnly, &QCheckBox::clicked, this,
          [](bool checked) { QueueSetting("ebur128_downward_only", checked ? 1 : 0); });
}

// Only the enabled state changes; the check mark and the selected items stay as they were.
void Ebur128PageDialog::EnableNormalizationControls(bool enabled) {
  for (int id : {kDownwardOnlyBoxId, kReferenceLabelId, kReferenceListId, kModeLabelId, kModeListId}) {
    if (QWidget* control = FindControl(this, id)) control->setEnabled(enabled);
  }
}

}  // namespace prefs
