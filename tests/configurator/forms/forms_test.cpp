// The rule editors and the simulators as real windows (offscreen) on an embedded test database.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "configurator/forms/product_editor.h"
#include "configurator/forms/product_simulator.h"
#include "configurator/forms/services_editor.h"
#include "configurator/forms/services_simulator.h"
#include "configurator/program/application.h"
#include "configurator/program/data_module.h"
#include "configurator/program/process_end.h"
#include "configurator/rules/tag_run.h"
#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "platform/db/odbc/odbc_connection.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"
#include "support/general.h"
#include "support/settings.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace configurator::forms;
using namespace testlib;
using platform::ui::DbGrid;

namespace {

// One application for the whole run, made before the first test and destroyed after the last one,
// before the program's exit handlers run. Offscreen, the desktop is as large as a usual one, so
// that the windows fit on it as they would there.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen") {
      platform_ = "offscreen:configfile=" FORMS_SCREEN_CONFIG;
      argv_[argc_++] = platformOption_;
      argv_[argc_++] = platform_.data();
    }
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[32] = "configurator_forms_test";
  char platformOption_[16] = "-platform";
  std::string platform_;
  char* argv_[4] = {name_, nullptr, nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QString q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

template <class T>
T& child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(name);
  if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
  return *found;
}

DbGrid& grid(QWidget& window, const char* name) {
  return child<DbGrid>(window, name);
}

void click(QWidget& window, const char* name) {
  child<QPushButton>(window, name).click();
}

QStringList titles(DbGrid& g) {
  QStringList out;
  for (int c = 0; c < g.model().columnCount(); ++c)
    out << g.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return out;
}

QString cell(DbGrid& g, int row, const char* field) {
  for (int c = 0; c < g.model().columnCount(); ++c)
    if (QString::fromStdString(g.columns().at(c).fieldName).compare(field, Qt::CaseInsensitive) == 0)
      return g.model().index(row, c).data().toString();
  return "<no column>";
}

// A text typed key by key where the focus is (the first key opens a grid's cell).
void type(const char* text) {
  for (const QChar ch : QString::fromUtf8(text)) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}

// The same, then Tab.
void typeThenTab(const char* text) {
  type(text);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

// Shows the window and waits until it is the active one, which takes the keys typed. False when it
// did not become active.
bool showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Loads the rules into the editor and edits a decision's description in its grid.
void loadAndEdit(QWidget& editor) {
  click(editor, "Button2");
  DbGrid& g = grid(editor, "DBGrid3");
  ASSERT_TRUE(g.model().setData(g.model().index(0, 1), q("editada"), Qt::EditRole));
}

// Runs `drive` on the modal window that `open` shows, then closes it.
void withModal(const std::function<void()>& open, const std::function<void(QWidget&)>& drive) {
  bool driven = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) {
      drive(*modal);
      driven = true;
      modal->close();
    }
  });
  open();
  EXPECT_TRUE(driven);
}

class Forms : public ::testing::Test {
 protected:
  void SetUp() override { loadDemoRules(db); }
  void start() { app = std::make_unique<EditorApplication>(*conn, nullptr, folder.path()); }

  // Every row of the tables that a simulator could touch, as text.
  std::string snapshot() {
    std::string out;
    for (const char* table :
         {"os", "ositenspro", "ositensser", "expedicao", "NFREGRAS", "GRUPOEXP", "EXPRESOES", "NFTOTALIZA",
          "NFREGRASSERV", "GRUPOEXPSERV", "EXPRESOESSERV", "NFTOTALIZASERV"}) {
      auto query = conn->openQuery(std::string("select * from ") + table);
      for (; !query->eof(); query->next()) {
        for (int f = 0; f < query->fieldCount(); ++f) out += query->field(f).asString() + "|";
        out += "\n";
      }
    }
    return out;
  }

  // Rule texts may call the test library as 'testlib'.
  static void allowTestLibrary() {
    interpreter::AllowedLibraries().Clear();
    interpreter::AllowedLibraries().Allow("testlib", TEST_LIBRARY);
    interpreter::ffi::InstallLibraryCaller();
  }

  // Loads the rules, opens order 1001 in the product simulator and calculates it `times` times; the
  // boxes recorded are those of the calculations.
  void calculateOrder1001(int times) {
    click(app->frmKovrel(), "Button2");
    withModal([&] { click(app->frmKovrel(), "Button6"); },
              [&](QWidget& sim) {
                child<QLineEdit>(sim, "Edit1").setText("1001");
                click(sim, "brAbrirOS");
                boxes.clear();
                for (int n = 0; n < times; ++n) click(sim, "btCalcula");
              });
  }

  // Runs the program until it ends, `first` the first event of its loop; its status. A loop still
  // running after 20 seconds is ended with status 2, and `timedOut` tells so.
  int runProgram(const std::function<void()>& first) {
    QTimer::singleShot(0, first);
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
      timedOut = true;
      QCoreApplication::exit(2);
    });
    failsafe.start(20000);
    return app->run();
  }

  testlib::TestDatabase db;
  std::unique_ptr<platform::db::Connection> conn = db.connect();
  TempFolder folder;
  platform::ui::MessageRecorder boxes;
  std::unique_ptr<EditorApplication> app;
  bool timedOut = false;
};

struct WindowTexts {
  const char* what;
  std::function<QWidget&()> window;
  const char* caption;
  QSize size;
  std::vector<std::pair<const char*, const char*>> buttons;  // in order, left to right
  std::vector<const char*> tabs;
  std::map<std::string, std::vector<const char*>> gridTitles;
  std::map<std::string, std::vector<const char*>> memoLines;
};

}  // namespace

