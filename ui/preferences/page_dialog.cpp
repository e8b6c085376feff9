/*
 * Sizes a page and keeps the caller's pointer to it current.
 */
#include "ui/preferences/page_dialog.h"

#include "ui/preferences/dialog_units.h"

namespace prefs {

PageDialog::PageDialog(QWidget* parent, QWidget** slot) : QWidget(parent), slot_(slot) {
  resize(DuX(kPageWidthDu), DuY(kPageHeightDu));
  if (slot_) *slot_ = this;
}

PageDialog::~PageDialog() { Detach(); }

void PageDialog::Detach() {
  // A slot that already holds another page is left alone.
  if (slot_ && *slot_ == this) *slot_ = nullptr;
  slot_ = nullptr;
}

}  // namespace prefs
