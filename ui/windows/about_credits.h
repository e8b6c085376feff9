#pragma once
// The credits of the about window and how they scroll: rows laid out from
// the bottom of a 210-pixel band upwards as the offset grows, a fade once the
// last row has passed the middle, then a fresh start from just below.
#include <functional>
#include <span>
#include <vector>

namespace ui::windows {

struct CreditRow {
  const char* text;      // "" for an empty row that separates groups
  const char* ctrlText;  // drawn instead while Ctrl is held; null when the row has none
};

// The credit table, in display order.
std::span<const CreditRow> Credits();

inline constexpr int kCreditsWidth = 630;
inline constexpr int kCreditsHeight = 210;

struct TextExtent {
  int width = 0;
  int height = 0;
};

struct DrawnCredit {
  int row;           // index into the table
  const char* text;  // the text drawn (the Ctrl text while Ctrl is held)
  int x;
  int y;
  TextExtent extent;  // as measured
};

struct CreditsLayout {
  std::vector<DrawnCredit> drawn;
  // The bottom of the last row, measured where it was drawn and carried
  // along with the layout's y afterwards.
  int rememberedBottom = 0;
};

// Indexes of the empty rows, ascending.
std::vector<int> BlankRows(std::span<const CreditRow> rows);

// Lays the rows out for one tick. Only the rows whose top lies within the
// band (-16 to 210) are measured and listed.
CreditsLayout LayoutCredits(std::span<const CreditRow> rows, const std::vector<int>& blankRows,
                            int scrollOffset, int centreX, bool ctrlHeld,
                            const std::function<TextExtent(const char*)>& measure);

// The scrolling and fading state of one opening of the window.
struct CreditsAnimation {
  int textAlpha = 255;
  int scrollOffset = 0;
  int restartThreshold = 0;
  bool firstTick = true;

  // Called after each tick's layout: fixes the threshold on the first tick,
  // then fades (while the credits are past it) or scrolls one pixel.
  void Advance(int rememberedBottom);
};

}  // namespace ui::windows
