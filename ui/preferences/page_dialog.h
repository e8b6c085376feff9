#pragma once
// The frame shared by every preference page: a child of the preferences
// window, 259 by 204 dialog units, whose record slot holds the page while it
// exists and is cleared when it goes.
#include <QWidget>

namespace prefs {

class PageDialog : public QWidget {
 public:
  // slot (may be null) receives the page at once and null at its destruction.
  PageDialog(QWidget* parent, QWidget** slot);
  ~PageDialog() override;

  // Clears the record slot now, for a page whose widget goes later.
  void Detach();

 private:
  QWidget** slot_;
};

}  // namespace prefs
