/*
 * Brings a window to the front through Qt and, on Wayland, through the xdg-activation protocol as
 * well. A request waits until the compositor's globals are listed; a timer's poll then activates
 * the window with the caller's token and also asks for a token of the program's own, whose answer
 * activates it once more. One shared state without a lock holds all of this, so the calls and the
 * timer belong on the UI thread.
 */
#include "platform/window_activation.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qt_wayland_display.h"
#include "xdg-activation-v1-client-protocol.h"

namespace platform {
namespace {

// The compositor's answers come on a queue of our own, which Qt does not
// dispatch: a timer looks at it until nothing is outstanding, so the UI
// thread never waits for the compositor. A request the compositor has not
// answered within its time is given up, with its token.
constexpr int kPollIntervalMs = 20;
constexpr auto kRequestLifetime = std::chrono::seconds(5);

using Clock = std::chrono::steady_clock;

struct Request {
  // Becomes null when the window is destroyed, so a request can outlive its window.
  QPointer<QWindow> window;
  std::string token;
  Clock::time_point deadline;
};

// A token asked of the compositor for a window, until it answers.
struct OwnToken {
  xdg_activation_token_v1* token = nullptr;
  QPointer<QWindow> window;
  Clock::time_point deadline;
};

struct Activation {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  xdg_activation_v1* manager = nullptr;
  bool globalsListed = false;
  std::vector<Request> waiting;  // until the manager is known
  std::vector<OwnToken> tokens;
  QTimer* timer = nullptr;
};

Activation& TheActivation() {
  static Activation activation;
  return activation;
}

void Activate(Activation& activation, const std::string& token, QWindow* window) {
  wl_surface* surface = QtWaylandSurface(window);
  // An empty token sends nothing: the request then rests on the program's own token alone.
  if (surface && activation.manager && !token.empty())
    xdg_activation_v1_activate(activation.manager, token.c_str(), surface);
}

void OnTokenDone(void*, xdg_activation_token_v1* token, const char* text) {
  Activation& activation = TheActivation();
  auto own = std::find_if(activation.tokens.begin(), activation.tokens.end(),
                          [token](const OwnToken& entry) { return entry.token == token; });
  // The listener carries no data, so the entry is found by its proxy. Its window is used before
  // the erase, which ends the entry.
  if (own == activation.tokens.end()) return;
  Activate(activation, text ? text : "", own->window);
  xdg_activation_token_v1_destroy(token);
  activation.tokens.erase(own);
}

const xdg_activation_token_v1_listener kTokenListener = {OnTokenDone};

void Serve(Activation& activation, const Request& request) {
  if (!request.window || !activation.manager) return;
  // The caller's token is tried at once, without waiting to learn whether the compositor honours
  // it; the protocol reports no result.
  Activate(activation, request.token, request.window);
  wl_surface* surface = QtWaylandSurface(request.window);
  if (!surface) return;
  xdg_activation_token_v1* own = xdg_activation_v1_get_activation_token(activation.manager);
  // The listener must be in place before a dispatch can deliver the answer, and the surface must
  // be set before the commit, which closes the token's description.
  xdg_activation_token_v1_add_listener(own, &kTokenListener, nullptr);
  xdg_activation_token_v1_set_surface(own, surface);
  xdg_activation_token_v1_commit(own);
  // The token ends when the request that asked for it does.
  activation.tokens.push_back({own, request.window, request.deadline});
}

// Requests past their time, or all of them once the connection has failed:
// a token destroyed before its answer takes no answer any more.
void EndRequests(Activation& activation, bool all) {
  // Both lists share one rule. A request made at 0 s and served at 1 s leaves its own token 4 s,
  // since the deadline of 5 s is handed on and not started afresh.
  const Clock::time_point now = Clock::now();
  const auto over = [&](Clock::time_point deadline) { return all || now >= deadline; };
  activation.waiting.erase(std::remove_if(activation.waiting.begin(), activation.waiting.end(),
                                          [&](const Request& request) { return over(request.deadline); }),
                           activation.waiting.end());
  for (auto own = activation.tokens.begin(); own != activation.tokens.end();) {
    if (!over(own->deadline)) {
      ++own;
      continue;
    }
    xdg_activation_token_v1_destroy(own->token);
    own = activation.tokens.erase(own);
  }
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* activation = static_cast<Activation*>(data);
  // The first announcement is bound and later ones are passed over. The manager inherits the
  // registry's queue, and so do the tokens made from it, which keeps their answers out of Qt's
  // dispatch.
  if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !activation->manager)
    activation->manager =
        static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnGlobalsListed(void* data, wl_callback* callback, uint32_t) {
  static_cast<Activation*>(data)->globalsListed = true;
  wl_callback_destroy(callback);
}

const wl_callback_listener kGlobalsListedListener = {OnGlobalsListed};

void Poll() {
  Activation& activation = TheActivation();
  // This runs the listeners above for events already read from the connection; it neither reads
  // the socket nor blocks. It comes before the expiry below, so that an answer already queued is
  // still used.
  const bool failed = wl_display_dispatch_queue_pending(activation.display, activation.queue) < 0;
  if (!failed && activation.globalsListed && !activation.waiting.empty()) {
    for (const Request& request : activation.waiting) Serve(activation, request);
    // Cleared even when no manager was found: the list of globals is complete, so waiting longer
    // would bring none.
    activation.waiting.clear();
  }
  EndRequests(activation, failed);
  // Sends the requests made while serving and dispatching, which otherwise stay in the client's
  // buffer.
  if (!failed) wl_display_flush(activation.display);
  if (activation.waiting.empty() && activation.tokens.empty()) activation.timer->stop();
}

// The registry on our own queue, asked once per run.
bool StartListing(Activation& activation, wl_display* display) {
  if (activation.queue) return true;
  activation.display = display;
  activation.queue = wl_display_create_queue(display);
  // The wrapper lets the registry and the callback be born on our queue. Made from the display
  // itself, they would start on its default queue, where Qt could dispatch their events before
  // they were moved.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (!activation.queue || !wrapper) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), activation.queue);
  activation.registry = wl_display_get_registry(wrapper);
  wl_registry_add_listener(activation.registry, &kRegistryListener, &activation);
  // The compositor answers requests in order, so this callback arrives after the globals the
  // registry announces at first, and marks their list as complete.
  wl_callback* listed = wl_display_sync(wrapper);
  wl_callback_add_listener(listed, &kGlobalsListedListener, &activation);
  wl_proxy_wrapper_destroy(wrapper);
  activation.timer = new QTimer(QCoreApplication::instance());
  activation.timer->setInterval(kPollIntervalMs);
  QObject::connect(activation.timer, &QTimer::timeout, Poll);
  return true;
}

void ActivateOnWayland(wl_display* display, QWindow* window, const std::string& token) {
  Activation& activation = TheActivation();
  if (!StartListing(activation, display)) return;
  activation.waiting.push_back({window, token, Clock::now() + kRequestLifetime});
  // Sends the registry request, or whatever else is buffered, now rather than at the first poll 20
  // ms later.
  wl_display_flush(display);
  activation.timer->start();
}

}  // namespace

size_t OutstandingActivationRequests() {
  const Activation& activation = TheActivation();
  // A served request leaves the first list as its token enters the second, so it counts once.
  return activation.waiting.size() + activation.tokens.size();
}

bool IsUsableActivationToken(const std::string& token) {
  if (token.empty() || token.size() > kMaxActivationTokenBytes) return false;
  // Only visible ASCII passes: a space (0x20), a control character or a byte of a multi-byte UTF-8
  // letter refuses the whole token.
  for (unsigned char c : token)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

std::string StartupActivationToken() {
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  return token && IsUsableActivationToken(token) ? std::string(token) : std::string();
}

void ActivateWindow(QWidget* window, const std::string& token) {
  if (!window) return;
  // A minimized window is restored before it is raised, since raising alone does not undo the
  // minimizing.
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
  wl_display* display = QtWaylandDisplay();
  // A widget has no window handle until its native window exists. An unusable token is replaced by
  // an empty one and not dropped with its request, so the program still asks for its own.
  if (display && window->windowHandle())
    ActivateOnWayland(display, window->windowHandle(), IsUsableActivationToken(token) ? token : "");
}

}  // namespace platform