// Captions, buttons, tabs, column titles and help lines, byte for byte.
TEST_F(Forms, TextsOfEveryWindow) {
  start();
  std::vector<const char*> expressoesHelp = {
      "Executa primeiro as expressões de itens, depois os totalizadores, depois as expressões de Os",
      "",
      "Campo ordem é a ordem em que serão feitos os cálculos",
      "   ",
      "Campo nome identifca o conjunto de cálculos que será executado",
      "",
      "Campo CodCalc é a identificação desse conjunto",
      "Executado após os totalizadores",
      "",
      "O campo Os_Item identifica se será cálculado um valor para o OS (1) ou um valor de campo de Item (2)",
      "",
      "O campo \"Campo\" identifca qual campo terá seu valor cálculado",
      "",
      "",
      "  No campo fórmula:",
      "   I.campo para campos do item",
      "   O.campo para campos da OS",
      "",
      "",
      "A fórmula não pode conter o ponto"};
  std::vector<const char*> simulatorHelp = expressoesHelp;
  simulatorHelp[14] = "No campo fórmula:";
  const std::vector<const char*> servicesHelp = {
      "Executa primeiro as expressões de itens, depois os totalizadores, depois as expressões de Os",
      "",
      "Campo ordem é a ordem em que serão feitos os cálculos",
      "   ",
      "Campo nome identifca o conjunto de cálculos que será executado",
      "Campo CodCalc é a identificação desse conjunto executado após os totalizadores",
      "",
      "O campo Os_Item identifica se será cálculado um valor para o OS (1) ou um valor de campo de Item (2)",
      "",
      "O campo \"Campo\" identifca qual campo terá seu valor cálculado",
      "",
      "No campo fórmula:",
      "   I.campo para campos do item",
      "   O.campo para campos da OS",
      "",
      "A fórmula não pode conter o ponto"};
  const std::vector<const char*> totaisHelp = {
      "Esses totalizadores serão executados depois das expressões de itens e antes das expressões de OS",
      "",
      "Campo nome identifca o conjunto de cálculos que será executado",
      "",
      "Campo CodCalc é a identificação desse conjunto",
      "",
      "CampoOs é o campo destino, o que vai receber o valor totalizado",
      "",
      "CampoItem é o campo do item que será somado"};
  const std::vector<const char*> decisoes = {"CodDecisao", "Descricao", "CodCalc"};
  const std::vector<const char*> totais = {"Cod",        "Nome",       "CampoOs",   "CampoItem1",
                                           "CampoItem2", "CampoItem3", "CampoItem4"};
  const std::vector<const char*> expressoes = {"Ordem", "CodCalc", "Nome", "Os_item", "Campo", "Formula"};

  TfrmSimulaCalc productSimulator(*app, app->frmKovrel());
  TfrmSimuCalcServ servicesSimulator(*app);
  const WindowTexts windows[] = {
      {"product editor",
       [this]() -> QWidget& { return app->frmKovrel(); },
       "Gerador de regras para a NotaFiscal",
       {952, 695},
       {{"Button1", "Grava Regras no banco de dados"},
        {"Button2", "Obtém Regras no banco de dados"},
        {"Button6", "Simular Cálculos"},
        {"btCarregar", "Importa as Regras ( XMLS )"},
        {"btSalvar", "Exporta as regras ( XMLS )"},
        {"Button5", "Regras de Serviços"}},
       {"SQL Mestre", "SQL Itens", "Decisões", "Totalizadores", "Expressões", "Ultima Decisao",
        "SQL Mestre EXP", "SQL Itens EXP"},
       {{"DBGrid3", decisoes}, {"grTotais", totais}, {"grExpressoes", expressoes}},
       {{"Memo2", totaisHelp}, {"Memo1", expressoesHelp}}},
      {"services editor",
       [this]() -> QWidget& { return app->frmKovrelServ(); },
       "Regras para Nota de Serviços",
       {860, 698},
       {{"Button1", "Grava regras no banco de dados"},
        {"Button2", "Obtém regras no banco de dados"},
        {"Button6", "Simular Cálculos"},
        {"btCarregar", "Importa as Regras ( XMLS )"},
        {"btSalvar", "Exporta as regras ( XMLS )"}},
       {"SQL Mestre", "SQL Itens", "Decisões", "Totalizadores", "Expressões", "Ultima Decisao"},
       {{"DBGrid3", decisoes}, {"grTotais", totais}, {"grExpressoes", expressoes}},
       {{"Memo2", totaisHelp}, {"Memo1", servicesHelp}}},
      {"product simulator",
       [&]() -> QWidget& { return productSimulator; },
       "Simular Cálculo",
       {944, 635},
       {{"brAbrirOS", "Abrir Comandos de Venda /Os"},
        {"btCalcula", "Simula Calculo"},
        {"btSalvarTabelas", "Salvar Tabelas"},
        {"Button3", "Abrir Comandos de Expedição"},
        {"Button4", "Simula Calculo"}},
       {"Venda", "Expedição"},
       {{"grExpressoes", expressoes}},
       {{"Memo1", simulatorHelp}}},
      {"services simulator",
       [&]() -> QWidget& { return servicesSimulator; },
       "Simular Cálculo Serviço",
       {944, 630},
       {{"brAbrirOS", "Abrir Comandos de Venda /Os"},
        {"btCalcula", "Simula Calculo"},
        {"btSalvarTabelas", "Salvar Tabelas"}},
       {"Venda"},
       {{"grExpressoes", expressoes}},
       {{"Memo1", simulatorHelp}}},
  };
  for (const WindowTexts& w : windows) {
    SCOPED_TRACE(w.what);
    QWidget& window = w.window();
    EXPECT_EQ(window.windowTitle(), q(w.caption));
    EXPECT_EQ(window.size(), w.size);
    // Centred on the desktop; along a side where the window is larger, it starts at the edge.
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (frame.width() <= desk.width())
      EXPECT_LE(std::abs(frame.center().x() - desk.center().x()), 1);
    else
      EXPECT_EQ(frame.left(), desk.left());
    if (frame.height() <= desk.height())
      EXPECT_LE(std::abs(frame.center().y() - desk.center().y()), 1);
    else
      EXPECT_EQ(frame.top(), desk.top());
    // Buttons of one row are checked left to right.
    int lastX = -1;
    QWidget* lastParent = nullptr;
    for (const auto& [name, caption] : w.buttons) {
      auto& button = child<QPushButton>(window, name);
      EXPECT_EQ(button.text(), q(caption)) << name;
      window.show();
      QApplication::processEvents();
      const int x = button.mapTo(&window, QPoint(0, 0)).x();
      // Buttons on a tab that is not shown are not laid out.
      if (button.parentWidget() == lastParent && button.isVisibleTo(&window)) {
        EXPECT_GT(x, lastX) << name;
      }
      lastParent = button.parentWidget();
      lastX = x;
    }
    window.hide();
    auto& tabs = child<QTabWidget>(window, "PageControl1");
    QStringList tabTexts;
    for (int i = 0; i < tabs.count(); ++i) tabTexts << tabs.tabText(i);
    QStringList expectedTabs;
    for (const char* t : w.tabs) expectedTabs << q(t);
    EXPECT_EQ(tabTexts, expectedTabs);
    EXPECT_EQ(tabs.currentIndex(), 0);
    for (const auto& [name, expected] : w.gridTitles) {
      QStringList want;
      for (const char* t : expected) want << q(t);
      EXPECT_EQ(titles(grid(window, name.c_str())), want) << name;
    }
    for (const auto& [name, expected] : w.memoLines) {
      QStringList want;
      for (const char* t : expected) want << q(t);
      EXPECT_EQ(child<QPlainTextEdit>(window, name.c_str()).toPlainText().split('\n'), want) << name;
    }
  }
  for (const char* label : {"Label4", "Label6"})
    EXPECT_TRUE(child<QLabel>(app->frmKovrel(), label).text().startsWith("Update para "));
  EXPECT_EQ(child<QLabel>(app->frmKovrel(), "Label7").text(), q("Update para a Expedição"));
  // The item grid has no indicator column; the others have one.
  EXPECT_TRUE(grid(productSimulator, "grItens").verticalHeader()->isHidden());
  EXPECT_FALSE(grid(productSimulator, "grMestre").verticalHeader()->isHidden());
}

TEST_F(Forms, TheLockDisablesStoringAndImportingInBothEditors) {
  db.run("INSERT INTO CONFIGINTERNO (CODCONFIG, ISREGRANFESPECIFICA) VALUES (99, 1)");
  start();
  click(app->frmKovrel(), "Button5");
  ASSERT_EQ(app->openWindows().size(), 1u);
  for (QWidget* editor : {static_cast<QWidget*>(&app->frmKovrel()),
                          static_cast<QWidget*>(&app->frmKovrelServ()), app->openWindows()[0]}) {
    SCOPED_TRACE(editor->windowTitle().toStdString());
    EXPECT_FALSE(child<QPushButton>(*editor, "Button1").isEnabled());
    EXPECT_FALSE(child<QPushButton>(*editor, "btCarregar").isEnabled());
    EXPECT_TRUE(child<QPushButton>(*editor, "Button2").isEnabled());
    EXPECT_TRUE(child<QPushButton>(*editor, "btSalvar").isEnabled());
  }
}

TEST_F(Forms, StoreLoadExportAndImportThroughTheButtons) {
  start();
  TfrmKovrel& editor = app->frmKovrel();
  DbGrid& decisions = grid(editor, "DBGrid3");
  EXPECT_EQ(decisions.model().rowCount(), 0);
  click(editor, "Button2");
  const int stored = std::stoi(conn->openQuery("select count(*) from GRUPOEXP")->field(0).asString());
  ASSERT_GT(stored, 0);
  EXPECT_EQ(decisions.model().rowCount(), stored);

  // An edit in the grid, then "Grava": the table holds it.
  ASSERT_TRUE(decisions.model().setData(decisions.model().index(0, 1), q("Decisão editada"), Qt::EditRole));
  click(editor, "Button1");
  EXPECT_EQ(conn->openQuery("select count(*) from GRUPOEXP where DESCRICAO = 'Decis\xE3o editada'")
                ->field(0)
                .asString(),
            "1");

  // Export: No writes nothing, Yes writes the five files.
  const std::string rules = folder.path() + "regrasNF";
  boxes.queueAnswer(platform::ui::Answer::No);
  click(editor, "btSalvar");
  EXPECT_TRUE(filesIn(rules).empty());
  boxes.queueAnswer(platform::ui::Answer::Yes);
  click(editor, "btSalvar");
  EXPECT_EQ(filesIn(rules),
            (std::vector<std::string>{"KovrelDecisoes.xml", "KovrelExpressoes.xml", "KovrelSql.xml",
                                      "KovrelSqlEXP.xml", "KovrelTotais.xml"}));

  // Another edit, then "Importa": the files' rules come back.
  decisions.model().setData(decisions.model().index(0, 1), q("outra"), Qt::EditRole);
  click(editor, "btCarregar");
  EXPECT_EQ(decisions.model().rowCount(), stored);
  EXPECT_EQ(cell(decisions, 0, "Descricao"), q("Decisão editada"));
  EXPECT_EQ(child<platform::ui::DbMemo>(editor, "DBMemo2").fieldText(),
            conn->openQuery("select SQLMESTRE from NFREGRAS where CODREGRA = 1")->field(0).asString());
}

