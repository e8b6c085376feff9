/*
 * Trusts Qt's active flag first and asks the replaceable query, or else the platform, only about a
 * window Qt calls inactive.
 */
#include "ui/kit/focus_loss.h"

#include <QWidget>

#include "platform/window_focus.h"

namespace ui {
namespace {

SystemFocusQuery& Query() {
  static SystemFocusQuery query;
  return query;
}

}  // namespace

bool WindowManagerHoldsFocusOf(const QWidget* window) {
  if (!window || window->isActiveWindow()) return false;
  // A child widget may be passed too.
  const QWidget* topLevel = window->window();
  return Query() ? Query()(topLevel) : platform::SystemFocusIsOn(topLevel);
}

void SetSystemFocusQuery(SystemFocusQuery query) { Query() = std::move(query); }

}  // namespace ui
