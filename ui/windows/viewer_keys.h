#pragma once
// The key codes of the program's text-view control and the filter that keeps
// the changelog view read-only: control characters 1 to 26 for Ctrl+letter,
// 27 for Escape, 4096 and above for the special keys.

class QKeyEvent;

namespace ui::windows {

enum ViewerKey : int {
  kViewerKeyCtrlC = 3,
  kViewerKeyCtrlF = 6,
  kViewerKeyCtrlG = 7,
  kViewerKeyBackspace = 8,
  kViewerKeyTab = 9,
  kViewerKeyEnter = 13,
  kViewerKeyCtrlO = 15,
  kViewerKeyCtrlP = 16,
  kViewerKeyCtrlW = 23,
  kViewerKeyEscape = 27,
  kViewerKeyDown = 4096,
  kViewerKeyUp = 4097,
  kViewerKeyPageUp = 4098,
  kViewerKeyPageDown = 4099,
  kViewerKeyRight = 4100,
  kViewerKeyLeft = 4101,
  kViewerKeyHome = 4102,
  kViewerKeyEnd = 4103,
  kViewerKeyInsert = 4104,
  kViewerKeyDelete = 4105,
  kViewerKeyF1 = 4106,
  kViewerKeyF3 = 4108,
  kViewerKeyF12 = 4117,
};

// The control's code of a key press; 0 for keys it has no code for (a lone
// modifier, for example).
int ViewerKeyCode(const QKeyEvent& event);

enum class ViewerKeyVerdict {
  kPassOn,      // the view handles it (moves, selects, copies, searches, splits)
  kCloseOwner,  // the window holding the view is closed
  kIgnore,      // dropped: it would change the text, or means nothing here
};

// The read-only filter. While the search prompt is open every key goes to
// the prompt. `ctrlDown` is the Ctrl key's state at the moment of the key.
ViewerKeyVerdict FilterViewerKey(int code, bool ctrlDown, bool searchPromptOpen);

}  // namespace ui::windows