// A rule file that names a field twice, or holds a NUL character, which the export would write raw,
// is refused at "Importa": a box names the file and the field, and the window keeps its rules.
TEST_F(Forms, ImportRefusesAFileWithAFieldNamedTwiceOrANulCharacter) {
  start();
  TfrmKovrel& editor = app->frmKovrel();
  DbGrid& decisions = grid(editor, "DBGrid3");
  click(editor, "Button2");
  const QString first = cell(decisions, 0, "Regras");
  boxes.queueAnswer(platform::ui::Answer::Yes);
  click(editor, "btSalvar");
  const std::string file = folder.path() + "regrasNF/KovrelDecisoes.xml";
  const std::string exported = readFile(file);
  struct Case {
    const char* what;
    std::string from, to, message;
  };
  const Case cases[] = {
      {"a NUL character", "Regras=\"", "Regras=\"&#0;", "Field 'Regras' holds '&#0;'"},
      {"a field named twice", "<FIELD attrname=\"CodCalc\"",
       "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"250\"/><FIELD attrname=\"CodCalc\"",
       "Field 'Descricao' is named twice ('Descricao' and 'DESCRICAO')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = exported;
    spoilt.replace(spoilt.find(c.from), c.from.size(), c.to);
    writeFile(file, spoilt);
    boxes.clear();
    click(editor, "btCarregar");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(file + ": " + c.message), std::string::npos)
        << boxes.boxes()[0].text;
    EXPECT_EQ(cell(decisions, 0, "Regras"), first);
    EXPECT_FALSE(editor.unstoredEdits());
  }
}

// "Grava" in a window that holds nothing loaded, imported or typed (at start, after an import that
// failed) says so in a box and leaves the rule tables as they are; loaded and stored with no edit,
// they stay exactly as they were too.
TEST_F(Forms, StoringNothingLeavesTheRuleTables) {
  // The expedition texts' description as "Grava" writes it (the demo's is plain ASCII).
  db.run("UPDATE NFREGRAS SET DESCRICAO = 'Regras NotaFiscal Expedi\xE7\xE3o' WHERE CODREGRA = 2");
  start();
  const std::string before = snapshot();
  click(app->frmKovrel(), "Button5");
  for (QWidget* editor : {static_cast<QWidget*>(&app->frmKovrel()), app->openWindows().at(0)}) {
    SCOPED_TRACE(editor->windowTitle().toStdString());
    boxes.clear();
    click(*editor, "Button1");
    click(*editor, "btCarregar");  // regrasNF holds no files
    click(*editor, "Button1");
    ASSERT_EQ(boxes.boxes().size(), 3u);
    for (int i : {0, 2})
      EXPECT_EQ(boxes.boxes()[i].text,
                "Nada foi gravado: nenhuma regra foi obtida do banco de dados, importada ou digitada nesta "
                "janela");
    // The platform's text, and the reason.
    const std::string decisionsFile =
        editor == &app->frmKovrel() ? "KovrelDecisoes.xml" : "KovrelDecisoesSERV.xml";
    EXPECT_EQ(boxes.boxes()[1].text, "Cannot open file \"" + folder.path() + "regrasNF/" + decisionsFile +
                                         "\". " + std::strerror(ENOENT));
    EXPECT_EQ(snapshot(), before);

    // Loaded, a failed import keeps what was loaded: "Grava" stores it, rows in their places.
    click(*editor, "Button2");
    const int loaded = grid(*editor, "DBGrid3").model().rowCount();
    ASSERT_GT(loaded, 0);
    boxes.clear();
    click(*editor, "btCarregar");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(grid(*editor, "DBGrid3").model().rowCount(), loaded);
    click(*editor, "Button1");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(snapshot(), before);
  }
}

// The question "Grava" asks, as the box says it: its paragraphs, then whether to go on.
std::string storeQuestion(const std::vector<std::string>& paragraphs) {
  std::string text;
  for (const std::string& p : paragraphs) text += p + "\r\n\r\n";
  return text + "Deseja gravar assim mesmo?";
}

