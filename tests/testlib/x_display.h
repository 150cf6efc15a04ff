#pragma once
// A display of its own for a test that runs a program with windows: an Xvfb server on a free display
// number, a window manager's close button for the windows that the program shows on it, and a
// person's mouse and keyboard (xdotool, through the server).

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/testlib/child_process.h"

namespace testlib {

class XvfbDisplay {
 public:
  // Starts the server; throws when it does not come up.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // The value of DISPLAY for a program that should use it (":N").
  const std::string& name() const { return name_; }

  // Waits until a window with this title is shown. False when none showed within the time.
  bool waitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // Waits until no window with this title is shown. False when one still is after the time.
  bool waitUntilClosed(const std::string& title, std::chrono::milliseconds timeout);
  // Waits until a window with this title is shown, then asks it to close as a window manager's close
  // button does. False when no such window showed within the time.
  bool closeWindow(const std::string& title, std::chrono::milliseconds timeout);
  // The titles of the windows shown now, for a test's failure message.
  std::vector<std::string> shownTitles();

  // A click at a point of the shown window with this title (from its top left corner). False when
  // no such window is shown.
  bool click(const std::string& title, int x, int y);
  // Keys pressed in turn, as xdotool names them ("Insert", "Down", "ctrl+Delete", "alt+s").
  void keys(const std::vector<std::string>& names);
  // A text typed.
  void type(const std::string& text);

 private:
  void xdotool(std::vector<std::string> arguments);

  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace testlib
