#pragma once
// Building blocks of the preference dialogs. Controls carry the identifier of
// their template so that the window and the tests address them by it, as the
// dialogs' command handling does.
#include <QString>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace prefs {

void SetControlId(QWidget* control, int id);
// The control id of a widget, or -1 when it has none.
int ControlId(const QWidget* control);
// The direct child of dialog with this identifier, or null. Only direct
// children count: a page may reuse an identifier of the window around it.
QWidget* FindControl(QWidget* dialog, int id);
template <typename T>
T* FindControlAs(QWidget* dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// A static text at a position in dialog units; the width and height, when 0,
// follow the text.
QLabel* AddLabel(QWidget* dialog, const char* text, int x, int y, int width = 0, int height = 8);
QPushButton* AddButton(QWidget* dialog, int id, const char* text, int x, int y, int width, int height);

// A drop-down list (not editable, not sorted) of texts with their item data.
// The height given is the visible box, not the dropped list.
using DropDownItems = std::vector<std::pair<const char*, int>>;
QComboBox* AddDropDown(QWidget* dialog, int id, const DropDownItems& items, int x, int y, int width,
                       int height = 14);

// An edit field that accepts typed digits only.
QLineEdit* AddNumberField(QWidget* dialog, int id, int x, int y, int width, int height);

// The text of a number field read as a signed decimal integer: blanks around
// it are ignored; an empty text, one that is not a number or one that does
// not fit an int gives 0.
int NumberFieldValue(const QLineEdit* field);
int ParseSignedDecimal(const QString& text);

// The item data of the combo box's current item, or 0 when none is current.
int SelectedItemData(const QComboBox* list);
// Makes the item whose data is value current; false (and no change) when no
// item carries it.
bool SelectItemByData(QComboBox* list, int value);

}  // namespace prefs
