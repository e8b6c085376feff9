/*
 * Measures how quickly a window's program answers by sending it numbered pings and timing their
 * echoes. Connect has to succeed first: it looks up the atoms and claims the root window's
 * redirect, without which the echoes would not arrive here. Run then does everything in one loop
 * on the calling thread, sending a ping when one is due, waiting briefly, and draining the event
 * queue. Each event is checked as an echo and also passed to GrantRequest, so windows can still
 * map and resize during a run. A ping's number is its index in the send times, the answered flags
 * and the report's round trips.
 */
#include "support/window_ping/window_pinger.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

struct WindowPinger::Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t protocols = 0;
  xcb_atom_t ping = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// Creates the atom if the server doesn't have it yet; 0 means that no reply came. The reply is
// allocated by xcb and has to be freed here.
xcb_atom_t InternAtom(xcb_connection_t* xcb, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      xcb, xcb_intern_atom(xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return 0;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// Unanswered pings count too, with the time they had waited when the run ended; 0 when nothing was
// sent.
double PingReport::LongestMs() const {
  return roundTripsMs.empty() ? 0.0 : *std::max_element(roundTripsMs.begin(), roundTripsMs.end());
}

WindowPinger::~WindowPinger() {
  if (connection_) xcb_disconnect(connection_->xcb);
  delete connection_;
}

std::string WindowPinger::Connect(const std::string& display) {
  xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns an object even on failure, so the error has to be asked for and the object
  // still released.
  if (xcb_connection_has_error(xcb)) {
    xcb_disconnect(xcb);
    return "cannot connect to display " + display;
  }
  connection_ = new Connection;
  connection_->xcb = xcb;
  connection_->root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
  connection_->protocols = InternAtom(xcb, "WM_PROTOCOLS");
  connection_->ping = InternAtom(xcb, "_NET_WM_PING");
  // The echo goes to the root window with the redirect mask, which the X
  // server delivers to the redirecting client alone, the window manager. So
  // the pinger takes that place, and does a window manager's least: it maps
  // and configures windows as they ask.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  // The X server lets only one client select the redirect. The checked request waits for the
  // server's verdict, so a refusal is reported here rather than turning up later as an event.
  xcb_generic_error_t* error = xcb_request_check(
      xcb, xcb_change_window_attributes_checked(xcb, connection_->root, XCB_CW_EVENT_MASK, &mask));
  if (error) {
    std::free(error);
    return "another client (a window manager) redirects the root window, and only it sees the echoes";
  }
  return {};
}

namespace {

// A window's own requests, granted as they come.
void GrantRequest(xcb_connection_t* xcb, xcb_generic_event_t* event) {
  // The top bit marks events that another client sent with SendEvent; masking it off leaves the
  // event type.
  switch (event->response_type & 0x7f) {
    case XCB_MAP_REQUEST:
      xcb_map_window(xcb, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
      break;
    case XCB_CONFIGURE_REQUEST: {
      auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
      // The server expects one value per set mask bit, from the lowest bit up and without gaps. A
      // request for width and height alone gives values[0] = width and values[1] = height, so the
      // order of these tests matters.
      uint32_t values[7];
      int count = 0;
      const uint16_t mask = request->value_mask;
      if (mask & XCB_CONFIG_WINDOW_X) values[count++] = static_cast<uint32_t>(request->x);
      if (mask & XCB_CONFIG_WINDOW_Y) values[count++] = static_cast<uint32_t>(request->y);
      if (mask & XCB_CONFIG_WINDOW_WIDTH) values[count++] = request->width;
      if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[count++] = request->height;
      if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[count++] = request->border_width;
      if (mask & XCB_CONFIG_WINDOW_SIBLING) values[count++] = request->sibling;
      if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[count++] = request->stack_mode;
      xcb_configure_window(xcb, request->window, mask, values);
      break;
    }
    case XCB_CIRCULATE_REQUEST: {
      auto* request = reinterpret_cast<xcb_circulate_request_event_t*>(event);
      xcb_circulate_window(xcb, request->place, request->window);
      break;
    }
    default:
      return;
  }
  xcb_flush(xcb);
}

}  // namespace

PingReport WindowPinger::Run(uint32_t window, std::chrono::milliseconds interval,
                             std::chrono::milliseconds duration, std::chrono::milliseconds grace) {
  PingReport report;
  if (!connection_) return report;
  xcb_connection_t* xcb = connection_->xcb;
  std::vector<Clock::time_point> sentAt;
  std::vector<bool> answered;
  const Clock::time_point start = Clock::now();
  const Clock::time_point stopSending = start + duration;
  const Clock::time_point end = stopSending + grace;
  Clock::time_point nextPing = start;
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Once sending is over, the run ends as soon as each ping is answered; otherwise it lasts
    // through the grace period.
    if (now >= end || (now >= stopSending && report.answered == report.sent)) break;
    if (now >= nextPing && now < stopSending) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = connection_->protocols;
      event.data.data32[0] = connection_->ping;
      event.data.data32[1] = static_cast<uint32_t>(report.sent);  // echoed back unchanged
      event.data.data32[2] = window;
      xcb_send_event(xcb, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
      xcb_flush(xcb);
      sentAt.push_back(now);
      answered.push_back(false);
      // Holds the ping's place until its echo, or the end of the run, supplies the time.
      report.roundTripsMs.push_back(0.0);
      report.sentAtMs.push_back(MsBetween(start, now));
      ++report.sent;
      // Steps from the planned time, not from now, so delays don't thin out the pings. With a 50
      // ms interval, a loop that was held up until 120 ms sends the pings due at 50 and 100 in two
      // successive passes.
      nextPing += interval;
    }
    // The 1 ms timeout keeps the next ping punctual. The result isn't needed, since
    // xcb_poll_for_event reads the connection itself.
    pollfd descriptor{xcb_get_file_descriptor(xcb), POLLIN, 0};
    ::poll(&descriptor, 1, 1);
    while (xcb_generic_event_t* generic = xcb_poll_for_event(xcb)) {
      const Clock::time_point received = Clock::now();
      if ((generic->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        auto* echo = reinterpret_cast<xcb_client_message_event_t*>(generic);
        const uint32_t serial = echo->data.data32[1];
        // The bounds test guards the indexing against a serial that was never sent, and the
        // answered flag keeps a repeated echo from counting twice.
        if (echo->window == connection_->root && echo->data.data32[0] == connection_->ping &&
            echo->data.data32[2] == window && serial < sentAt.size() && !answered[serial]) {
          answered[serial] = true;
          report.roundTripsMs[serial] = MsBetween(sentAt[serial], received);
          ++report.answered;
        }
      }
      GrantRequest(xcb, generic);
      std::free(generic);
    }
    if (xcb_connection_has_error(xcb)) break;
  }
  const Clock::time_point finished = Clock::now();
  // A ping sent at 9900 ms and still unanswered when the run ends at 12000 ms is reported as 2100
  // ms.
  for (size_t i = 0; i < sentAt.size(); ++i)
    if (!answered[i]) report.roundTripsMs[i] = MsBetween(sentAt[i], finished);
  return report;
}

}  // namespace testsupport
