#include "platform/ui/gui_application.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "platform/ui/error_box.h"
#include "platform/ui/message_box.h"

namespace platform::ui {

GuiApplication::GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showException(error);
  } catch (...) {
    showError("Erro desconhecido");
  }
  return false;
}

void centreOnScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window.frameGeometry().size();
  // A window larger than the screen keeps its title bar on it.
  window.move(area.x() + std::max(0, (area.width() - size.width()) / 2),
              area.y() + std::max(0, (area.height() - size.height()) / 2));
}

}  // namespace platform::ui
