#pragma once
// Stands in for the audio pages while a deck is busy: changing the audio
// system under a playing deck is not possible, so it offers to stop.
#include <functional>

#include "ui/preferences/page_dialog.h"

namespace prefs {

constexpr int kStopPlaybackPageDialogId = 153;
constexpr int kStopPlaybackButtonId = 1086;

class StopPlaybackPageDialog : public PageDialog {
 public:
  // onStop runs when the button is pressed (which disables it).
  StopPlaybackPageDialog(QWidget* parent, std::function<void()> onStop);
};

}  // namespace prefs
