// Exporting rule sets to the rule files and importing them.

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "configurator/rules/rule_set.h"
#include "platform/ui/message_box.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace configurator {
namespace {

using namespace testlib;
using platform::dataset::ClientDataSet;
using platform::ui::Answer;
namespace fs = std::filesystem;

// Checks that a RuleSet writes its datasets to XML rule files in a folder and reads them back,
// once for each rule kind through the parameterised fixture. Each test builds a RuleSet on the
// fixture's temporary folder and test database connection, fills or loads it, and exports after a
// confirmation box that MessageRecorder captures and answers. It then reads the written files
// directly or imports them into a second RuleSet and compares dataset rows. Other tests cover a
// refused confirmation, pending edits, a missing folder, imports that fail partway and must leave
// every dataset as it was, and files laid out the way the platform writes them.
std::vector<std::string> fileNames(RuleKind kind) {
  // Tests index this list by position: 0 decisions, 1 totals, 2 expressions, 3 SQL texts and, for
  // Product only, 4 the expedition SQL texts. That gives five files for Product and four for the
  // other kind.
  if (kind == RuleKind::Product)
    return {"KovrelDecisoes.xml", "KovrelTotais.xml", "KovrelExpressoes.xml", "KovrelSql.xml",
            "KovrelSqlEXP.xml"};
  return {"KovrelDecisoesSERV.xml", "KovrelTotaisSERV.xml", "KovrelExpressoesSERV.xml", "KovrelSqlSERV.xml"};
}

// Replaces only the first occurrence. If the pattern is absent, the failure is recorded without
// stopping the test and the text comes back unchanged, so the case still runs but is reported with
// the pattern that was not found.
std::string replaced(std::string text, const std::string& what, const std::string& by) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

class RuleFiles : public ::testing::TestWithParam<RuleKind> {
 protected:
  // The export writes into an existing regrasNF folder. ExportWithoutTheRuleFolderFails points a
  // RuleSet at a different path to check the opposite case.
  void SetUp() override { fs::create_directories(folder / "regrasNF"); }

  RuleKind kind() const { return GetParam(); }
  // The trailing slash matters because the folder is used as a prefix. The Qt test below opens
  // ruleFolder() plus a file name with nothing in between.
  std::string ruleFolder() const { return (folder / "regrasNF").string() + "/"; }
  // Lists the datasets in the same order as fileNames, so a[i] and b[i] pair with file i.
  // cdsSQLEXP() can return null, as the Services kind shows, so the list has five entries for
  // Product and four otherwise.
  std::vector<ClientDataSet*> exported(RuleSet& rules) const {
    std::vector<ClientDataSet*> all = {&rules.cdsDecisoes(), &rules.cdsTotais(), &rules.cdsFormItens(),
                                       &rules.cdsSql()};
    if (rules.cdsSQLEXP()) all.push_back(rules.cdsSQLEXP());
    return all;
  }

  TempFolder scratch;
  // Initialised from scratch, which is declared above it. Moving these members would read the path
  // before the folder exists; db and conn depend on the same ordering.
  fs::path folder = scratch.path();
  testlib::TestDatabase db;
  std::unique_ptr<platform::db::Connection> conn = db.connect();
};

TEST_P(RuleFiles, ExportThenImportRoundTrips) {
  RuleSet rules(kind(), *conn, ruleFolder());
  fillSample(rules);
  platform::ui::MessageRecorder boxes;
  // Answers the one confirmation box the export raises. Without a queued answer the recorder's
  // default applies instead.
  boxes.queueAnswer(Answer::Yes);
  ASSERT_TRUE(rules.exportRuleFiles());
  // One export raises exactly one box, before anything is written.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Deseja mesmo salvar? Todos os dados anteriores ser\xE3o sobreescritos");
  EXPECT_EQ(boxes.boxes()[0].caption, "Confirma\xE7\xE3o");
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Question);
  EXPECT_EQ(boxes.boxes()[0].buttons, platform::ui::Buttons::YesNo);