// A window whose rules were neither loaded, imported nor stored asks before "Grava" replaces the
// stored ones, naming what would go; No (the default) leaves the tables as they were. Over empty
// tables (a first installation) it stores without asking.
TEST_F(Forms, AFreshEditorAsksBeforeReplacingTheStoredRules) {
  start();
  click(app->frmKovrel(), "Button5");
  const std::string orderTexts =
      "\r\n- o texto \"SQL Mestre\" ficar\xE1 vazio (sem ele nenhuma venda pode ser calculada)"
      "\r\n- o texto \"SQL Itens\" ficar\xE1 vazio (sem ele nenhuma venda pode ser calculada)"
      "\r\n- o texto \"Update para a Venda\" (aba \"SQL Mestre\") ficar\xE1 vazio"
      "\r\n- o texto \"Update para os Itens\" (aba \"SQL Mestre\") ficar\xE1 vazio";
  const std::string expeditionTexts =
      "\r\n- o texto \"SQL Mestre EXP\" ficar\xE1 vazio (sem ele nenhuma expedi\xE7\xE3o pode ser calculada)"
      "\r\n- o texto \"SQL Itens EXP\" ficar\xE1 vazio (sem ele nenhuma expedi\xE7\xE3o pode ser calculada)"
      "\r\n- o texto \"Update para a Expedi\xE7\xE3o\" (aba \"SQL Mestre EXP\") ficar\xE1 vazio"
      "\r\n- o texto \"Update para os Itens\" (aba \"SQL Mestre EXP\") ficar\xE1 vazio";
  const struct {
    QWidget* editor;
    RuleKind kind;
    std::string texts;
  } editors[] = {{&app->frmKovrel(), RuleKind::Product, orderTexts + expeditionTexts},
                 {app->openWindows().at(0), RuleKind::Services, orderTexts}};
  auto rowsIn = [&](RuleKind kind, const char* productTable) {
    return conn->openQuery("select count(*) from " + table(kind, productTable))->field(0).asString();
  };
  for (const auto& e : editors) {
    SCOPED_TRACE(e.editor->windowTitle().toStdString());
    const std::string before = snapshot();
    child<platform::ui::DbMemo>(*e.editor, "DBMemo1").insertPlainText("1 = 1");
    boxes.clear();
    click(*e.editor, "Button1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const platform::ui::MessageBox& box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, "Confirma\xE7\xE3o");
    EXPECT_EQ(box.buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(box.defaultAnswer, platform::ui::Answer::No);
    EXPECT_EQ(box.owner, e.editor);
    EXPECT_EQ(
        box.text,
        storeQuestion({"As regras desta janela n\xE3o foram obtidas do banco de dados, importadas nem "
                       "gravadas nela, e substituir\xE3o as que est\xE3o gravadas:\r\n- decis\xF5"
                       "es: " +
                       rowsIn(e.kind, "GRUPOEXP") + " no banco de dados, 1 nesta janela\r\n- express\xF5" +
                       "es: " + rowsIn(e.kind, "EXPRESOES") +
                       " no banco de dados, 0 nesta janela\r\n- totalizadores: " +
                       rowsIn(e.kind, "NFTOTALIZA") + " no banco de dados, 0 nesta janela" + e.texts}));
    EXPECT_EQ(snapshot(), before);

    boxes.queueAnswer(platform::ui::Answer::Yes);
    click(*e.editor, "Button1");
    EXPECT_EQ(serverRows(*conn, "select decisao from " + table(e.kind, "GRUPOEXP")), (Rows{{"1 = 1"}}));
    EXPECT_EQ(rowsIn(e.kind, "EXPRESOES"), "0");
  }

  // A first installation: nothing is stored, nothing asked.
  for (const char* t : {"NFREGRASSERV", "GRUPOEXPSERV", "EXPRESOESSERV", "NFTOTALIZASERV"})
    db.run(std::string("DELETE FROM ") + t);
  click(app->frmKovrel(), "Button5");
  QWidget& first = *app->openWindows().back();
  child<platform::ui::DbMemo>(first, "DBMemo1").insertPlainText("2 = 2");
  boxes.clear();
  click(first, "Button1");
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().at(0).text;
  EXPECT_EQ(serverRows(*conn, "select decisao from GRUPOEXPSERV"), (Rows{{"2 = 2"}}));
}

// Keys that leave nothing behind are no rules typed: in a fresh window "Grava" then stores nothing
// and says why, and the row they started is gone.
TEST_F(Forms, KeysThatLeaveNothingStoreNothing) {
  auto tab = [](QWidget& editor, int index) {
    child<QTabWidget>(editor, "PageControl1").setCurrentIndex(index);
  };
  const struct {
    const char* what;
    std::function<void(QWidget&)> keys;
  } cases[] = {
      {"a key typed and erased in \"SQL Mestre\"",
       [&](QWidget& editor) {
         tab(editor, 0);
         child<platform::ui::DbMemo>(editor, "DBMemo2").setFocus();
         type("x");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
       }},
      {"a key that a number column refused in an empty grid",
       [&](QWidget& editor) {
         tab(editor, 2);
         grid(editor, "DBGrid3").setFocus();
         type("x");
       }},
      {"Tab in \"SQL Itens\"",
       [&](QWidget& editor) {
         tab(editor, 1);
         child<platform::ui::DbMemo>(editor, "DBMemo3").setFocus();
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
       }},
      {"blanks and a line break in a decision",
       [&](QWidget& editor) {
         tab(editor, 2);
         child<platform::ui::DbMemo>(editor, "DBMemo1").setFocus();
         type("  ");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    start();
    click(app->frmKovrel(), "Button5");
    const std::string before = snapshot();
    for (QWidget* editor : {static_cast<QWidget*>(&app->frmKovrel()), app->openWindows().at(0)}) {
      SCOPED_TRACE(editor->windowTitle().toStdString());
      ASSERT_TRUE(showActive(*editor));
      c.keys(*editor);
      boxes.clear();
      // The button takes the focus from what was being typed, as a person's click does.
      QTest::mouseClick(&child<QPushButton>(*editor, "Button1"), Qt::LeftButton);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text,
                "Nada foi gravado: nenhuma regra foi obtida do banco de dados, importada ou digitada nesta "
                "janela");
      EXPECT_EQ(snapshot(), before);
      EXPECT_EQ(grid(*editor, "DBGrid3").model().rowCount(), 0);
      editor->hide();
    }
  }
}

// In a loaded window too, "Grava" asks before a stored select text becomes empty (a text of blanks
// is empty); an update text emptied is stored without a question.
TEST_F(Forms, EmptyingAStoredSelectTextIsAskedAbout) {
  start();
  TfrmKovrel& editor = app->frmKovrel();
  ASSERT_TRUE(showActive(editor));
  click(editor, "Button2");
  const std::string before = snapshot();
  child<QTabWidget>(editor, "PageControl1").setCurrentIndex(1);  // SQL Itens
  auto& items = child<platform::ui::DbMemo>(editor, "DBMemo3");
  items.setFocus();
  items.selectAll();
  QTest::keyClick(&items, Qt::Key_Delete);
  QTest::keyClick(&items, Qt::Key_Tab);
  child<platform::ui::DbMemo>(editor, "DBMemo5").clear();  // SQL Mestre EXP
  child<platform::ui::DbMemo>(editor, "DBMemo6").clear();  // Update para a Venda
  boxes.clear();
  click(editor, "Button1");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(
      boxes.boxes()[0].text,
      storeQuestion({"Gravar substituir\xE1 no banco de dados:"
                     "\r\n- o texto \"SQL Itens\" ficar\xE1 vazio (sem ele nenhuma venda pode ser calculada)"
                     "\r\n- o texto \"SQL Mestre EXP\" ficar\xE1 vazio (sem ele nenhuma expedi\xE7\xE3o "
                     "pode ser calculada)"}));
  EXPECT_EQ(boxes.boxes()[0].defaultAnswer, platform::ui::Answer::No);
  EXPECT_EQ(snapshot(), before);

  click(editor, "Button2");
  child<platform::ui::DbMemo>(editor, "DBMemo6").clear();
  boxes.clear();
  click(editor, "Button1");
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().at(0).text;
  EXPECT_EQ(serverRows(*conn, "select sqlupmestre from NFREGRAS where codregra = 1"), (Rows{{""}}));
  editor.hide();
}

// A grid sorted by a title click is stored in that order only when the person says so: the
// question names each sorted grid and its column as the grid titles it.
TEST_F(Forms, ATitleSortIsAskedAboutBeforeStoring) {
  start();
  click(app->frmKovrel(), "Button5");
  for (QWidget* editor : {static_cast<QWidget*>(&app->frmKovrel()), app->openWindows().at(0)}) {
    SCOPED_TRACE(editor->windowTitle().toStdString());
    click(*editor, "Button2");
    const std::string before = snapshot();
    emit grid(*editor, "grExpressoes").titleClicked(4);  // Campo
    emit grid(*editor, "grTotais").titleClicked(0);      // CodCalc, titled "Cod"
    emit grid(*editor, "grTotais").titleClicked(0);      // descending
    boxes.clear();
    click(*editor, "Button1");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(
        boxes.boxes()[0].text,
        storeQuestion({"A grade \"Totalizadores\" est\xE1 ordenada pela coluna \"Cod\" (decrescente): as "
                       "linhas ser\xE3o gravadas nessa ordem, e \xE9 nessa ordem que os c\xE1lculos as "
                       "usar\xE3o.",
                       "A grade \"Express\xF5"
                       "es\" est\xE1 ordenada pela coluna \"Campo\" (crescente): as linhas ser\xE3o "
                       "gravadas nessa ordem, e \xE9 nessa ordem que os c\xE1lculos as usar\xE3o."}));
    EXPECT_EQ(boxes.boxes()[0].defaultAnswer, platform::ui::Answer::No);
    EXPECT_EQ(snapshot(), before);
  }
}

// Texts stored longer than the editors' fields: "Obtém" lists them in one box; "Grava" stores none of
// their rows until each text was edited, and says which; the services simulator, whose load nobody
// sees in an editor, lists them too.
TEST_F(Forms, TextsTheLoadCutAreToldAndStoredOnlyOnceEdited) {
  const std::string formula = "0" + std::string(5023, ' ') + "+ 3";
  db.run("UPDATE EXPRESOES SET FORMULA = " + quoted(formula) +
         " WHERE CODCALC = 10 AND CAMPO = 'VALORICMSST'");
  db.run("UPDATE NFTOTALIZA SET NOME = 'Produtos de todos os itens' WHERE COD = 1");
  start();
  TfrmKovrel& editor = app->frmKovrel();
  click(editor, "Button2");
  DbGrid& expressions = grid(editor, "grExpressoes");
  DbGrid& totals = grid(editor, "grTotais");
  // The line of the row that holds these values.
  auto lineOf = [](DbGrid& g, std::vector<std::pair<const char*, const char*>> values) {
    for (int row = 0; row < g.model().rowCount(); ++row)
      if (std::all_of(values.begin(), values.end(),
                      [&](const auto& v) { return cell(g, row, v.first) == v.second; }))
        return row + 1;
    return 0;
  };
  const int expression = lineOf(expressions, {{"CodCalc", "10"}, {"Campo", "VALORICMSST"}});
  const int total = lineOf(totals, {{"CodCalc", "1"}});
  ASSERT_GT(expression * total, 0);
  const std::string expressionCut = "EXPRESOES, linha " + std::to_string(expression) +
                                    " (CODCALC 10, ORDEM 10, NOME 'Normal'): FORMULA tem 5027 caracteres; o "
                                    "campo comporta 5000";
  const std::string totalCut = "NFTOTALIZA, linha " + std::to_string(total) +
                               " (COD 1, NOME 'Produtos de todos os itens'): NOME tem 26 caracteres; o campo "
                               "comporta 20";
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Aviso");
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Warning);
  EXPECT_EQ(boxes.boxes()[0].owner, &editor);
  EXPECT_NE(boxes.boxes()[0].text.find("\n\n" + totalCut + "\n" + expressionCut + "\n\n"), std::string::npos)
      << boxes.boxes()[0].text;

  // Refused before anything is asked: a sorted grid's question would be answered for nothing.
  const std::string before = snapshot();
  emit grid(editor, "DBGrid3").titleClicked(0);
  boxes.clear();
  click(editor, "Button1");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.find("Nada foi gravado: estas linhas"), 0u) << boxes.boxes()[0].text;
  EXPECT_NE(boxes.boxes()[0].text.find(totalCut + "\n" + expressionCut), std::string::npos);
  EXPECT_EQ(snapshot(), before);

  // Edited, each is the person's: "Grava" asks about the sort, then stores them as they now are.
  ASSERT_TRUE(
      expressions.model().setData(expressions.model().index(expression - 1, 5), q("0 + 3"), Qt::EditRole));
  ASSERT_TRUE(totals.model().setData(totals.model().index(total - 1, 1), q("Produtos"), Qt::EditRole));
  boxes.clear();
  boxes.queueAnswer(platform::ui::Answer::Yes);
  click(editor, "Button1");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("est\xE1 ordenada pela coluna"), std::string::npos) << boxes.boxes()[0].text;
  EXPECT_EQ(serverRows(*conn, "select FORMULA from EXPRESOES where CODCALC = 10 and CAMPO = 'VALORICMSST'"),
            (Rows{{"0 + 3"}}));
  EXPECT_EQ(serverRows(*conn, "select NOME from NFTOTALIZA where COD = 1"), (Rows{{"Produtos"}}));

  db.run("UPDATE NFTOTALIZASERV SET CAMPOITEM1 = 'VALORTOTAL' || '" + std::string(15, ' ') +
         "X' WHERE COD = 2");
  TfrmSimuCalcServ simulator(*app);
  child<QLineEdit>(simulator, "Edit1").setText("1001");
  boxes.clear();
  click(simulator, "brAbrirOS");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].owner, &simulator);
  EXPECT_NE(boxes.boxes()[0].text.find("NFTOTALIZASERV, linha "), std::string::npos) << boxes.boxes()[0].text;
  EXPECT_NE(boxes.boxes()[0].text.find("): CAMPOITEM1 tem 26 caracteres; o campo comporta 20\n"),
            std::string::npos)
      << boxes.boxes()[0].text;
}

