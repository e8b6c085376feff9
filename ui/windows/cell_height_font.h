#pragma once
#include <QFont>

namespace ui::windows {

// A font whose line (ascent plus descent) is at most `cellHeight` pixels,
// as a font asked for by its cell height: "Arial" resolves to Liberation Sans.
QFont FontWithCellHeight(const char* family, int cellHeight, QFont::Weight weight = QFont::Normal);

}  // namespace ui::windows
