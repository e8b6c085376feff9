/*
 * Fills an edit or a drop-down list from one stored integer and queues the control's value when it
 * changes.
 */
#include "ui/preferences/setting_controls.h"

#include <QComboBox>
#include <QLineEdit>

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/pending_settings.h"
#include "ui/preferences/preference_settings.h"

namespace prefs {

void BindNumberField(QLineEdit* field, const char* key, int defaultValue) {
  // The lambda keeps the key as a bare pointer, so the key must outlive the control, as a string
  // literal does.
  QObject::connect(field, &QLineEdit::textChanged, field,
                   [field, key] { QueueSetting(key, NumberFieldValue(field)); });
  field->setText(QString::number(ReadPreferenceInt(key, defaultValue)));
}

void BindDropDown(QComboBox* list, const char* key, int defaultValue, int fallbackData) {
  if (!SelectItemByData(list, ReadPreferenceInt(key, defaultValue))) SelectItemByData(list, fallbackData);
  // Connected after filling, so a fallback shown for an unmatched value is not queued by itself.
  QObject::connect(list, &QComboBox::currentIndexChanged, list,
                   [list, key] { QueueSetting(key, SelectedItemData(list)); });
}

}  // namespace prefs
