/*
 * Translates Qt key presses into the viewer's own integer codes and decides by code what a
 * read-only view may do with them. The two steps are separate: the filter needs only the code and
 * the Ctrl state, no Qt event.
 */
#include "ui/windows/viewer_keys.h"

#include <QKeyEvent>

namespace ui::windows {

int ViewerKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  // Comes before the switch, so Ctrl+F gives 6 whether or not Shift is held.
  if (event.modifiers().testFlag(Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return key - Qt::Key_A + 1;
  }
  switch (key) {
    case Qt::Key_Escape:
      return kViewerKeyEscape;
    case Qt::Key_Down:
      return kViewerKeyDown;
    case Qt::Key_Up:
      return kViewerKeyUp;
    case Qt::Key_PageUp:
      return kViewerKeyPageUp;
    case Qt::Key_PageDown:
      return kViewerKeyPageDown;
    case Qt::Key_Right:
      return kViewerKeyRight;
    case Qt::Key_Left:
      return kViewerKeyLeft;
    case Qt::Key_Home:
      return kViewerKeyHome;
    case Qt::Key_End:
      return kViewerKeyEnd;
    case Qt::Key_Insert:
      return kViewerKeyInsert;
    case Qt::Key_Delete:
      return kViewerKeyDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kViewerKeyEnter;
    case Qt::Key_Backspace:
      return kViewerKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return kViewerKeyTab;
    default:
      break;
  }
  // F3 gives 4106 + 2 = 4108.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kViewerKeyF1 + (key - Qt::Key_F1);
  const QString text = event.text();
  return text.isEmpty() ? 0 : text.at(0).unicode();
}

ViewerKeyVerdict FilterViewerKey(int code, bool ctrlDown, bool searchPromptOpen) {
  if (searchPromptOpen) return ViewerKeyVerdict::kPassOn;
  switch (code) {
    // A control code can also come from the event's text, so Ctrl itself must be down as well.
    case kViewerKeyCtrlC:
    case kViewerKeyCtrlF:
    case kViewerKeyCtrlG:
    case kViewerKeyCtrlO:
    case kViewerKeyCtrlP:
      return ctrlDown ? ViewerKeyVerdict::kPassOn : ViewerKeyVerdict::kIgnore;
    case kViewerKeyCtrlW:
      return ctrlDown ? ViewerKeyVerdict::kCloseOwner : ViewerKeyVerdict::kIgnore;
    case kViewerKeyEscape:
      return ViewerKeyVerdict::kCloseOwner;
    default:
      break;
  }
  // The range tests rely on the enum's order. Insert (4104) and Delete (4105) sit between the two
  // ranges and are dropped, as are Enter, Tab, Backspace and ordinary characters.
  if (code >= kViewerKeyDown && code <= kViewerKeyEnd) return ViewerKeyVerdict::kPassOn;
  if (code >= kViewerKeyF1 && code <= kViewerKeyF12) return ViewerKeyVerdict::kPassOn;
  return ViewerKeyVerdict::kIgnore;
}

}  // namespace ui::windows
