/*
 * Runs a handler and shows any exception it raises in the standard error box, reporting whether it
 * finished.
 */
#include "platform/ui/error_box.h"

#include "platform/ui/message_box.h"

namespace platform::ui {

void showException(const std::exception& error) {
  showError(error.what());
}

bool guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    showException(error);
  } catch (...) {
    showError("Erro desconhecido");
  }
  return false;
}

}  // namespace platform::ui