// A host whose decisions table keeps the order of its key (SQLite through ODBC): "Grava" stores the
// rules all the same and tells, line by line, the order that the next "Obtém" and the batch use.
TEST_F(Forms, GravaTellsTheOrderAServerKeepsOfItsOwn) {
  platform::db::OdbcConnection host("Driver=SQLite3;Database=" + folder.path() + "host.db");
  for (const char* sql :
       {"CREATE TABLE NFREGRAS (CODREGRA INTEGER, DESCRICAO VARCHAR(60), SQLMESTRE TEXT, SQLITENS TEXT, "
        "SQLUPMESTRE TEXT, SQLUPITENS TEXT)",
        "CREATE TABLE GRUPOEXP (CODREGRA INTEGER, CODCALC INTEGER, DESCRICAO VARCHAR(250), DECISAO TEXT, "
        "PRIMARY KEY (CODCALC)) WITHOUT ROWID",
        "CREATE TABLE NFTOTALIZA (COD INTEGER, NOME VARCHAR(60), CAMPOOS VARCHAR(60), CAMPOITEM1 "
        "VARCHAR(60), "
        "CAMPOITEM2 VARCHAR(60), CAMPOITEM3 VARCHAR(60), CAMPOITEM4 VARCHAR(60))",
        "CREATE TABLE EXPRESOES (CODCALC INTEGER, ORDEM INTEGER, NOME VARCHAR(60), OSITEN SMALLINT, CAMPO "
        "VARCHAR(60), FORMULA TEXT)",
        "INSERT INTO GRUPOEXP VALUES (1, 10, 'Dez', '1 = 1')",
        "INSERT INTO GRUPOEXP VALUES (1, 20, 'Vinte', '1 = 1')",
        "INSERT INTO GRUPOEXP VALUES (1, 30, 'Trinta', '1 = 1')"})
    host.execute(sql);
  EditorApplication sqliteApp(host, nullptr, folder.path());
  TfrmKovrel& editor = sqliteApp.frmKovrel();
  click(editor, "Button2");
  DbGrid& decisions = grid(editor, "DBGrid3");
  auto codes = [&] {
    QStringList out;
    for (int row = 0; row < decisions.model().rowCount(); ++row) out << cell(decisions, row, "CodCalc");
    return out;
  };
  ASSERT_EQ(codes(), (QStringList{"30", "20", "10"}));
  ASSERT_TRUE(decisions.model().setData(decisions.model().index(0, 2), q("5"), Qt::EditRole));
  click(editor, "Button1");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Aviso");
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Information);
  EXPECT_EQ(boxes.boxes()[0].owner, &editor);
  // The key's order is 5, 10, 20; a load shows its reverse: the lines 2, 3 and 1 of the grid now.
  EXPECT_NE(boxes.boxes()[0].text.find("\n\nGRUPOEXP: linhas 2, 3, 1"), std::string::npos)
      << boxes.boxes()[0].text;
  EXPECT_EQ(serverRows(host, "select CODCALC from GRUPOEXP"), (Rows{{"5"}, {"10"}, {"20"}}));
  click(editor, "Button2");
  EXPECT_EQ(codes(), (QStringList{"20", "10", "5"}));
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

// The rows of a grid as it shows them, each row's cells joined.
QStringList shownRows(DbGrid& g) {
  QStringList rows;
  for (int r = 0; r < g.model().rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < g.model().columnCount(); ++c) cells << g.model().index(r, c).data().toString();
    rows << cells.join('|');
  }
  return rows;
}

// Edits made in the grids and a title click, then "Grava" and "Obtém": the grids show the rows in
// the order they had. Loaded and stored again with no edit, the tables and the batch run's values
// stay as they were.
TEST_F(Forms, StoringAndLoadingKeepsTheOrderShown) {
  start();
  TfrmKovrel& editor = app->frmKovrel();
  ASSERT_TRUE(showActive(editor));
  click(editor, "Button2");
  DbGrid& decisions = grid(editor, "DBGrid3");
  DbGrid& expressions = grid(editor, "grExpressoes");
  // Insert before a row, then every cell of the new row, Tab between them.
  auto typeRow = [&](DbGrid& g, int row, const std::vector<const char*>& cells) {
    g.setFocus();
    g.setCurrentIndex(g.model().index(row, 0));
    QTest::keyClick(&g, Qt::Key_Insert);
    for (const char* text : cells) {
      typeThenTab(text);
      QApplication::processEvents();
    }
    QTest::keyClick(&g, Qt::Key_Up);  // leaving the row posts it
  };
  typeRow(decisions, 0, {"77", "Nova no topo", "77"});
  typeRow(decisions, decisions.model().rowCount() / 2, {"78", "Nova no meio", "78"});
  typeRow(expressions, 0, {"1", "77", "NOVA", "2", "VALORIPI", "0"});
  decisions.setCurrentIndex(decisions.model().index(3, 1));
  boxes.queueAnswer(platform::ui::Answer::Yes);
  QTest::keyClick(&decisions, Qt::Key_Delete, Qt::ControlModifier);
  emit expressions.titleClicked(4);  // Campo
  const QStringList shownDecisions = shownRows(decisions), shownExpressions = shownRows(expressions);
  const QStringList shownTotals = shownRows(grid(editor, "grTotais"));
  ASSERT_EQ(shownDecisions.at(0), "77|Nova no topo|77");
  ASSERT_EQ(shownDecisions.filter("78|Nova no meio|78").size(), 1);
  ASSERT_EQ(shownExpressions.filter("1|77|NOVA|2|VALORIPI|0").size(), 1);
  boxes.queueAnswer(platform::ui::Answer::Yes);  // stored in the order shown, sorted by "Campo"
  click(editor, "Button1");
  click(editor, "Button2");
  EXPECT_EQ(shownRows(decisions), shownDecisions);
  EXPECT_EQ(shownRows(expressions), shownExpressions);
  EXPECT_EQ(shownRows(grid(editor, "grTotais")), shownTotals);
  EXPECT_EQ(boxes.boxes().size(), 2u) << boxes.boxes().back().text;

  auto batchRun = [&] {
    configurator::TagRunOptions options;
    options.pasta = folder.path();
    configurator::ProcessaDocumento(1, 1001, *conn, nullptr, options);
    return serverRows(*conn,
                      "select numitem, codcalc, valoricms, valoricmsst from ositenspro where codos = 1 "
                      "order by numitem");
  };
  const Rows values = batchRun();
  const std::string tables = snapshot();
  boxes.clear();
  for (int i = 0; i < 3; ++i) {
    click(editor, "Button2");
    boxes.queueAnswer(platform::ui::Answer::Yes);  // the sort stays
    click(editor, "Button1");
  }
  EXPECT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(snapshot(), tables);
  EXPECT_EQ(batchRun(), values);
  EXPECT_EQ(snapshot(), tables);
  editor.hide();
}

