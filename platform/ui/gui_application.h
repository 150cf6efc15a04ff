#pragma once
// The application object of a program with windows: an exception that reaches the message loop is
// shown in the standard error box and the loop goes on, so that one failed action does not close the
// windows and lose what is being edited in them; Qt's own texts are in Portuguese.

#include <QApplication>

namespace platform::ui {

class GuiApplication : public QApplication {
 public:
  GuiApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's Portuguese translations (qtbase_pt_BR, or the locale's own variant of Portuguese): "Sim",
// "Não", "Cancelar" on the boxes. Without the translation files Qt keeps its English texts.
void installQtTranslations(QApplication& application);

// Places a window in the middle of the screen it is on (the primary one before it is shown); along
// a side where it is larger than the screen, it starts at the screen's edge.
void centreOnScreen(QWidget& window);

}  // namespace platform::ui
