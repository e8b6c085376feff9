#pragma once
// The frame the window manager draws around a small window of the program.
class QWidget;

namespace platform {

// Asks the window manager for a frame without minimise and maximise boxes
// (the caption, the close box and any sizing border stay), for a top-level
// window whose native window exists and is not mapped yet: call it while the
// window receives its show event.
//
// Qt's window flags say as much in the Motif hints, which most window
// managers follow. Openbox keeps both boxes on every dialog and utility
// window whatever those hints say, and leaves them off only for the toolbar
// and menu window types; under Openbox the window is therefore typed a
// toolbar. Openbox gives a new toolbar no focus, as it does a new dialog, so
// the window then asks for the focus once it is mapped. Elsewhere (another
// window manager, no X server) nothing is done.
void LeaveOutMinimiseAndMaximiseBoxes(QWidget* window);

}  // namespace platform