// Closing an editor whose rules changed since they were loaded or stored asks first; No keeps it
// open. The main window counts the services editors it opened too, since they end with it.
TEST_F(Forms, ClosingWithEditsNotStoredAsks) {
  start();
  auto tryClose = [&](QWidget& window, bool asks, platform::ui::Answer answer = platform::ui::Answer::No) {
    boxes.clear();
    if (asks) boxes.queueAnswer(answer);
    const bool closed = window.close();
    if (!asks) {
      EXPECT_TRUE(boxes.boxes().empty());
      EXPECT_TRUE(closed);
      return;
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "H\xE1 altera\xE7\xF5"
              "es n\xE3o gravadas. Deseja sair sem gravar?");
    EXPECT_EQ(boxes.boxes()[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(boxes.boxes()[0].owner, &window);
    EXPECT_EQ(closed, answer == platform::ui::Answer::Yes);
    EXPECT_EQ(window.isVisible(), !closed);
  };
  auto newServicesEditor = [&]() -> QWidget& {
    click(app->frmKovrel(), "Button5");
    QWidget& editor = *app->openWindows().back();
    editor.show();
    return editor;
  };

  {
    SCOPED_TRACE("services: nothing done");
    tryClose(newServicesEditor(), false);
  }
  {
    SCOPED_TRACE("services: loaded and sorted");
    QWidget& editor = newServicesEditor();
    click(editor, "Button2");
    emit grid(editor, "DBGrid3").titleClicked(1);
    tryClose(editor, false);
  }
  {
    SCOPED_TRACE("services: edited, then stored");
    QWidget& editor = newServicesEditor();
    loadAndEdit(editor);
    tryClose(editor, true, platform::ui::Answer::No);
    click(editor, "Button1");
    tryClose(editor, false);
  }
  {
    SCOPED_TRACE("services: a text typed, then stored");
    QWidget& editor = newServicesEditor();
    click(editor, "Button2");
    child<platform::ui::DbMemo>(editor, "DBMemo2").insertPlainText(" ");
    tryClose(editor, true, platform::ui::Answer::No);
    click(editor, "Button1");
    tryClose(editor, false);
  }
  {
    SCOPED_TRACE("services: imported, then stored");
    QWidget& source = newServicesEditor();
    click(source, "Button2");
    boxes.queueAnswer(platform::ui::Answer::Yes);
    click(source, "btSalvar");
    tryClose(source, false);
    QWidget& editor = newServicesEditor();
    click(editor, "btCarregar");
    // What the batch runs is still what was stored before.
    tryClose(editor, true, platform::ui::Answer::No);
    click(editor, "Button1");
    tryClose(editor, false);
  }
  TfrmKovrel& main = app->frmKovrel();
  main.show();
  bool ended = false;
  QObject::connect(&main, &RuleEditorWindow::closed, [&] { ended = true; });
  {
    SCOPED_TRACE("product: an open services editor edited");
    QWidget& editor = newServicesEditor();
    loadAndEdit(editor);
    tryClose(main, true, platform::ui::Answer::No);
    // Left without storing: its edits no longer count, though the window is not deleted yet.
    tryClose(editor, true, platform::ui::Answer::Yes);
    tryClose(main, false);
    EXPECT_TRUE(ended);
  }
  {
    SCOPED_TRACE("product: its own edit");
    main.show();
    ended = false;
    loadAndEdit(main);
    tryClose(main, true, platform::ui::Answer::No);
    EXPECT_FALSE(ended);
    tryClose(main, true, platform::ui::Answer::Yes);
    EXPECT_TRUE(ended);
  }
}

TEST_F(Forms, TwoServicesEditorsHoldIndependentRuleSets) {
  start();
  click(app->frmKovrel(), "Button5");
  click(app->frmKovrel(), "Button5");
  const auto open = app->openWindows();
  ASSERT_EQ(open.size(), 2u);
  click(*open[0], "Button2");
  EXPECT_GT(grid(*open[0], "DBGrid3").model().rowCount(), 0);
  EXPECT_EQ(grid(*open[1], "DBGrid3").model().rowCount(), 0);
  EXPECT_EQ(grid(app->frmKovrelServ(), "DBGrid3").model().rowCount(), 0);
  // A closed window is released.
  open[1]->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app->openWindows().size(), 1u);
}

// A fresh services editor: the memo makes the first decision, the grid's keys the next one and
// remove another; "Grava" stores what the grid shows.
TEST_F(Forms, AFreshServicesEditorTakesDecisionsFromTheKeyboard) {
  start();
  click(app->frmKovrel(), "Button5");
  QWidget& editor = *app->openWindows().at(0);
  ASSERT_TRUE(showActive(editor));
  DbGrid& decisions = grid(editor, "DBGrid3");
  auto& memo = child<platform::ui::DbMemo>(editor, "DBMemo1");
  memo.insertPlainText("1 = 1");
  ASSERT_EQ(decisions.model().rowCount(), 1);
  decisions.setFocus();
  decisions.setCurrentIndex(decisions.model().index(0, 1));
  type("Primeira");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // posted, and a new row after it
  EXPECT_EQ(memo.toPlainText(), QString());
  type("Segunda");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(memo.toPlainText(), q("1 = 1"));
  QTest::keyClick(&decisions, Qt::Key_Insert);
  type("Terceira");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();  // the cell is written once the key is handled
  memo.insertPlainText("2 = 2");
  QTest::keyClick(&decisions, Qt::Key_Down);  // onto "Primeira"
  boxes.queueAnswer(platform::ui::Answer::Yes);
  QTest::keyClick(&decisions, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Confirma\xE7\xE3o");
  EXPECT_EQ(boxes.boxes()[0].text, "Excluir a linha selecionada?");
  EXPECT_EQ(boxes.boxes()[0].defaultAnswer, platform::ui::Answer::No);
  EXPECT_EQ(cell(decisions, 0, "Descricao"), "Terceira");
  EXPECT_EQ(cell(decisions, 1, "Descricao"), "Segunda");
  boxes.queueAnswer(platform::ui::Answer::Yes);  // over the stored services rules
  click(editor, "Button1");
  EXPECT_EQ(boxes.boxes().size(), 2u);
  // Stored from the last row up, so that a load shows them as the grid does.
  EXPECT_EQ(serverRows(*conn, "select descricao, decisao from GRUPOEXPSERV"),
            (Rows{{"Segunda", ""}, {"Terceira", "2 = 2"}}));
  editor.hide();
}

TEST_F(Forms, ProductSimulatorCalculatesShowsDecisionsAndWritesNothing) {
  start();
  std::filesystem::create_directories(folder.path() + "Dados/Cols");
  click(app->frmKovrel(), "Button2");
  const std::string before = snapshot();
  withModal([&] { click(app->frmKovrel(), "Button6"); },
            [&](QWidget& sim) {
              // Nothing open yet: the engine's error is shown and the window stays usable.
              click(sim, "btCalcula");
              ASSERT_EQ(boxes.boxes().size(), 1u);
              EXPECT_EQ(grid(sim, "grExpressoes").dataSet(), nullptr);

              child<QLineEdit>(sim, "Edit1").setText("1001");
              click(sim, "brAbrirOS");
              DbGrid& master = grid(sim, "grMestre");
              DbGrid& items = grid(sim, "grItens");
              EXPECT_EQ(master.model().rowCount(), 1);
              EXPECT_EQ(items.model().rowCount(), 4);
              click(sim, "btCalcula");
              EXPECT_EQ(grid(sim, "grExpressoes").dataSet(),
                        &app->frmKovrel().core().regras().cdsSimuFormItens());
              EXPECT_EQ(cell(items, 0, "CODCALC"), "10");
              EXPECT_EQ(cell(master, 0, "VALORPRODUTOS"), "7275,9655");

              // A click on an item names the decision that held for it. Two decisions have code
              // 10: NB-1001 (CFOP 5102) is the internal sale's, not the interstate one's.
              auto& label = child<QLabel>(sim, "lbDecisao");
              items.setCurrentIndex(items.model().index(0, 0));
              emit items.cellClicked(0, 0);
              EXPECT_EQ(label.text(), q("Venda interna - CFOP 5102 - mesma UF"));
              EXPECT_EQ(label.toolTip(), label.text());
              // What the item carries in CODCALC plays no part.
              auto& itemsData = app->frmKovrel().core().cdsItens();
              itemsData.setRecNo(1);
              itemsData.edit();
              itemsData.fieldByName("CODCALC").setInteger(20);
              itemsData.post();
              items.setCurrentIndex(items.model().index(1, 0));
              emit items.cellClicked(1, 0);
              items.setCurrentIndex(items.model().index(0, 0));
              emit items.cellClicked(0, 0);
              EXPECT_EQ(label.text(), q("Venda interna - CFOP 5102 - mesma UF"));
              // The order opened again is not calculated yet: no decision held for its items.
              click(sim, "brAbrirOS");
              items.setCurrentIndex(items.model().index(0, 0));
              emit items.cellClicked(0, 0);
              EXPECT_EQ(label.text(), QString());

              master.setColumnWidth(0, 77);
              click(sim, "btSalvarTabelas");
            });
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(filesIn(folder.path() + "Dados/Cols"),
            (std::vector<std::string>{"GridColsKovrelExpres", "GridColsKovrelItens", "GridColsKovrelMestre",
                                      "GridColsKovrelTotais"}));
  // The next simulator comes back with the saved columns.
  TfrmSimulaCalc again(*app, app->frmKovrel());
  EXPECT_TRUE(grid(again, "grMestre").columns().persistent());
  EXPECT_EQ(grid(again, "grMestre").columns().at(0).width, 77);
}

// A library call that faults while the editors run: its error box says to restart the program before
// storing rules, and so does the box of every later call of that library.
TEST_F(Forms, AFaultingLibraryCallTellsToRestartBeforeStoringRules) {
  allowTestLibrary();
  db.run(
      "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'biblioteca', 2, "
      "'VALORICMS', 'Chama; end; function Chama: integer; external ''testlib'' name ''access_violation''; "
      "function Resto: Currency; begin result := 0; ')");
  start();
  calculateOrder1001(2);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text,
            "Access violation in call to function 'access_violation'\r\n" + std::string(kRestartNotice));
  EXPECT_EQ(
      boxes.boxes()[1].text,
      "Call to function 'access_violation' refused: library 'testlib' faulted earlier in this process\r\n" +
          std::string(kRestartNotice));
  interpreter::AllowedLibraries().Clear();
}

// A fault while the library is loaded (its constructor) leaves the system loader's lock held: the
// editors say so in a box, and the program ends with status 1.
TEST_F(Forms, AFaultWhileALibraryIsLoadedEndsTheProgramAfterABox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  db.run(
      "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'biblioteca', 2, "
      "'VALORICMS', 'Chama(1); end; function Chama(x: integer): integer; external ''testlib'' name "
      "''echo_integer''; function Resto: Currency; begin result := 0; ')");
  EXPECT_EXIT(
      {
        configurator::PrepareProcessEnd();
        setenv("KESTRUM_FFI_FAULT_ON_LOAD", "1", 1);
        allowTestLibrary();
        // What the box says, where the parent can read it.
        platform::ui::setHandler([](const platform::ui::MessageBox& box) {
          std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
          return box.defaultAnswer;
        });
        start();
        calculateOrder1001(1);
        std::exit(3);
      },
      ::testing::ExitedWithCode(1),
      "\\[Erro\\] Uma biblioteca externa falhou enquanto era carregada \\(Access violation in call to "
      "function "
      "'echo_integer'\\): o carregador de bibliotecas do sistema ficou travado, e o programa termina\n");
}

// A fresh installation has no Dados/Cols: "Salvar Tabelas" makes it, saves and says so.
TEST_F(Forms, SalvarTabelasOnAFreshFolderMakesTheFolderAndSaysSo) {
  start();
  TfrmSimuCalcServ simulator(*app);
  click(simulator, "btSalvarTabelas");
  EXPECT_EQ(filesIn(folder.path() + "Dados/Cols"),
            (std::vector<std::string>{"GridColsKovrelExpresserv", "GridColsKovrelItensserv",
                                      "GridColsKovrelMestreserv"}));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "As colunas das tabelas foram salvas.");
  EXPECT_EQ(boxes.boxes()[0].caption, "Salvar Tabelas");
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Information);
  EXPECT_EQ(boxes.boxes()[0].owner, &simulator);
}

