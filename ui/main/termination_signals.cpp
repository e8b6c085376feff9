/*
 * Carries termination signals over to Qt's event loop: the handler writes a byte to a pipe, and a
 * socket notifier on the read end runs the stored callback.
 */
#include "ui/main/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#include <memory>

namespace ui {
namespace {

// Stays open when handling stops, so a later start reuses it; -1 means not yet created.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct SignalState {
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void()> onSignal;
};

SignalState& State() {
  static SignalState state;
  return state;
}

extern "C" void WriteSignalToPipe(int signal) {
  const unsigned char byte = static_cast<unsigned char>(signal);
  // Nothing else is safe here; a full pipe already holds a pending request.
  [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
}

}  // namespace

void HandleTerminationSignals(std::function<void()> onSignal) {
  SignalState& state = State();
  state.onSignal = std::move(onSignal);
  if (state.notifier) return;
  if (g_pipe[0] < 0) {
    // Non-blocking at both ends: the handler can't hang on a full pipe, and the draining loop ends
    // once the pipe is empty.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  }
  state.notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [] {
    unsigned char buffer[64];
    // Signals waiting together are drained together: three pending bytes lead to one callback.
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (State().onSignal) State().onSignal();
  });
  struct sigaction action {};
  action.sa_handler = WriteSignalToPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void StopHandlingTerminationSignals() {
  // The default handlers come back before the notifier goes.
  for (int signal : kSignals) std::signal(signal, SIG_DFL);
  State().notifier.reset();
  State().onSignal = nullptr;
}

}  // namespace ui
