/*
 * Computes thumbnail positions, shortened captions and scroll positions as plain arithmetic,
 * without touching any window. The layout's content height serves as the scroll range maximum, and
 * each scroll function takes the current ScrollState and yields a wanted position without changing
 * the state. Bar and wheel results are already limited to maximum - page, whereas key results may
 * exceed the bar's range and need ClampToScrollBar afterwards.
 */
#include "ui/windows/thumbnail_grid.h"

#include <algorithm>

namespace ui::windows {

namespace {
constexpr int kMargin = 20;
constexpr int kPitch = 220;
constexpr int kBottomReach = 180;
constexpr size_t kLongestCaption = 42;
constexpr size_t kShortenedCaption = 38;
constexpr int kArrowUpStep = 30;
constexpr int kArrowDownStep = 15;
constexpr int kBarLineStep = 30;
constexpr float kWheelPagesPerDelta = 1.0f / 400.0f;

// The most a scroll bar request may reach: maximum - page, and never below 0.
int LimitToLastPage(int position, const ScrollState& state) {
  // The outer max covers content shorter than a page: maximum 180 and page 200 give -20, which
  // becomes 0.
  return std::max(0, std::min(position, state.maximum - state.page));
}

}  // namespace

ThumbnailGrid LayoutThumbnails(int count, int clientWidth, int clientTop) {
  ThumbnailGrid grid{{}, clientTop + kBottomReach};
  int x = 0;
  int y = 0;
  for (int k = 0; k < count; ++k) {
    if (k == 0) {
      x = kMargin;
      y = clientTop + kMargin;
    } else {
      x += kPitch;
      // At width 700 the columns start at 20, 240 and 460; the next, at 680, would need 900 and
      // wraps to a new row. At width 300 each thumbnail after the first wraps, leaving one column.
      if (x + kPitch > clientWidth && x > kPitch) {
        x = kMargin;
        y += kPitch;
      }
    }
    grid.topLeft.push_back(GridPoint{x, y});
  }
  // Four thumbnails at width 700 and top 0 put the last row at 240, so the height is 420.
  if (count > 0) grid.contentHeight = y + kBottomReach;
  return grid;
}

std::string ShortenCaption(const std::string& caption) {
  if (caption.size() <= kLongestCaption) return caption;
  // The byte at `cut` is the first one dropped. If a three-byte character fills bytes 37 to 39,
  // the loop steps from 38 back to 37 and the whole character goes.
  size_t cut = kShortenedCaption;
  // Back up over UTF-8 continuation bytes so that no character is cut apart.
  while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80) --cut;
  return caption.substr(0, cut) + "...";
}

int ClampToScrollBar(int position, const ScrollState& state) {
  // Maximum 420 and page 200 allow positions up to 221. The max with 0 also keeps the bounds in
  // order, which std::clamp requires.
  const int last = std::max(0, state.maximum - state.page + 1);
  return std::clamp(position, 0, last);
}

// With maximum 420 and page 200, End yields 420, which the later clamp lowers to 221. For other
// keys `position` stays untouched.
bool KeyScrollPosition(int virtualKey, const ScrollState& state, int* position) {
  const int pos = state.position;
  switch (virtualKey) {
    case kVkPageUp:
      *position = std::max(0, pos - state.page);
      return true;
    case kVkPageDown:
      *position = std::min(state.maximum, pos + state.page);
      return true;
    case kVkEnd:
      *position = state.maximum;
      return true;
    case kVkHome:
      *position = 0;
      return true;
    case kVkUp:
      *position = std::max(0, pos - kArrowUpStep);
      return true;
    case kVkDown:
      *position = std::min(state.maximum, pos + kArrowDownStep);
      return true;
    default:
      return false;
  }
}

int ScrollBarPosition(ScrollBarCode code, int trackPosition, const ScrollState& state) {
  const int pos = state.position;
  int wanted = pos;
  switch (code) {
    case ScrollBarCode::kLineUp:
      wanted = pos - kBarLineStep;
      break;
    case ScrollBarCode::kLineDown:
      wanted = pos + kBarLineStep;
      break;
    case ScrollBarCode::kPageUp:
      wanted = pos - state.page;
      break;
    case ScrollBarCode::kPageDown:
      wanted = pos + state.page;
      break;
    case ScrollBarCode::kThumbTrack:
      wanted = trackPosition;
      break;
    case ScrollBarCode::kTop:
      wanted = 0;
      break;
    case ScrollBarCode::kBottom:
      wanted = state.maximum - state.page;
      break;
    case ScrollBarCode::kOther:
      break;
  }
  // Even kOther passes through the limit, so a position beyond the last page is pulled back.
  return LimitToLastPage(wanted, state);
}

int WheelScrollPosition(int delta, const ScrollState& state) {
  // A delta of -120 with page 200 adds 0.3 * 200 = 60, moving down.
  float wanted = static_cast<float>(state.position) +
                 (static_cast<float>(-delta) * kWheelPagesPerDelta) * static_cast<float>(state.page);
  wanted = std::min(wanted, static_cast<float>(state.maximum - state.page));
  wanted = std::max(wanted, 0.0f);
  // Adding 0.5 rounds to nearest, which works because the value is no longer negative.
  return static_cast<int>(wanted + 0.5f);
}

}  // namespace ui::windows
