#pragma once
// The frame of the program's small owned popups (the find window, the
// loading and file progress windows): a dialog owned by its parent window,
// with a caption and a close box and no minimise or maximise button. Naming
// the caption hints leaves every other button out of the hints the window
// manager is given.
#include <QtCore/qnamespace.h>

namespace ui {

inline constexpr Qt::WindowFlags kPopupWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace ui
