#pragma once
// The artwork preview's grid of 200 x 200 thumbnails and its vertical
// scrolling, in the scroll bar's terms: a range of 0 to `maximum` (the
// content height), a page of 200 pixels, and a position the bar keeps within
// 0 to maximum - page + 1.
#include <string>
#include <vector>

namespace ui::windows {

struct GridPoint {
  int x;
  int y;
};

struct ThumbnailGrid {
  std::vector<GridPoint> topLeft;  // one per thumbnail, before scrolling
  int contentHeight;
};

// Thumbnails stand 20 pixels from the left and top edges with a pitch of 220;
// a row takes another one while 20 pixels remain to the right of it, and the
// first column is always used. The content height is the last row's top
// plus 180 (180 with no thumbnail).
ThumbnailGrid LayoutThumbnails(int count, int clientWidth, int clientTop = 0);

// A file name longer than 42 bytes is shown as its first 38 bytes (fewer
// when a character would be cut) followed by "...".
std::string ShortenCaption(const std::string& caption);

struct ScrollState {
  int maximum;  // range maximum (the content height)
  int page;
  int position;
};

inline constexpr int kThumbnailPage = 200;

// The position the bar accepts: 0 to maximum - page + 1.
int ClampToScrollBar(int position, const ScrollState& state);

// Keys, by the program's virtual-key numbers; false for keys that do not
// scroll. The result still goes through ClampToScrollBar.
enum ScrollKey : int {
  kVkPageUp = 0x21,
  kVkPageDown = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkUp = 0x26,
  kVkDown = 0x28,
};
bool KeyScrollPosition(int virtualKey, const ScrollState& state, int* position);

enum class ScrollBarCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kTop, kBottom, kOther };
// The scroll bar's own requests, kept within 0 to maximum - page.
int ScrollBarPosition(ScrollBarCode code, int trackPosition, const ScrollState& state);

// The wheel: `delta` in 120ths of a notch, positive away from the user;
// one notch moves 0.3 of a page.
int WheelScrollPosition(int delta, const ScrollState& state);

}  // namespace ui::windows