  // Sorting both lists makes the comparison independent of directory order. It also shows that the
  // export leaves no extra or temporary file in the folder.
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder / "regrasNF"))
    written.push_back(entry.path().filename());
  std::vector<std::string> names = fileNames(kind());
  std::sort(written.begin(), written.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(written, names);
  // The texts are the Windows-1252 bytes with their line breaks, inside the attribute.
  EXPECT_NE(readFile(folder / "regrasNF" / fileNames(kind())[0]).find("Venda D&apos;\xE1gua"),
            std::string::npos);
  EXPECT_NE(readFile(folder / "regrasNF" / fileNames(kind())[2]).find("O.VALOR&#13;&#10;&#13;&#10;\""),
            std::string::npos);

  RuleSet imported(kind(), *conn, ruleFolder());
  // This row in the simulation dataset must survive the import, which shows that importing does
  // not touch cdsSimuFormItens.
  appendRows(imported.cdsSimuFormItens(), {{"1", "fica", "2", "X", "1", "1"}});
  imported.importRuleFiles();
  auto a = exported(rules), b = exported(imported);
  // The name in the message identifies which dataset's rows differ.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(rowsOf(*b[i]), rowsOf(*a[i])) << a[i]->name();
  EXPECT_EQ(rowsOf(imported.cdsSimuFormItens()), (Rows{{"1", "fica", "2", "X", "1", "1"}}));

  // Exporting what was imported writes the same bytes.
  const std::string before = readFile(folder / "regrasNF" / fileNames(kind())[0]);
  // A second export asks for confirmation again, so it needs its own answer.
  boxes.queueAnswer(Answer::Yes);
  ASSERT_TRUE(imported.exportRuleFiles());
  EXPECT_EQ(readFile(folder / "regrasNF" / fileNames(kind())[0]), before);
}

