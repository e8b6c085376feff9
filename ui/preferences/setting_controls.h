#pragma once
// Controls tied to one integer key of the section "preferences": they show
// the stored value and queue every change into the active PendingSettings.
class QComboBox;
class QLineEdit;

namespace prefs {

// Shows the stored value (key, defaultValue) as decimal text. The edit
// reports programmatic changes too, so the shown value is queued at once.
void BindNumberField(QLineEdit* field, const char* key, int defaultValue);

// Selects the item whose data is the stored value, or the item whose data is
// fallbackData when none carries it; then queues the item data of every
// selection change. Filling it queues nothing.
void BindDropDown(QComboBox* list, const char* key, int defaultValue, int fallbackData);

}  // namespace prefs
