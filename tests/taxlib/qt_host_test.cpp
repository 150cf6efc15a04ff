// In a host that runs a Qt application the library's checks are real modal boxes on the calling
// thread; the call returns 0 once the box is closed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/text_codec.h"
#include "tests/taxlib/talvira_library.h"
#include "tests/taxlib/tax_data.h"
#include "tests/testlib/test_database.h"

namespace taxlib_test {
namespace {

TEST(QtHost, FailedCheckShowsAModalErrorBox) {
  int argc = 1;
  char name[] = "qt_host_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  testlib::TestDatabase database;
  AddTaxData(database);
  auto connection = database.connect();

  QString shownText;
  QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
  int buttons = 0;
  // Closes the box as a user would, once it is up.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shownText = box->text();
    shownIcon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(10);

  double result = -1;
  const std::string stderrText = StderrOf([&] { result = Calcula(*connection, {101, 101, 108, 1}); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shownText, platform::ui::fromWindows1252("UF do Cliente n\xE3o cadastrada !"));
  EXPECT_EQ(shownIcon, QMessageBox::Critical);
  EXPECT_EQ(buttons, 1);
  // Nothing of the box on stderr (the offscreen platform may note its own limits there).
  EXPECT_EQ(stderrText.find("UF do Cliente"), std::string::npos) << stderrText;
}

}  // namespace
}  // namespace taxlib_test