// Another XML reader gets the rule texts back byte for byte: a line break or a tab written raw in an
// attribute would reach it as a blank.
TEST_P(RuleFiles, AnotherXmlReaderGetsTheRuleTextsBack) {
  RuleSet rules(kind(), *conn, ruleFolder());
  // Mixes CR LF, a lone CR, a lone LF and a tab. XML attribute normalisation turns each raw one
  // into a space, so they only survive if the export escapes them.
  const std::string text = "(I.cfop = 5102)\r\n  and\t(O.uf = 'SP')\rou\n(O.x > 0)\r\n";
  appendRows(rules.cdsDecisoes(), {{"1", "Venda interna", text, "10"}});
  platform::ui::MessageRecorder boxes;
  // No answer is queued here, so the recorder's default answer lets the export go ahead.
  ASSERT_TRUE(rules.exportRuleFiles());

  // Reads with Qt's parser rather than the platform's own importer, so the escaping is checked
  // against a standard XML reader.
  QFile file(QString::fromStdString(ruleFolder() + fileNames(kind())[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  std::vector<std::string> read;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("ROW"))
      read.push_back(xml.attributes().value("Regras").toString().toStdString());
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // Exactly one ROW, and its text is identical byte for byte.
  EXPECT_EQ(read, std::vector<std::string>{text});
}

TEST_P(RuleFiles, AnsweringNoWritesNothingAndPostsNothing) {
  RuleSet rules(kind(), *conn, ruleFolder());
  fillSample(rules);
  // The edit stays unposted, so the test can check whether a refused export posted it.
  rules.cdsTotais().edit();
  rules.cdsTotais().fieldByName("Nome").setString("pendente");
  platform::ui::MessageRecorder boxes;
  boxes.queueAnswer(Answer::No);
  // Answering No makes the export return false before any pending edit is posted or any file is
  // written.
  EXPECT_FALSE(rules.exportRuleFiles());
  EXPECT_TRUE(fs::is_empty(folder / "regrasNF"));
  EXPECT_EQ(rules.cdsTotais().state(), ClientDataSet::State::Edit);
}

TEST_P(RuleFiles, ExportPostsPendingEditsFirst) {
  RuleSet rules(kind(), *conn, ruleFolder());
  fillSample(rules);
  // Together with the three sample decisions, this empty new row makes the four rows expected
  // after the import.
  rules.cdsDecisoes().insert();  // an untouched new row is posted as it stands
  rules.cdsSql().edit();
  rules.cdsSql().fieldByName("cmdItem").setString("pendente");
  platform::ui::MessageRecorder boxes;
  // Export posts the pending insert and the unposted cmdItem edit before it writes, so both reach
  // the files.
  ASSERT_TRUE(rules.exportRuleFiles());  // the box's default answer is Yes
  EXPECT_EQ(rules.cdsSql().state(), ClientDataSet::State::Browse);
  RuleSet imported(kind(), *conn, ruleFolder());
  imported.importRuleFiles();
  EXPECT_EQ(imported.cdsDecisoes().recordCount(), 4);
  EXPECT_EQ(imported.cdsSql().fieldByName("cmdItem").asString(), "pendente");
}

TEST_P(RuleFiles, ExportWithoutTheRuleFolderFails) {
  RuleSet rules(kind(), *conn, (folder / "missing").string() + "/");
  platform::ui::MessageRecorder boxes;
  // The missing folder surfaces as a FileError, and the export does not create the folder.
  EXPECT_THROW(rules.exportRuleFiles(), platform::dataset::FileError);
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

// An import that cannot read every file changes nothing: the rule set keeps what it held, stays
// usable, and a store after it writes what was held before (or is refused when nothing was).
TEST_P(RuleFiles, AnImportThatFailsLeavesEveryDatasetAsItWas) {
  RuleSet source(kind(), *conn, ruleFolder());
  fillSample(source);
  // Puts the sample in the tables so that each case can load it with ObtemRegrasBanco.
  source.GravaRegrasBanco();
  // The files hold more than the tables: a dataset replaced from its file would show it.
  appendRows(source.cdsDecisoes(), {{"8", "s\xF3 nos arquivos", "1 = 1", "8"}});
  platform::ui::MessageRecorder boxes;
  ASSERT_TRUE(source.exportRuleFiles());
  const std::string totals = (folder / "regrasNF" / fileNames(kind())[1]).string();
  const std::string sql = (folder / "regrasNF" / fileNames(kind())[3]).string();
  const std::string goodSql = readFile(sql);
  const std::string decisionsTable = table(kind(), "GRUPOEXP");
  // A snapshot of the decision table, used to prove that a store after a failed import writes back
  // exactly what was held.
  const Rows stored = serverRows(*conn, "select * from " + decisionsTable);

  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string error;  // part of the error's text
  };
  const Case cases[] = {
      {"a missing file", [&] { fs::remove(totals); }, "Cannot open file \"" + totals + "\""},
      {"a file of other fields",
       [&] { writeFile(sql, readFile(folder / "regrasNF" / fileNames(kind())[0])); },
       sql + ": Field 'cmdMestre' not found"},
      {"a damaged file", [&] { writeFile(sql, goodSql.substr(0, goodSql.size() / 2)); }, sql + ": "},
      // Imported, it would be exported raw, and that file would not import.
      {"a NUL character",
       [&] { writeFile(sql, replaced(goodSql, "cmdItem=\"", "cmdItem=\"&#0;")); },
       sql + ": Field 'cmdItem' holds '&#0;', a NUL character, which a data packet cannot carry"},
      {"a field named twice",
       [&] {
         // Adds a second field whose name differs from cmdMestre only by letter case. The expected
         // error shows that names are matched without regard to case.
         writeFile(sql, replaced(goodSql, "<FIELD attrname=\"cmdItem\"",
                                 "<FIELD attrname=\"CMDMESTRE\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                                 "<FIELD attrname=\"cmdItem\""));
       },
       sql + ": Field 'cmdMestre' is named twice ('cmdMestre' and 'CMDMESTRE')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Re-exporting first restores every file the previous case damaged, so only this case's damage
    // is present.
    ASSERT_TRUE(source.exportRuleFiles());
    c.spoil();

    // A rule set that was loaded keeps its rows, its current rows and its pending edit.
    RuleSet rules(kind(), *conn, ruleFolder());
    rules.ObtemRegrasBanco();
    std::vector<Rows> before;
    for (ClientDataSet* ds : exported(rules)) before.push_back(rowsOf(*ds));
    // A successful import would leave this dataset on its first row, so staying on the last row
    // proves the failed import did not replace it.
    rules.cdsTotais().last();  // an import would leave it on its first row
    rules.cdsFormItens().edit();
    rules.cdsFormItens().fieldByName("Nome").setString("pendente");
    try {
      rules.importRuleFiles();
      ADD_FAILURE() << "the import reported success";
    } catch (const platform::dataset::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // recNo equal to recordCount means the cursor is still on the last row.
    EXPECT_EQ(rules.cdsTotais().recNo(), rules.cdsTotais().recordCount());
    EXPECT_EQ(rules.cdsFormItens().state(), ClientDataSet::State::Edit);
    EXPECT_TRUE(rules.edited());
    rules.cdsFormItens().cancel();
    // After the pending edit is cancelled, nothing counts as edited. The failed import therefore
    // did not mark the set as changed.
    EXPECT_FALSE(rules.edited());
    auto after = exported(rules);
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(rowsOf(*after[i]), before[i]) << after[i]->name();
    // The store writes the loaded rows. The comparison is sorted so that it does not depend on the
    // server's row order.
    rules.GravaRegrasBanco();
    EXPECT_EQ(sorted(serverRows(*conn, "select * from " + decisionsTable)), sorted(stored));
    rules.ObtemRegrasBanco();
    EXPECT_EQ(rowsOf(rules.cdsDecisoes()), before[0]);

    // One that held nothing stores nothing.
    const Rows now = serverRows(*conn, "select * from " + decisionsTable);
    RuleSet fresh(kind(), *conn, ruleFolder());
    // A rule set that never held anything stays empty after the failed import, and storing it is
    // refused. The table keeps its rows.
    EXPECT_THROW(fresh.importRuleFiles(), platform::dataset::FileError);
    EXPECT_TRUE(fresh.cdsDecisoes().isEmpty());
    EXPECT_THROW(fresh.GravaRegrasBanco(), RuleStoreRefused);
    EXPECT_EQ(serverRows(*conn, "select * from " + decisionsTable), now);
  }
}

TEST_P(RuleFiles, ImportsFilesAsThePlatformWritesThem) {
  // Filled by inserts and never merged: every row carries its change-log state.
  const std::string header =
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  // The first file has change-log parameters and a RowState on each row. Both rows are expected in
  // file order, 2 then 1, with the raw CR LF kept and &apos; read as a quote.
  writeFile(
      folder / "regrasNF" / fileNames(kind())[0],
      header +
          "<FIELD attrname=\"CodDecisao\" fieldtype=\"i4\"/><FIELD attrname=\"Descricao\" "
          "fieldtype=\"string\" "
          "WIDTH=\"250\"/><FIELD attrname=\"Regras\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/><FIELD "
          "attrname=\"CodCalc\" fieldtype=\"i4\"/></FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></METADATA>"
          "<ROWDATA><ROW RowState=\"4\" CodDecisao=\"2\" Descricao=\"Revenda\" Regras=\"I.TIPO = 2\r\nand "
          "O.UF = "
          "&apos;SP&apos;\" CodCalc=\"2\"/><ROW RowState=\"4\" CodDecisao=\"1\" Descricao=\"Consumo\" "
          "Regras=\"I.TIPO = 1\" CodCalc=\"1\"/></ROWDATA></DATAPACKET>");
  // A totals file with no rows imports as an empty dataset rather than failing.
  writeFile(
      folder / "regrasNF" / fileNames(kind())[1],
      header +
          "<FIELD attrname=\"CodCalc\" fieldtype=\"i4\"/><FIELD attrname=\"Nome\" fieldtype=\"string\" "
          "WIDTH=\"20\"/><FIELD attrname=\"CampoOs\" fieldtype=\"string\" WIDTH=\"60\"/><FIELD "
          "attrname=\"CampoItem1\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"CampoItem2\" "
          "fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"CampoItem3\" fieldtype=\"string\" "
          "WIDTH=\"20\"/>"
          "<FIELD attrname=\"CampoItem4\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA>"
          "<ROWDATA></ROWDATA></DATAPACKET>");
  writeFile(folder / "regrasNF" / fileNames(kind())[2],
            header +
                "<FIELD attrname=\"CodCalc\" fieldtype=\"i4\"/><FIELD attrname=\"Nome\" fieldtype=\"string\" "
                "WIDTH=\"20\"/><FIELD attrname=\"Os_item\" fieldtype=\"i2\"/><FIELD attrname=\"Campo\" "
                "fieldtype=\"string\" WIDTH=\"60\"/><FIELD attrname=\"Formula\" fieldtype=\"string\" "
                "WIDTH=\"5000\"/>"
                "<FIELD attrname=\"Ordem\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW "
                "CodCalc=\"2\" "
                "Nome=\"ICMS\" Os_item=\"2\" Campo=\"VALORICMS\" Formula=\"I.BASE * 0.18\" Ordem=\"1\"/>"
                "</ROWDATA></DATAPACKET>");
  // Writes the SQL file and, for Product only, the expedition file at index 4, which uses the
  // field names Mestre and Item instead of cmdMestre and cmdItem. Each row sets only its first
  // field, so the other fields come back as empty strings.
  for (std::size_t i = 3; i < fileNames(kind()).size(); ++i) {
    const bool exp = i == 4;
    writeFile(
        folder / "regrasNF" / fileNames(kind())[i],
        header + "<FIELD attrname=\"" + (exp ? "Mestre" : "cmdMestre") +
            "\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/><FIELD attrname=\"" + (exp ? "Item" : "cmdItem") +
            "\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/><FIELD attrname=\"cmdUpItem\" fieldtype=\"bin.hex\" "
            "SUBTYPE=\"Text\"/><FIELD attrname=\"cmdUpMestre\" fieldtype=\"bin.hex\" "
            "SUBTYPE=\"Text\"/></FIELDS>"
            "<PARAMS/></METADATA><ROWDATA><ROW " +
            (exp ? "Mestre" : "cmdMestre") + "=\"select *\r\nfrom os\"/></ROWDATA></DATAPACKET>");
  }
  RuleSet rules(kind(), *conn, ruleFolder());
  rules.importRuleFiles();
  EXPECT_EQ(rowsOf(rules.cdsDecisoes()), (Rows{{"2", "Revenda", "I.TIPO = 2\r\nand O.UF = 'SP'", "2"},
                                               {"1", "Consumo", "I.TIPO = 1", "1"}}));
  EXPECT_TRUE(rules.cdsTotais().isEmpty());
  EXPECT_EQ(rowsOf(rules.cdsFormItens()), (Rows{{"2", "ICMS", "2", "VALORICMS", "I.BASE * 0.18", "1"}}));
  EXPECT_EQ(rowsOf(rules.cdsSql()), (Rows{{"select *\r\nfrom os", "", "", ""}}));
  if (kind() == RuleKind::Product) {
    EXPECT_EQ(rowsOf(*rules.cdsSQLEXP()), (Rows{{"select *\r\nfrom os", "", "", ""}}));
  }
}

// The generator gives each instantiation a readable suffix, Product or Services, instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, RuleFiles, ::testing::Values(RuleKind::Product, RuleKind::Services),
                         [](const auto& info) {
                           return info.param == RuleKind::Product ? "Product" : "Services";
                         });

}  // namespace
}  // namespace configurator
