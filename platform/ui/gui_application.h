#pragma once
// The application object of a program with windows: an exception that reaches the message loop is
// shown in the standard error box and the loop goes on, as on the original platform.

#include <QApplication>

namespace platform::ui {

class GuiApplication : public QApplication {
 public:
  GuiApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Places a window in the middle of the screen it is on (the primary one before it is shown); along
// a side where it is larger than the screen, it starts at the screen's edge.
void centreOnScreen(QWidget& window);

}  // namespace platform::ui
