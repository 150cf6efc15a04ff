/*
 * Replaces the tab bar of a QTabWidget with one that draws each tab as a push button through the
 * current style. The button of the current page is drawn sunken and on. ButtonTabBar sizes every
 * tab from its caption plus padding and a trailing gap, and its paintEvent draws the buttons
 * itself instead of tabs; the flat style adds an etched line in each gap. PageControl installs the
 * bar when it is constructed.
 */
#include "platform/ui/page_control.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QTabBar>

namespace platform::ui {

namespace {

// Room between two buttons (a separator stands there between flat ones) and around a caption.
constexpr int kGap = 4;
constexpr int kPadding = 10;

class ButtonTabBar : public QTabBar {
 public:
  ButtonTabBar(PageControl::Style style, QWidget* parent)
      : QTabBar(parent), flat_(style == PageControl::Style::FlatButtons) {
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
  }

 protected:
  QSize tabSizeHint(int index) const override {
    // Example: a caption 60 by 16 pixels gives a tab 60 + 20 + 4 = 84 wide and 26 high; the 4 is
    // the gap that painting leaves empty.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, tabText(index));
    return {text.width() + 2 * kPadding + kGap, text.height() + 10};
  }
  // Kept equal to the full hint so the bar never shrinks a button below its caption, which elision
  // off would otherwise clip.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
      const QRect area = tabRect(i);
      QStyleOptionButton button;
      button.initFrom(this);
      // The rightmost kGap pixels of each tab stay unpainted and form the space between buttons.
      button.rect = area.adjusted(0, 0, -kGap, 0);
      button.text = tabText(i);
      // Focus and hover looks are cleared, so only the pressed state marks the current page.
      button.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
      if (!isTabEnabled(i)) button.state &= ~QStyle::State_Enabled;
      button.state |= i == currentIndex() ? QStyle::State_Sunken | QStyle::State_On : QStyle::State_Raised;
      if (flat_) button.features |= QStyleOptionButton::Flat;
      style()->drawControl(QStyle::CE_PushButton, &button, &painter, this);
      if (flat_ && i + 1 < count()) {
        // An etched line between two flat buttons.
        const int x = area.right() - kGap / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(x, area.top() + 3, x, area.bottom() - 3);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(x + 1, area.top() + 3, x + 1, area.bottom() - 3);
      }
    }
  }

 private:
  bool flat_;
};

}  // namespace

PageControl::PageControl(Style style, QWidget* parent) : QTabWidget(parent) {
  setTabBar(new ButtonTabBar(style, this));
  // No frame around the page: the buttons stand above it.
  setDocumentMode(true);
}

}  // namespace platform::ui
