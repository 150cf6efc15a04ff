#pragma once
// The platform's standard error box for an exception that reaches the message loop: every window
// handler runs guarded, so an error is shown and the window stays usable.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform::ui {

// Shows the exception's message in the standard error box.
void showException(const std::exception& error);

// Runs the handler; an exception it raises is shown in the standard error box. True when it ran to
// its end.
bool guarded(const std::function<void()>& handler);

// A handler for a Qt signal that runs guarded; it may take the signal's arguments or none.
template <class F>
auto guard(F handler) {
  return [handler = std::move(handler)](auto&&... args) {
    guarded([&] {
      if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
        handler(std::forward<decltype(args)>(args)...);
      else
        handler();
    });
  };
}

}  // namespace platform::ui
