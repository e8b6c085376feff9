// A window of a test's own on its Wayland compositor, standing in for the
// launcher that starts a program: once the compositor gives it the keyboard
// focus, it asks for an activation token (xdg_activation_v1) with the serial
// of that focus, as a launcher does for the program it starts, and writes
// the token back.
//
//   wayland_token_giver TITLE     (WAYLAND_DISPLAY names the compositor)
//
// Talks over fd 3: it writes "token TEXT\n" once it has the token (or
// "error: WHY\n"). Each "activate\n" it reads makes it ask the compositor to
// activate its own window with that same token; "activated\n" follows once
// the compositor has handled the request. A token is good for one
// activation, so this tells a test whether anyone used it before.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kControlFd = 3;
constexpr int kSide = 64;

struct Giver {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* shell = nullptr;
  xdg_activation_v1* activation = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_surface* surface = nullptr;
  bool configured = false;
  bool asked = false;
  std::string token;
  std::string failure;
};

Giver& TheGiver() {
  static Giver giver;
  return giver;
}

void Say(const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t ignored = ::write(kControlFd, text.data(), text.size());
  (void)ignored;
}

void OnTokenDone(void*, xdg_activation_token_v1* token, const char* text) {
  TheGiver().token = text ? text : "";
  xdg_activation_token_v1_destroy(token);
  Say("token " + TheGiver().token);
}

const xdg_activation_token_v1_listener kTokenListener = {OnTokenDone};

// The launcher's request: the seat's serial of the focus this window has.
void AskForToken(uint32_t serial) {
  Giver& giver = TheGiver();
  if (giver.asked) return;
  giver.asked = true;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(giver.activation);
  xdg_activation_token_v1_add_listener(token, &kTokenListener, nullptr);
  xdg_activation_token_v1_set_serial(token, serial, giver.seat);
  xdg_activation_token_v1_set_surface(token, giver.surface);
  xdg_activation_token_v1_commit(token);
}

void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); }
void OnEnter(void*, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
  if (surface == TheGiver().surface) AskForToken(serial);
}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

void OnCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
  Giver& giver = TheGiver();
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !giver.keyboard) {
    giver.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(giver.keyboard, &kKeyboardListener, nullptr);
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }

const xdg_wm_base_listener kShellListener = {OnPing};

// A plain grey square, so that the compositor maps the window.
wl_buffer* GreySquare(wl_shm* shm) {
  const int stride = kSide * 4;
  const int size = stride * kSide;
  const int fd = ::memfd_create("wayland_token_giver", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, size) != 0) return nullptr;
  void* pixels = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  std::memset(pixels, 0x80, size);
  ::munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  ::close(fd);
  return buffer;
}

void OnSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
  Giver& giver = TheGiver();
  xdg_surface_ack_configure(surface, serial);
  if (giver.configured) {
    wl_surface_commit(giver.surface);
    return;
  }
  giver.configured = true;
  wl_buffer* buffer = GreySquare(giver.shm);
  if (!buffer) {
    giver.failure = "no buffer for the window";
    return;
  }
  wl_surface_attach(giver.surface, buffer, 0, 0);
  wl_surface_commit(giver.surface);
}

const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}

// Bound at version 1, which sends neither bounds nor capabilities.
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  Giver& giver = TheGiver();
  const auto bind = [&](const wl_interface* type, uint32_t version) {
    return wl_registry_bind(registry, name, type, version);
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !giver.compositor)
    giver.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !giver.shm)
    giver.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !giver.seat)
    giver.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 4));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !giver.shell)
    giver.shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !giver.activation)
    giver.activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Answers each "activate" line on the control fd; false once it closed.
bool ServeControl(wl_display* display) {
  char buffer[256];
  const ssize_t length = ::read(kControlFd, buffer, sizeof buffer);
  if (length <= 0) return false;
  Giver& giver = TheGiver();
  for (ssize_t at = 0; at < length; ++at) {
    if (buffer[at] != '\n') continue;
    xdg_activation_v1_activate(giver.activation, giver.token.c_str(), giver.surface);
    wl_display_roundtrip(display);
    Say("activated");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || ::fcntl(kControlFd, F_GETFD) < 0) return 2;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return Say("error: no compositor"), 1;
  Giver& giver = TheGiver();
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (!giver.compositor || !giver.shm || !giver.seat || !giver.shell || !giver.activation)
    return Say("error: the compositor lacks a global this needs"), 1;
  wl_seat_add_listener(giver.seat, &kSeatListener, nullptr);
  xdg_wm_base_add_listener(giver.shell, &kShellListener, nullptr);
  giver.surface = wl_compositor_create_surface(giver.compositor);
  xdg_surface* surface = xdg_wm_base_get_xdg_surface(giver.shell, giver.surface);
  xdg_surface_add_listener(surface, &kSurfaceListener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, argv[1]);
  wl_surface_commit(giver.surface);

  for (;;) {
    if (!giver.failure.empty()) return Say("error: " + giver.failure), 1;
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd ready[2] = {{wl_display_get_fd(display), POLLIN, 0}, {kControlFd, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) {
      wl_display_cancel_read(display);
      continue;
    }
    if (ready[0].revents & POLLIN) {
      if (wl_display_read_events(display) < 0) return 1;
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) return 1;
    if ((ready[1].revents & (POLLIN | POLLHUP)) && !ServeControl(display)) return 0;
    if (ready[0].revents & (POLLHUP | POLLERR)) return 1;
  }
}
