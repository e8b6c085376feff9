/*
 * Asks the engine whether the output has stopped by itself and, if so, stops both decks and tells
 * the user which audio system it was.
 */
#include "ui/main/output_watch.h"

#include <optional>
#include <string>

#include "platform/message_service.h"
#include "ui/main/app_record.h"
#include "ui/main/engine_control.h"
#include "ui/main/main_window.h"

namespace ui {

void WatchAudioOutput(App& app) {
  const std::optional<std::string> stopped = app.engine->TakeStoppedOutput();
  if (!stopped) return;
  // The decks stop before the message box opens, so its statement that they are stopped already
  // holds when it is read.
  app.engine->StopBothDecks();
  platform::ShowMessage("The audio output of the audio system " + *stopped +
                            " has stopped: its output device has taken no sound for over a second (the sound "
                            "server may have gone away).\n\nThe decks are stopped. Open the preferences and "
                            "close them again to restart the audio system.",
                        "Bransomelle error", platform::MessageButtons::Ok, app.mainWindow.data());
}

}  // namespace ui
