// The debug marker "dbgQX.par" beside the host's executable. This test program is built into a
// folder of its own, so the marker it creates there reaches no other test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/general.h"
#include "tests/taxlib/talvira_library.h"
#include "tests/taxlib/tax_data.h"
#include "tests/testlib/test_database.h"

namespace taxlib_test {
namespace {

class MarkerFile {
 public:
  MarkerFile() : path_(support::PastaAplicacao() + "dbgQX.par") { std::ofstream(path_).put('\n'); }
  ~MarkerFile() { std::filesystem::remove(path_); }

 private:
  std::string path_;
};

TEST(DebugMarker, ImportedProductShowsItsBaseAndGivesMinus13) {
  testlib::TestDatabase database;
  AddTaxData(database);
  auto connection = database.connect();

  // Without the marker: 0.18 x 130 - 0.04 x 100.
  EXPECT_DOUBLE_EQ(Calcula(*connection, {111, 101, 105, 1}), 19.4);

  MarkerFile marker;
  struct Case {
    Call call;
    double expected;
    const char* dialog;  // the base shown, as the platform shows a number
  };
  const Case cases[] = {
      {{111, 101, 105, 1}, -13, "100"},
      {{111, 101, 105, 1, 110, 0.25, 10}, -13, "100,25"},
      // The marker stops only the last case of an imported product.
      {{112, 101, 105, 1, 110, 0, 10}, 21.34, nullptr},  // IPI in the base
      {{111, 102, 105, 1, 110, 0, 10}, 25.74, nullptr},  // simplified store
      {{111, 101, 105, 0}, 0, nullptr},                  // own consumption
      {{101, 101, 101, 1}, 13.2, nullptr},               // not imported
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    double result = 0;
    const std::string dialogs = StderrOf([&] { result = Calcula(*connection, c.call); });
    EXPECT_DOUBLE_EQ(result, c.expected);
    if (c.dialog == nullptr) {
      EXPECT_EQ(dialogs, "");
    } else {
      EXPECT_NE(dialogs.find(std::string(" ") + c.dialog + "\n"), std::string::npos) << dialogs;
      EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), '\n'), 1) << dialogs;
    }
  }
}

}  // namespace
}  // namespace taxlib_test
