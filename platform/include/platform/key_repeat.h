#pragma once
// The keyboard's auto-repeat as the X server sends it: each repeat of a held
// key comes as a release and a press with one timestamp. Qt takes such a
// release for a repeat only when it finds the press already queued, so on a
// busy desktop a held key looks let go of and pressed again at every repeat.

namespace platform {

// Asks the X server to send no release while a key repeats, only the
// repeated presses (XKB's detectable auto-repeat, for this program's own
// connection). Call once, after the QGuiApplication is made. True when the
// server granted it; false when it did not, and under a platform other than
// X, where nothing needs asking.
bool RequestDetectableAutoRepeat();

// Whether a key release that Qt did not mark as a repeat is one all the same:
// the X server did not grant detectable auto-repeat and holds the key down
// still (by its key map, asked now: a repeat's press has been processed there
// by the time its release reaches us). nativeKeyCode is the X key code
// (QKeyEvent::nativeScanCode). False under a platform other than X.
bool IsRepeatRelease(unsigned nativeKeyCode);

// Whether the X server holds the key with this X key code down now; false
// where it cannot be asked.
bool KeyIsDown(unsigned nativeKeyCode);

}  // namespace platform
