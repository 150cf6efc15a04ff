#include "platform/ui/elided_label.h"

#include <QPainter>

namespace platform::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  // The layout gives it the width there is; its text asks for none.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  setText(text);
  setToolTip(text);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace platform::ui
