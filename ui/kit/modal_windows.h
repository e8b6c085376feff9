#pragma once
// The windows that run a modal loop of their own: the file and folder
// choosers, the message boxes, the colour chooser. QDialog::exec marks its
// dialog with Qt::WA_ShowModal for as long as its loop runs, and each of them
// lives in the frame that called exec. The file-tasks progress and loading
// windows are modal by their modality alone and run no loop; they are not
// among them.
namespace ui {

// Whether such a loop is running somewhere up the UI thread's stack.
bool IsModalLoopRunning();

// Closes each as its Cancel button would: a message box by its escape button
// (Cancel, No, or its only button), the others by rejecting. Their loops end
// once control returns to them.
void CancelModalWindows();

// Takes each out of its owner window, so that destroying the owner does not
// delete a window whose frame is still on the stack. For an end of the
// process from inside such a loop, which never returns to that frame.
void DetachModalWindowsFromOwners();

}  // namespace ui
