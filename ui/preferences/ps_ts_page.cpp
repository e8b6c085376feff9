/*
 * Builds the page of step sizes from a table that holds the key, default, position and texts of
 * each number field.
 */
#include "ui/preferences/ps_ts_page.h"

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/setting_controls.h"

namespace prefs {
namespace {

struct StepFieldSpec {
  int id;
  const char* key;
  int defaultValue;
  int y;
  const char* label;
  const char* hint;
};

const StepFieldSpec kStepFields[] = {
    {kPitchShiftStepFieldId, "pitch_shift_step", 100, 29, "Pitch shift step:", "(default: 100)"},
    {kTimeStretchStepFieldId, "time_stretch_step", 100, 47, "Time stretch step:", "(default: 100)"},
    {kPitchShiftAltStepFieldId, "pitch_shift_altstep", 10, 65, "Pitch shift alt-step:", "(default: 10)"},
    {kTimeStretchAltStepFieldId, "time_stretch_altstep", 10, 83, "Time stretch alt-step:", "(default: 10)"},
};

}  // namespace

PsTsPageDialog::PsTsPageDialog(QWidget* parent, PsTsPage* record) : PageDialog(parent, &record->window) {
  AddLabel(this, "PS/TS SETTINGS", 4, 4);
  for (const StepFieldSpec& spec : kStepFields) {
    AddLabel(this, spec.label, 4, spec.y + 3);
    // The hint starts 4 units past the field's right edge, 87 + 40 + 4 = 131, so it must move with
    // the field's x and width.
    AddLabel(this, spec.hint, 87 + 40 + 4, spec.y + 3);
    // Binding queues the shown value, so merely building the page queues all four keys.
    BindNumberField(AddNumberField(this, spec.id, 87, spec.y, 40, 14), spec.key, spec.defaultValue);
  }
}

}  // namespace prefs
