#pragma once
// SIGTERM, SIGINT and SIGHUP (a log-out, Ctrl+C in a terminal, kill) end the
// program like its Exit command, so that the shut-down order still runs: the
// decks stop, the settings and the automatic playlist are saved. The signal
// handler only writes to a pipe; the UI thread does the rest.
#include <functional>

namespace ui {

// Installs the handlers; onSignal then runs on the UI thread for each
// signal. A second call replaces onSignal.
void HandleTerminationSignals(std::function<void()> onSignal);
// Restores the default handlers.
void StopHandlingTerminationSignals();

}  // namespace ui
