/*
 * Keeps at most one page through a QPointer, which Qt nulls when the parent deletes the page, so
 * Show can build another.
 */
#include "wave/wave_out_properties.h"

#include <new>

WaveOutProperties::~WaveOutProperties() { delete page_.data(); }

void WaveOutProperties::Show(void* parent, int x, int y) {
  if (page_) {
    page_->setFocus(Qt::OtherFocusReason);
    return;
  }
  try {
    page_ = new WaveOutPage(static_cast<QWidget*>(parent));
  } catch (const std::bad_alloc&) {
    return;
  }
  page_->setAttribute(Qt::WA_ShowWithoutActivating);
  page_->move(x, y);
  page_->show();
}