TEST_F(Forms, ServicesSimulatorsWorkOnTheHiddenEditorWithTheStoredRules) {
  start();
  TfrmKovrelServ& hidden = app->frmKovrelServ();
  const std::string before = snapshot();
  click(app->frmKovrel(), "Button5");
  QWidget& editor = *app->openWindows().at(0);
  click(editor, "Button6");
  click(editor, "Button6");
  ASSERT_EQ(app->openWindows().size(), 3u);
  QWidget& first = *app->openWindows()[1];
  QWidget& second = *app->openWindows()[2];
  child<QLineEdit>(first, "Edit1").setText("1001");
  click(first, "brAbrirOS");
  // The stored services rules were loaded into the hidden editor, not into the one that opened it.
  EXPECT_GT(hidden.core().regras().cdsDecisoes().recordCount(), 0);
  EXPECT_EQ(grid(editor, "DBGrid3").model().rowCount(), 0);
  click(first, "btCalcula");
  child<QLineEdit>(second, "Edit1").setText("1002");
  click(second, "brAbrirOS");
  // Both show the same datasets: the last order opened.
  EXPECT_EQ(grid(first, "grMestre").dataSet(), &hidden.core().cdsMestre());
  EXPECT_EQ(cell(grid(first, "grMestre"), 0, "OS"), "1002");
  EXPECT_EQ(snapshot(), before);
}

// A title click on the decisions grid changes which decision the engine tries first.
TEST_F(Forms, SortingTheDecisionsChangesTheCalculation) {
  Rules rules = {};
  rules.decisoes = {{10, "A", "1 = 1"}, {20, "B", "1 = 1"}};
  rules.expressoes = {{10, 2, "CODCALC", "10"}, {20, 2, "CODCALC", "20"}};
  storeRules(db, rules);
  start();
  TfrmKovrel& editor = app->frmKovrel();
  click(editor, "Button2");
  DbGrid& decisions = grid(editor, "DBGrid3");
  emit decisions.titleClicked(2);  // CodCalc ascending
  emit decisions.titleClicked(2);  // descending
  EXPECT_EQ(cell(decisions, 0, "CodCalc"), "20");
  withModal([&] { click(editor, "Button6"); },
            [&](QWidget& sim) {
              child<QLineEdit>(sim, "Edit1").setText("1002");
              click(sim, "brAbrirOS");
              click(sim, "btCalcula");
              EXPECT_EQ(cell(grid(sim, "grItens"), 0, "CODCALC"), "20");
            });
  // "Ultima Decisao" shows the last decision unit that compiled.
  EXPECT_TRUE(child<QPlainTextEdit>(editor, "edUltDecisao")
                  .toPlainText()
                  .startsWith("unit Unit1; \nfunction Decide"));
}

// Loading the rules again while the grids show a sort: no box, and each grid's current row is its
// dataset's, in both editors.
TEST_F(Forms, ReloadingSortedRulesShowsNoBox) {
  start();
  click(app->frmKovrel(), "Button5");
  for (QWidget* editor : {static_cast<QWidget*>(&app->frmKovrel()), app->openWindows()[0]}) {
    SCOPED_TRACE(editor->windowTitle().toStdString());
    editor->show();
    click(*editor, "Button2");
    emit grid(*editor, "DBGrid3").titleClicked(1);       // Descricao
    emit grid(*editor, "grTotais").titleClicked(1);      // Nome
    emit grid(*editor, "grExpressoes").titleClicked(4);  // Campo
    boxes.clear();
    click(*editor, "Button2");
    click(*editor, "Button2");
    for (const platform::ui::MessageBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
    for (const char* name : {"DBGrid3", "grTotais", "grExpressoes"}) {
      DbGrid& g = grid(*editor, name);
      EXPECT_GT(g.model().rowCount(), 1) << name;
      EXPECT_EQ(g.currentIndex().row(), g.dataSet()->currentViewRow()) << name;
    }
    editor->hide();
  }
}

// The cores' boxes belong to the window the person works in: a decision that fails while a simulator
// calculates is the simulator's, the export question the editor's, also after a calculation.
TEST_F(Forms, BoxesBelongToTheWindowThatAsks) {
  Rules rules = {};
  rules.decisoes = {{99, "quebrada", "I.NUMITEM = 'x'"}, {10, "A", "1 = 1"}};
  rules.expressoes = {{10, 2, "CODCALC", "10"}};
  storeRules(db, rules);
  start();
  TfrmKovrel& editor = app->frmKovrel();
  click(editor, "Button2");
  QWidget* simulator = nullptr;
  withModal([&] { click(editor, "Button6"); },
            [&](QWidget& sim) {
              simulator = &sim;
              child<QLineEdit>(sim, "Edit1").setText("1002");
              click(sim, "brAbrirOS");
              boxes.clear();
              click(sim, "btCalcula");
            });
  ASSERT_FALSE(boxes.boxes().empty());
  for (const auto& box : boxes.boxes()) {
    EXPECT_EQ(box.caption, "Aviso") << box.text;
    EXPECT_EQ(box.owner, simulator);
  }
  boxes.clear();
  boxes.queueAnswer(platform::ui::Answer::No);
  click(editor, "btSalvar");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].owner, &editor);

  // The services simulators calculate on the hidden editor: their boxes are theirs, never the
  // hidden window's.
  Rules services = {};
  services.decisoes = {{99, "quebrada", "I.NUMITEM = 'x'"}};
  storeRules(db, services, true);
  TfrmSimuCalcServ servicesSimulator(*app);
  child<QLineEdit>(servicesSimulator, "Edit1").setText("1001");
  click(servicesSimulator, "brAbrirOS");
  boxes.clear();
  click(servicesSimulator, "btCalcula");
  ASSERT_FALSE(boxes.boxes().empty());
  for (const auto& box : boxes.boxes()) EXPECT_EQ(box.owner, &servicesSimulator) << box.text;
}

TEST_F(Forms, ClosingTheMainWindowEndsTheProgram) {
  start();
  runProgram([&] {
    click(app->frmKovrel(), "Button5");
    click(*app->openWindows().at(0), "Button6");
    EXPECT_EQ(app->openWindows().size(), 2u);
    app->frmKovrel().close();
  });
  EXPECT_FALSE(timedOut);
  app.reset();  // the open services editor and simulator go with it
}

