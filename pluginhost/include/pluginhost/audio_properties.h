#pragma once

// An audio system's settings page, shown inside the preferences window. UI
// thread only.
class AudioProperties {
 public:
  virtual ~AudioProperties() {}  // 0 also destroys the page window
  // 1: creates the page as a child of parent (a QWidget*) with its top-left
  // corner at client position x, y, without resizing it, and shows it; when
  // the page is already open it only takes the focus.
  virtual void Show(void* parent, int x, int y) = 0;
};
