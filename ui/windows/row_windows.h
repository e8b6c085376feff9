#pragma once
// The properties and artwork preview windows behind the playlist panel's
// row menu.
#include <memory>

#include "ui/kit/row_windows.h"

namespace ui {

std::unique_ptr<RowWindows> CreateRowWindows();

}  // namespace ui
