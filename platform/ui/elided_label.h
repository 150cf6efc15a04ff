#pragma once
// A one-line label for a text of any length (a decision's description, a rule): it never widens its
// window, it shows what fits with "…" at the end, and the whole text in its tool tip.

#include <QLabel>

namespace platform::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The text, and the same in the tool tip.
  void setFullText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform::ui
