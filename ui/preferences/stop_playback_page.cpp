/*
 * Builds the page that offers to stop playback and passes the button press to a callback.
 */
#include "ui/preferences/stop_playback_page.h"

#include <QPushButton>

#include "ui/preferences/dialog_controls.h"

namespace prefs {

StopPlaybackPageDialog::StopPlaybackPageDialog(QWidget* parent, std::function<void()> onStop)
    : PageDialog(parent, nullptr) {
  AddLabel(this, "This page is unavailable because the playback is active.", 4, 20, 251, 11);
  QPushButton* button = AddButton(this, kStopPlaybackButtonId, "Stop playback", 4, 47, 50, 14);
  connect(button, &QPushButton::clicked, this, [button, onStop = std::move(onStop)] {
    // Disabled before the callback runs, so another click cannot repeat the request while it is
    // handled.
    button->setEnabled(false);
    if (onStop) onStop();
  });
}

}  // namespace prefs