// The main window's question covers the services editors it opened: once it is answered Yes the
// program ends, without a second question from an edited services editor (whose No would leave
// the program running with that editor alone, and then with no window at all).
TEST_F(Forms, LeavingWithoutStoringAsksOnceAndEndsTheProgram) {
  start();
  const int status = runProgram([&] {
    click(app->frmKovrel(), "Button5");
    QWidget& services = *app->openWindows().at(0);
    services.show();
    ASSERT_NO_FATAL_FAILURE(loadAndEdit(services));
    boxes.clear();
    boxes.queueAnswer(platform::ui::Answer::Yes);
    app->frmKovrel().close();
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  app.reset();
}

// "Salvar Tabelas" at once, before an order is opened, saves grids bound to nothing: an empty column
// list. The next simulators still show the order with one column per field, and an item's decision.
TEST_F(Forms, LayoutsSavedBeforeAnOrderIsOpenedLeaveTheNextSimulatorsTheirColumns) {
  start();
  std::filesystem::create_directories(folder.path() + "Dados/Cols");
  click(app->frmKovrel(), "Button2");
  withModal([&] { click(app->frmKovrel(), "Button6"); },
            [&](QWidget& sim) { click(sim, "btSalvarTabelas"); });
  {
    TfrmSimuCalcServ first(*app);
    click(first, "btSalvarTabelas");
  }
  EXPECT_EQ(filesIn(folder.path() + "Dados/Cols").size(), 7u);

  TfrmSimulaCalc product(*app, app->frmKovrel());
  TfrmSimuCalcServ services(*app);
  for (QWidget* sim : {static_cast<QWidget*>(&product), static_cast<QWidget*>(&services)}) {
    SCOPED_TRACE(sim->windowTitle().toStdString());
    child<QLineEdit>(*sim, "Edit1").setText("1001");
    click(*sim, "brAbrirOS");
    for (const char* name : {"grMestre", "grItens"}) {
      DbGrid& g = grid(*sim, name);
      EXPECT_FALSE(g.columns().persistent()) << name;
      EXPECT_EQ(static_cast<std::size_t>(g.model().columnCount()), g.dataSet()->fieldDefs().size()) << name;
      EXPECT_GT(g.model().rowCount(), 0) << name;
    }
    EXPECT_EQ(cell(grid(*sim, "grMestre"), 0, "OS"), "1001");
  }
  click(product, "btCalcula");
  DbGrid& items = grid(product, "grItens");
  items.setCurrentIndex(items.model().index(0, 0));
  emit items.cellClicked(0, 0);
  EXPECT_FALSE(child<QLabel>(product, "lbDecisao").text().isEmpty());
  // Only the boxes that said the layouts were saved.
  for (const platform::ui::MessageBox& box : boxes.boxes())
    EXPECT_EQ(box.text, "As colunas das tabelas foram salvas.");
}

// A decision's description as long as its column allows (250 characters) leaves the simulator its
// size after an item click: the label shows what fits, the whole text in its tool tip.
TEST_F(Forms, ALongDecisionKeepsTheSimulatorsSize) {
  start();
  click(app->frmKovrel(), "Button2");
  std::string longText = "Venda interestadual com ST - CFOP 6403 - contribuinte substituto";
  while (longText.size() < 250) longText += " - observa\xE7\xE3o";
  longText.resize(250);
  auto& decisions = app->frmKovrel().core().regras().cdsDecisoes();
  for (decisions.first(); !decisions.eof(); decisions.next()) {
    decisions.edit();
    decisions.fieldByName("Descricao").setString(longText);
    decisions.post();
  }
  withModal([&] { click(app->frmKovrel(), "Button6"); },
            [&](QWidget& sim) {
              QApplication::processEvents();
              const QSize size = sim.size();
              child<QLineEdit>(sim, "Edit1").setText("1001");
              click(sim, "brAbrirOS");
              click(sim, "btCalcula");
              DbGrid& items = grid(sim, "grItens");
              items.setCurrentIndex(items.model().index(1, 0));
              emit items.cellClicked(1, 0);
              // The label's layout asks its way up to the window one posted request at a time.
              for (int i = 0; i < 5; ++i) QApplication::processEvents();
              auto& label = child<QLabel>(sim, "lbDecisao");
              EXPECT_EQ(label.text(), platform::ui::fromWindows1252(longText));
              EXPECT_EQ(label.toolTip(), label.text());
              EXPECT_EQ(sim.size(), size);
              EXPECT_LT(label.geometry().right(),
                        child<QPushButton>(sim, "btSalvarTabelas").geometry().left());
            });
}

// The interactive start with a settings file that cannot be read: the error box, then the editors,
// usable; what needs the database fails where it is asked for, in the box.
TEST(FormsStart, ASettingsFailureIsShownAndTheEditorsOpenAllTheSame) {
  ASSERT_FALSE(std::filesystem::exists(support::PastaAplicacao() + "tarmelinconf.ini"));
  platform::ui::MessageRecorder boxes;
  TempFolder folder;
  TdmRegraNF dmRegraNF("", "", support::readDatabaseSettings(support::PastaAplicacao()));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Error);
  EditorApplication editors(dmRegraNF.dbxDB, dmRegraNF.ibDb.get(), folder.path());
  TfrmKovrel& editor = editors.frmKovrel();
  // The lock test failed with the connection: nothing is locked.
  EXPECT_TRUE(child<QPushButton>(editor, "Button1").isEnabled());
  EXPECT_TRUE(child<QPushButton>(editor, "btCarregar").isEnabled());
  click(editor, "Button2");
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(grid(editor, "DBGrid3").model().rowCount(), 0);
  // The window stays usable: a services editor still opens.
  click(editor, "Button5");
  EXPECT_EQ(editors.openWindows().size(), 1u);
}

// An expression typed into the editor's grid (its row not even left) is what the next "Simula
// Calculo" runs, without "Grava"; the simulator shows it, read-only.
TEST_F(Forms, TheSimulatorRunsAnExpressionJustTyped) {
  Rules rules = {};
  rules.decisoes = {{10, "A", "1 = 1"}};
  rules.expressoes = {{10, 2, "VALORICMS", "1"}};
  storeRules(db, rules);
  start();
  TfrmKovrel& editor = app->frmKovrel();
  ASSERT_TRUE(showActive(editor));
  click(editor, "Button2");
  child<QTabWidget>(editor, "PageControl1").setCurrentIndex(4);  // Expressões
  DbGrid& expressions = grid(editor, "grExpressoes");
  expressions.setFocus();
  expressions.setCurrentIndex(expressions.model().index(0, 0));
  QTest::keyClick(&expressions, Qt::Key_Down);  // a new row after the last
  // Ordem, CodCalc, Nome, Os_item, Campo, Formula; letters in a number column are not taken.
  for (const char* text : {"2", "1x0", "Total", "2", "VALORTOTAL", "I.VALORICMS + 5"}) typeThenTab(text);
  EXPECT_EQ(cell(expressions, 1, "CodCalc"), "10");
  EXPECT_EQ(cell(expressions, 1, "Formula"), "I.VALORICMS + 5");
  withModal([&] { click(editor, "Button6"); },
            [&](QWidget& sim) {
              child<QLineEdit>(sim, "Edit1").setText("1002");
              click(sim, "brAbrirOS");
              click(sim, "btCalcula");
              DbGrid& items = grid(sim, "grItens");
              EXPECT_EQ(cell(items, 0, "VALORTOTAL"), "6");
              EXPECT_EQ(cell(items, 1, "VALORTOTAL"), "6");
              DbGrid& ran = grid(sim, "grExpressoes");
              ASSERT_EQ(ran.model().rowCount(), 2);
              EXPECT_EQ(cell(ran, 1, "Formula"), "I.VALORICMS + 5");
              EXPECT_FALSE(ran.model().flags(ran.model().index(1, 5)) & Qt::ItemIsEditable);
            });
  for (const platform::ui::MessageBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
  editor.hide();
}

// Typing into an empty grid starts the row in its first column, whichever column was current
// before; Tab goes on from there.
TEST_F(Forms, TypingIntoAnEmptyGridStartsInItsFirstColumn) {
  start();
  TfrmKovrel& editor = app->frmKovrel();
  ASSERT_TRUE(showActive(editor));
  click(editor, "Button2");
  child<QTabWidget>(editor, "PageControl1").setCurrentIndex(3);  // Totalizadores
  DbGrid& totals = grid(editor, "grTotais");
  ASSERT_GT(totals.model().rowCount(), 0);
  totals.setFocus();
  totals.setCurrentIndex(totals.model().index(0, 6));  // CampoItem4, far right
  editor.core().regras().cdsTotais().emptyDataSet();
  ASSERT_EQ(totals.model().rowCount(), 0);
  for (const char* text : {"7", "Soma"}) typeThenTab(text);
  ASSERT_EQ(totals.model().rowCount(), 1);
  EXPECT_EQ(cell(totals, 0, "CodCalc"), "7");
  EXPECT_EQ(cell(totals, 0, "Nome"), "Soma");
  EXPECT_EQ(cell(totals, 0, "CampoItem4"), "");
  EXPECT_TRUE(boxes.boxes().empty());
  editor.hide();
}
