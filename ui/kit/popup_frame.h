#pragma once
// The frame of the program's small owned windows (find, loading, file
// progress, artwork preview, properties): a dialog owned by its parent
// window, with a caption and a close box and no minimise or maximise box.
// Naming the caption hints leaves every other button out of the hints the
// window manager is given.
#include <QtCore/qnamespace.h>

class QWidget;

namespace ui {

inline constexpr Qt::WindowFlags kPopupWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Gives a window made but not yet shown these flags, and asks the window
// manager again each time the window is shown, for the managers that draw
// minimise and maximise boxes whatever the flags say.
void UsePopupFrame(QWidget* window);

}  // namespace ui
