#include "platform/ui/gui_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "platform/ui/error_box.h"
#include "platform/ui/message_box.h"

namespace platform::ui {

GuiApplication::GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installQtTranslations(*this);
}

void installQtTranslations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The program's own texts are Portuguese: Qt's texts (the buttons of the boxes, a text field's
  // menu) are too, in the locale's variant of Portuguese where Qt has one.
  const QLocale locale;
  const bool loaded = (locale.language() == QLocale::Portuguese &&
                       translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) ||
                      translator->load(QStringLiteral("qtbase_pt_BR"), folder);
  if (loaded)
    application.installTranslator(translator);
  else
    delete translator;
}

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
