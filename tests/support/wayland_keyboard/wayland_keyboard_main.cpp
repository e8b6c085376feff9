// A keyboard for a Wayland compositor of a test's own, with the standard US
// key map of a real keyboard (evdev key codes), through the compositor's
// virtual-keyboard protocol. wtype makes up a key map of its own for the
// keys it types, and the program reads keys other than letters by their key
// codes, as a real keyboard has them.
//
//   wayland_keyboard          (WAYLAND_DISPLAY names the compositor)
//
// Reads lines from fd 3 (or standard input when fd 3 is not open); each line
// is a list of chords separated by blanks ("Down", "shift+Left", "ctrl+F3",
// "d"), by their XKB key names. Each chord is pressed and released, then
// "ok" or "error: WHY" is written back on the same fd once the compositor has
// seen every key. The keyboard stays for the process's life, so no key's
// release is lost with it.
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// zwp_virtual_keyboard_manager_v1 and zwp_virtual_keyboard_v1, version 1.
extern const wl_interface kVirtualKeyboardInterface;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualKeyboardInterface};
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message kManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateTypes}};
const wl_interface kManagerInterface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, kManagerRequests, 0, nullptr};
const wl_message kKeyboardRequests[] = {{"keymap", "uhu", kNoTypes},
                                        {"key", "uuu", kNoTypes},
                                        {"modifiers", "uuuu", kNoTypes},
                                        {"destroy", "", kNoTypes}};
const wl_interface kVirtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                kKeyboardRequests,         0, nullptr};
enum KeyboardRequest : uint32_t { kKeymap = 0, kKey = 1, kModifiers = 2 };
constexpr uint32_t kKeymapFormatXkbV1 = 1;
constexpr int kEvdevOffset = 8;  // XKB key codes are evdev's plus 8
constexpr auto kKeyGap = std::chrono::milliseconds(30);

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, "wl_seat") == 0 && !globals->seat)
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  if (std::strcmp(interface, kManagerInterface.name) == 0)
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

class Keyboard {
 public:
  Keyboard(wl_display* display, wl_proxy* keyboard, xkb_keymap* keymap)
      : display_(display), keyboard_(keyboard), keymap_(keymap), state_(xkb_state_new(keymap)) {}
  ~Keyboard() { xkb_state_unref(state_); }

  // Presses and releases every chord of the line; "" or why it could not.
  std::string Press(const std::string& line) {
    std::istringstream chords(line);
    for (std::string chord; chords >> chord;) {
      std::vector<xkb_keycode_t> codes;
      std::istringstream names(chord);
      for (std::string name; std::getline(names, name, '+');) {
        const xkb_keycode_t code = CodeOf(Alias(name));
        if (!code) return "no key named " + name;
        codes.push_back(code);
      }
      for (xkb_keycode_t code : codes) Send(code, true);
      for (auto it = codes.rbegin(); it != codes.rend(); ++it) Send(*it, false);
    }
    return wl_display_roundtrip(display_) < 0 ? "the compositor is gone" : "";
  }

 private:
  static std::string Alias(const std::string& name) {
    if (name == "shift") return "Shift_L";
    if (name == "ctrl") return "Control_L";
    if (name == "alt") return "Alt_L";
    return name;
  }

  // The key that gives the symbol at its first level, as on a US keyboard.
  xkb_keycode_t CodeOf(const std::string& name) const {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol) return 0;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_);
         ++code) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, 0, &syms) > 0 && syms[0] == wanted) return code;
    }
    return 0;
  }

  void Send(xkb_keycode_t code, bool down) {
    wl_proxy_marshal(keyboard_, kKey, NowMs(), code - kEvdevOffset, down ? 1u : 0u);
    xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal(keyboard_, kModifiers, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                     xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                     xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                     xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    wl_display_flush(display_);
    std::this_thread::sleep_for(kKeyGap);
  }

  wl_display* display_;
  wl_proxy* keyboard_;
  xkb_keymap* keymap_;
  xkb_state* state_;
};

// The key map as the compositor takes it: a file descriptor of its text,
// with the terminating zero.
int KeymapFile(xkb_keymap* keymap, uint32_t* size) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return -1;
  *size = static_cast<uint32_t>(std::strlen(text) + 1);
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  const bool written = fd >= 0 && write(fd, text, *size) == static_cast<ssize_t>(*size);
  free(text);
  if (!written && fd >= 0) close(fd);
  return written ? fd : -1;
}

}  // namespace

int main() {
  const int commands = fcntl(3, F_GETFD) != -1 ? 3 : 0;
  const int answers = commands == 3 ? 3 : 1;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "no Wayland display\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.seat || !globals.manager) {
    std::fprintf(stderr, "the compositor offers no seat or no virtual keyboard\n");
    return 1;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap =
      context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  uint32_t keymapSize = 0;
  const int keymapFd = keymap ? KeymapFile(keymap, &keymapSize) : -1;
  if (keymapFd < 0) {
    std::fprintf(stderr, "no US key map (package xkb-data)\n");
    return 1;
  }
  auto* proxy =
      wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualKeyboardInterface, globals.seat, nullptr);
  wl_proxy_marshal(proxy, kKeymap, kKeymapFormatXkbV1, keymapFd, keymapSize);
  close(keymapFd);
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "the compositor refused the keyboard\n");
    return 1;
  }
  Keyboard keyboard(display, proxy, keymap);

  FILE* in = fdopen(commands, "r");
  for (char line[4096]; in && std::fgets(line, sizeof line, in);) {
    const std::string why = keyboard.Press(line);
    const std::string answer = why.empty() ? "ok\n" : "error: " + why + "\n";
    if (write(answers, answer.data(), answer.size()) < 0) break;
  }
  return 0;
}
