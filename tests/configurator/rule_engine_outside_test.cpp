// The rule engine keeps what a text gave only while the text alone decides it: a decision or a
// formula that reaches anything beyond its text runs again for every item, with or without keeping.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_adapter.h"
#include "platform/ui/message_box.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

struct OutsideCase {
  std::string name;
  Rules rules;
  // Order 1002's two items after the calculation.
  std::string first, second;
};

// Texts hold no "." of their own: the formula translation takes "x.y" for a field reference.
std::vector<OutsideCase> outsideCases() {
  std::vector<OutsideCase> all;
  {
    OutsideCase c;
    c.name = "a formula calling a host's function";
    // Proximo is registered by the test and returns one more each call, so items 1 and 2 get 1 and
    // 2 only if the formula runs again for the second item.
    c.rules.expressoes = {{0, 2, "VALORICMS", "Proximo; "}};
    c.first = "1";
    c.second = "2";
    all.push_back(c);
  }
  {
    OutsideCase c;
    c.name = "a decision calling a host's function";
    // Proximo = 1 holds only on the first call: item 1 takes code 10's value 10, and item 2, whose
    // decision now fails, falls to code 0's value 7.
    c.rules.decisoes = {{10, "primeiro", "Proximo = 1"}};
    c.rules.expressoes = {{10, 2, "VALORICMS", "10; "}, {0, 2, "VALORICMS", "7; "}};
    c.first = "10";
    c.second = "7";
    all.push_back(c);
  }
  {
    OutsideCase c;
    c.name = "a formula calling a library function";
    // The text ends the formula's body with "end;", declares Conta as the library's next_count,
    // and opens Resto, whose begin the text leaves unclosed.
    c.rules.expressoes = {{0, 2, "VALORICMS",
                           "Conta; end; function Conta: integer; external 'testlib' name 'next_count'; "
                           "function Resto: Currency; begin result := 0; "}};
    c.first = "1";
    c.second = "2";
    all.push_back(c);
  }
  return all;
}

TEST(RuleEngineOutside, TextsReachingBeyondThemselvesRunEveryTime) {
  interpreter::TScriptAdapter& global = *interpreter::GlobalAdapter();
  // The library caller is installed only after the allowed list is cleared, and testlib is allowed
  // last, under the path TEST_LIBRARY names.
  interpreter::AllowedLibraries().Clear();
  interpreter::ffi::InstallLibraryCaller();
  interpreter::AllowedLibraries().Allow("testlib", TEST_LIBRARY);
  testlib::TestDatabase db;
  auto connection = db.connect();
  for (const bool cache : {true, false}) {
    for (const OutsideCase& c : outsideCases()) {
      SCOPED_TRACE(c.name + (cache ? " (cache)" : " (no cache)"));
      int counter = 0;
      // Clearing the entries before registering binds Proximo to this case's counter.
      global.ClearAllEntries();
      global.RegisterFunction(
          "", "Proximo",
          [&](platform::variant::Variant& v, interpreter::TScriptArgs&) {
            v = platform::variant::Variant::FromInteger(++counter);
          },
          0, {}, platform::variant::varInteger);
      unsetenv("KESTRUM_FFI_COUNT");
      storeRules(db, c.rules);
      TempFolder folder;
      platform::ui::MessageRecorder boxes;
      EditorCore core(RuleKind::Product, *connection, nullptr, folder.path(), EngineOptions{cache});
      core.ObtemRegrasBanco();
      core.AbreOS("1002");
      core.SimulaOS();
      core.cdsItens().setRecNo(1);
      EXPECT_EQ(core.cdsItens().fieldByName("VALORICMS").asString(), c.first);
      core.cdsItens().setRecNo(2);
      EXPECT_EQ(core.cdsItens().fieldByName("VALORICMS").asString(), c.second);
      // No message box, so no decision failed while the case ran.
      EXPECT_TRUE(boxes.boxes().empty());
      // Both counters stay at zero even when keeping is on, because each text reaches beyond
      // itself.
      EXPECT_EQ(core.engine().counters().decisionsFromCache, 0u);
      EXPECT_EQ(core.engine().counters().formulasFromCache, 0u);
    }
  }
  // Proximo and the allowed library are removed, so other tests do not see them.
  global.ClearAllEntries();
  interpreter::AllowedLibraries().Clear();
}

}  // namespace
