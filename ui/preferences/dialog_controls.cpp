/*
 * Creates a dialog's child controls and reads or sets their values. Positions are converted from
 * dialog units to pixels, and each control given an id carries it as a dynamic property, by which
 * FindControl() gets it back. The number helpers turn field text and item data into integers, with
 * 0 for whatever gives no number.
 */
#include "ui/preferences/dialog_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVariant>
#include <algorithm>
#include <climits>

#include "ui/preferences/dialog_units.h"

namespace prefs {
namespace {
constexpr const char* kControlIdProperty = "controlId";
}

void SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

int ControlId(const QWidget* control) {
  QVariant id = control->property(kControlIdProperty);
  return id.isValid() ? id.toInt() : -1;
}

// Looks at direct children only, so ids inside a nested widget are not found; the first match
// wins.
QWidget* FindControl(QWidget* dialog, int id) {
  if (!dialog) return nullptr;
  for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

QLabel* AddLabel(QWidget* dialog, const char* text, int x, int y, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), dialog);
  if (width > 0) {
    label->setGeometry(DuRect(x, y, width, height));
  } else {
    label->move(DuX(x), DuY(y));
    label->adjustSize();
  }
  return label;
}

QPushButton* AddButton(QWidget* dialog, int id, const char* text, int x, int y, int width, int height) {
  auto* button = new QPushButton(QString::fromUtf8(text), dialog);
  SetControlId(button, id);
  QRect area = DuRect(x, y, width, height);
  // The style's frame is wider than the one the layout was made for: a text
  // that would be clipped widens its button.
  constexpr int kTextPaddingPx = 12;
  area.setWidth(
      std::max(area.width(), button->fontMetrics().horizontalAdvance(button->text()) + kTextPaddingPx));
  button->setGeometry(area);
  return button;
}

QComboBox* AddDropDown(QWidget* dialog, int id, const DropDownItems& items, int x, int y, int width,
                       int height) {
  auto* list = new QComboBox(dialog);
  SetControlId(list, id);
  list->setEditable(false);
  for (const auto& [text, data] : items) list->addItem(QString::fromUtf8(text), data);
  // Undoes Qt's selection of the first added item, so the list shows nothing until a value is
  // chosen.
  list->setCurrentIndex(-1);
  list->setGeometry(DuRect(x, y, width, height));
  return list;
}

QLineEdit* AddNumberField(QWidget* dialog, int id, int x, int y, int width, int height) {
  auto* field = new QLineEdit(dialog);
  SetControlId(field, id);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  field->setGeometry(DuRect(x, y, width, height));
  return field;
}

// Accepts surrounding spaces and one leading sign: " -42 " gives -42. Empty text, a lone sign, any
// other character or a value outside int gives 0, so "12a" is 0 and not 12.
int ParseSignedDecimal(const QString& text) {
  const QString trimmed = text.trimmed();
  int at = 0;
  bool negative = false;
  if (at < trimmed.size() && (trimmed[at] == '-' || trimmed[at] == '+')) negative = trimmed[at++] == '-';
  if (at == trimmed.size()) return 0;
  long long value = 0;
  for (; at < trimmed.size(); ++at) {
    const QChar c = trimmed[at];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c.unicode() - '0');
    // Checked per digit so that a long text cannot overflow value. The limit is one above INT_MAX
    // because 2147483648 is valid after a minus sign; without one, the check below turns it into
    // 0.
    if (value > static_cast<long long>(INT_MAX) + 1) return 0;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

int NumberFieldValue(const QLineEdit* field) { return ParseSignedDecimal(field->text()); }

// No selection gives 0, the same as an item whose data is 0.
int SelectedItemData(const QComboBox* list) {
  return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}

// On false the list keeps its present selection, so a caller can try a default next.
bool SelectItemByData(QComboBox* list, int value) {
  const int index = list->findData(value);
  if (index < 0) return false;
  list->setCurrentIndex(index);
  return true;
}

}  // namespace prefs
