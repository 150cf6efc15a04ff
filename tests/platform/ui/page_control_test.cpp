// The page control in its button styles, as a real widget on the offscreen platform. The application
// is the one grid_test.cpp makes for every test of this executable.

#include "platform/ui/page_control.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace platform::ui {
namespace {

// A click on a page's button shows that page; the current page's button stays pressed, so it looks
// otherwise than when another page is current.
TEST(PageControl, AButtonShowsItsPageAndStaysPressed) {
  for (const auto style : {PageControl::Style::Buttons, PageControl::Style::FlatButtons}) {
    SCOPED_TRACE(style == PageControl::Style::Buttons ? "buttons" : "flat buttons");
    PageControl pages(style);
    pages.addTab(new QLabel("um"), QString::fromUtf8("Expressões"));
    pages.addTab(new QLabel("dois"), QString::fromUtf8("Expedição"));
    pages.resize(400, 200);
    pages.show();
    QTabBar* bar = pages.tabBar();
    ASSERT_EQ(pages.currentIndex(), 0);
    // Each caption fits its button, and the buttons stand side by side.
    for (int i = 0; i < 2; ++i)
      EXPECT_GT(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
    EXPECT_LE(bar->tabRect(0).right(), bar->tabRect(1).left());

    const QImage pressed = bar->grab(bar->tabRect(0)).toImage();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_NE(bar->grab(bar->tabRect(0)).toImage(), pressed);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(bar->grab(bar->tabRect(0)).toImage(), pressed);
  }
}

}  // namespace
}  // namespace platform::ui
