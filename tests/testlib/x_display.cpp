/*
 * Starts a private Xvfb server and learns its display number through a pipe. It finds top-level
 * windows by title with short-lived xcb connections and drives mouse and keyboard by running
 * xdotool with DISPLAY set to that server. Every query method opens its own Connection and polls
 * the root window's children every 100 ms until its deadline, so no X state is kept between calls.
 * The destructor stops the server with SIGTERM.
 */
#include "tests/testlib/x_display.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace testlib {

namespace {

using Clock = std::chrono::steady_clock;

// xcb replies are allocated with malloc, so Reply frees them when it goes out of scope.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The zero only_if_exists argument creates the atom when the server lacks it. A failed request
// gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string textProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The shown top-level windows with their titles.
std::vector<std::pair<xcb_window_t, std::string>> shownWindows(xcb_connection_t* c, xcb_window_t root) {
  std::vector<std::pair<xcb_window_t, std::string>> shown;
  const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    // Only direct children of the root that are viewable count. A titled window that is unmapped
    // or hidden is left out.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    std::string title = textProperty(c, children[i], netName, utf8);
    // The UTF-8 _NET_WM_NAME is tried first and the older WM_NAME is the fallback. A window with
    // neither title is still listed, with an empty title.
    if (title.empty()) title = textProperty(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    shown.emplace_back(children[i], title);
  }
  return shown;
}

// A connection to the display, closed when it goes.
struct Connection {
  // xcb_connect returns a connection object even on failure, so ok() must be checked before use.
  explicit Connection(const std::string& name) : c(xcb_connect(name.c_str(), nullptr)) {}
  ~Connection() { xcb_disconnect(c); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool ok() const { return xcb_connection_has_error(c) == 0; }
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

  // Waits until a window with this title is shown; none within the time: XCB_WINDOW_NONE.
  xcb_window_t find(const std::string& title, std::chrono::milliseconds timeout) {
    // The windows are scanned at least once, so a zero timeout makes a single check of what is
    // shown now.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      for (const auto& [window, shownTitle] : shownWindows(c, root()))
        if (shownTitle == title) return window;
      if (Clock::now() >= deadline) return XCB_WINDOW_NONE;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  xcb_connection_t* c;
};

}  // namespace

XvfbDisplay::XvfbDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // The server writes the display number it took to the descriptor it is given, once it listens.
  try {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                 "-screen", "0", "1280x1024x24"},
        environmentWithout({}), "/dev/null", "/dev/null");
  } catch (const std::exception&) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error("cannot start Xvfb (scripts/setup installs it)");
  }
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  // The number is read byte by byte until the newline, end of file or a read error. Each poll
  // waits 200 ms, and all of it waits at most 30 s. For example, "1\n" gives the name ":1".
  while (Clock::now() < deadline) {
    if (::poll(&p, 1, 200) <= 0) continue;
    char ch = 0;
    if (::read(fds[0], &ch, 1) != 1 || ch == '\n') break;
    number += ch;
  }
  ::close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  // Ended in order, the server removes its lock file and socket.
  server_->sendSignal(SIGTERM);
  // The wait ends after 30 s even when the server has not exited.
  server_->waitFor(std::chrono::seconds(30));
}

bool XvfbDisplay::waitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  Connection connection(name_);
  return connection.ok() && connection.find(title, timeout) != XCB_WINDOW_NONE;
}

bool XvfbDisplay::waitUntilClosed(const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::vector<std::string> titles = shownTitles();
    // A display that cannot be reached gives no titles, so that case returns true.
    if (std::find(titles.begin(), titles.end(), title) == titles.end()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool XvfbDisplay::closeWindow(const std::string& title, std::chrono::milliseconds timeout) {
  Connection connection(name_);
  if (!connection.ok()) return false;
  const xcb_window_t window = connection.find(title, timeout);
  if (window == XCB_WINDOW_NONE) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  // This is the ICCCM close request a window manager sends. With event mask 0 and no propagation,
  // it goes to the client that created the window.
  event.type = atom(connection.c, "WM_PROTOCOLS");
  event.data.data32[0] = atom(connection.c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // xcb buffers requests, so the flush sends the event before the connection closes. true means
  // the request went out, not that the window closed; waitUntilClosed checks that.
  xcb_flush(connection.c);
  return true;
}

std::vector<std::string> XvfbDisplay::shownTitles() {
  std::vector<std::string> titles;
  Connection connection(name_);
  if (connection.ok())
    for (const auto& shown : shownWindows(connection.c, connection.root())) titles.push_back(shown.second);
  return titles;
}

bool XvfbDisplay::click(const std::string& title, int x, int y) {
  xcb_window_t window = XCB_WINDOW_NONE;
  {
    Connection connection(name_);
    if (connection.ok()) window = connection.find(title, std::chrono::milliseconds(0));
  }
  if (window == XCB_WINDOW_NONE) return false;
  xdotool(
      {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1"});
  return true;
}

void XvfbDisplay::keys(const std::vector<std::string>& names) {
  // Keys are sent 40 ms apart, one after another.
  std::vector<std::string> arguments{"key", "--delay", "40"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  xdotool(std::move(arguments));
}

void XvfbDisplay::type(const std::string& text) {
  xdotool({"type", "--delay", "40", text});
}

// Each action is sent, and has reached the server, when xdotool ends.
void XvfbDisplay::xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/xdotool");
  std::vector<std::string> environment = environmentWithout({"DISPLAY"});
  environment.push_back("DISPLAY=" + name_);
  ChildProcess tool(arguments, environment, "/dev/null", "/dev/null");
  // No status after 30 s compares unequal to 0 as well, so a hung xdotool throws like a failed
  // one.
  const std::optional<int> status = tool.waitFor(std::chrono::seconds(30));
  if (status != 0) throw std::runtime_error("xdotool failed (scripts/setup installs it)");
}

}  // namespace testlib
