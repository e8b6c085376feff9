#pragma once
// Controls keep the numeric identifiers of the program's dialog layouts, so
// that code (and tests) can find a control by its number.
#include <QString>
#include <QWidget>

namespace ui {

inline void SetControlId(QWidget* control, int id) { control->setObjectName(QString::number(id)); }

template <typename Widget = QWidget>
Widget* FindControl(const QWidget* window, int id) {
  return window ? window->findChild<Widget*>(QString::number(id)) : nullptr;
}

}  // namespace ui
