// A tag that does nothing (no such document, no closing text, no number, a second tag of one kind)
// is no success: kestrum tells the host with status 5, one line on stderr and a LogErro.txt entry
// that name the tag and why. The other tags are carried out all the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;
using platform::text::ToUtf8;

TEST(TagsWithoutWork, SayWhatWasNotDoneAndWhy) {
  struct Case {
    std::string first;
    int status;
    std::string line;     // on stderr, in the terminal's encoding (UTF-8 here)
    std::string logged;   // in LogErro.txt (Windows-1252); empty: no entry
    std::size_t runLogs;  // as many as such a run always wrote
  };
  // A tag that did nothing: status 5, and the same words on stderr and in LogErro.txt.
  const auto nothingDone = [](const std::string& first, const std::string& why, std::size_t runLogs) {
    const std::string said = "nada feito para a etiqueta " + why;
    return Case{first, 5, "kestrum: " + ToUtf8(said) + "\n", said, runLogs};
  };
  const std::vector<Case> cases = {
      nothingDone("<OS>999999</OS>", "<OS>999999</OS>: a OS 999999 n\xE3o existe", 0),
      nothingDone("<EXP>99999</EXP>", "<EXP>99999</EXP>: a expedi\xE7\xE3o 99999 n\xE3o existe", 1),
      nothingDone("<OS>1001", "<OS>: falta o texto de fechamento </OS>", 0),
      nothingDone("</OS>1001<OS>", "<OS>: falta o texto de fechamento </OS>", 0),
      nothingDone("<OS></OS>", "<OS></OS>: n\xE3o h\xE1 n\xFAmero entre <OS> e </OS>", 0),
      nothingDone("<OS>   </OS>", "<OS></OS>: n\xE3o h\xE1 n\xFAmero entre <OS> e </OS>", 0),
      nothingDone("<VOS></VOS>", "<VOS></VOS>: n\xE3o h\xE1 n\xFAmero entre <VOS> e </VOS>", 0),
      // The expedition's values are written all the same; the status tells of the order.
      nothingDone("<OS>999999</OS><EXP>7</EXP>", "<OS>999999</OS>: a OS 999999 n\xE3o existe", 1),
      nothingDone("<OS>1001</OS><OS>1002</OS>",
                  "<OS>1002</OS>: s\xF3 a primeira etiqueta <OS> do primeiro argumento \xE9 executada", 2),
      nothingDone("<OS>abc</OS>", "<OS>abc</OS>: o valor n\xE3o \xE9 um n\xFAmero inteiro", 0),
      nothingDone("<OS>1001.5</OS>", "<OS>1001.5</OS>: o valor n\xE3o \xE9 um n\xFAmero inteiro", 0),
      nothingDone("<OS>1001.5</OS><EXP>7</EXP>", "<OS>1001.5</OS>: o valor n\xE3o \xE9 um n\xFAmero inteiro", 1),
      nothingDone("<VOS>10x</VOS>", "<VOS>10x</VOS>: o valor n\xE3o \xE9 um n\xFAmero inteiro", 0),
      // Blanks around the number are no part of it.
      {"<OS> 1001 \t</OS>", 0, "", "", 2},
  };
  testlib::TestDatabase db;
  loadDemoRules(db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    TempFolder folder;
    writeSettings(folder.path(), db.path());
    const ProcessResult r = runKestrum(folder.path(), {c.first}, ownLockFolderWrapper(folder.path()));
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_EQ(r.err, c.line);
    const std::string logErro = readFile(folder.path() + "LogErro.txt");
    if (c.logged.empty()) {
      EXPECT_EQ(logErro, "");
    } else {
      EXPECT_EQ(occurrences(logErro, c.logged), 1) << logErro;
      EXPECT_EQ(occurrences(logErro, "Form/Objeto: dmRegraNF"), 1) << logErro;
    }
    EXPECT_EQ(filesIn(folder.path() + "regrasNF/LogNF").size(), c.runLogs);
  }
  // The one order that exists was calculated; the second tag of its kind was not.
  auto connection = db.connect();
  auto query = connection->openQuery(
      "select (select valorprodutos from os where os = 1001), (select valorprodutos from os where os = 1002) "
      "from rdb$database");
  EXPECT_EQ(query->field(0).asString(), "7275,9655");
  EXPECT_TRUE(query->field(1).isNull());
}
