#pragma once
// The page control in its button styles: the pages are chosen by a row of buttons, and the button of
// the current page stays pressed. Flat buttons show no edge until pressed, with a thin line between
// two of them. Either way the page has no frame of its own.

#include <QTabWidget>

namespace platform::ui {

class PageControl : public QTabWidget {
  Q_OBJECT

 public:
  enum class Style { Buttons, FlatButtons };

  explicit PageControl(Style style, QWidget* parent = nullptr);
};

}  // namespace platform::ui
