// Script forms on screen (offscreen): the widgets follow the form's controls, and what the user does
// reaches the script: a click and typing run the bound handlers, a handler may free its own form or
// the panel that holds its button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "interpreter/form_events.h"
#include "interpreter/forms/form_views.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_form.h"
#include "platform/ui/message_box.h"
#include "tools/pasrun/value_text.h"

namespace interpreter {
namespace {

// The script behind the form. main creates a TPedido, shows it and writes 'caixa' into Nome, and
// kForm binds each handler by its name. Clicks is a unit variable that the fixture reads back.
// FalhaClick reads Ausente, which the unit never declares, so that handler fails each time it
// runs.
const char* const kUnit =
    "unit Pedido;\r\n"
    "type\r\n"
    "  TPedido = class(TForm)\r\n"
    "  end;\r\n"
    "var Clicks: integer;\r\n"
    "procedure TPedido.OkClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Clicks := Clicks + 1;\r\n"
    "  Total.Caption := 'Itens: ' + Nome.Text;\r\n"
    "end;\r\n"
    "procedure TPedido.NomeChange(Sender: variant);\r\n"
    "begin\r\n"
    "  Total.Caption := Sender.Text;\r\n"
    "end;\r\n"
    "procedure TPedido.UrgenteClick(Sender: variant);\r\n"
    "begin\r\n"
    "  if Urgente.Checked then Total.Caption := 'urgente' else Total.Caption := 'normal';\r\n"
    "end;\r\n"
    "procedure TPedido.FecharClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Self.Free;\r\n"
    "end;\r\n"
    "procedure TPedido.LimparClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Botoes.Free;\r\n"
    "end;\r\n"
    "procedure TPedido.FalhaClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Total.Caption := Ausente;\r\n"
    "end;\r\n"
    "function main: variant;\r\n"
    "var F: variant;\r\n"
    "begin\r\n"
    "  F := TPedido.Create(nil);\r\n"
    "  F.Visible := True;\r\n"
    "  F.Nome.Text := 'caixa';\r\n"
    "  Result := F;\r\n"
    "end;\r\n"
    "end.";

// The form served to the interpreter instead of a file. The geometry and captions here are what
// the first test expects on the widgets. Ok, Fechar, Falha and Limpar sit inside the panel Botoes,
// so freeing Botoes takes all four buttons with it and leaves 3 of the 8 components: Total, Nome
// and Urgente.
const char* const kForm =
    "object Pedido: TPedido\r\n"
    "  Left = 20\r\n"
    "  Top = 30\r\n"
    "  Caption = 'Pedido de compra'\r\n"
    "  ClientWidth = 320\r\n"
    "  ClientHeight = 200\r\n"
    "  object Total: TLabel\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Caption = 'Total'\r\n"
    "  end\r\n"
    "  object Nome: TEdit\r\n"
    "    Left = 8\r\n"
    "    Top = 30\r\n"
    "    Width = 150\r\n"
    "    OnChange = NomeChange\r\n"
    "  end\r\n"
    "  object Urgente: TCheckBox\r\n"
    "    Left = 8\r\n"
    "    Top = 60\r\n"
    "    Caption = 'Urgente'\r\n"
    "    OnClick = UrgenteClick\r\n"
    "  end\r\n"
    "  object Botoes: TPanel\r\n"
    "    Top = 100\r\n"
    "    Width = 320\r\n"
    "    Height = 40\r\n"
    "    object Ok: TButton\r\n"
    "      Left = 8\r\n"
    "      Top = 8\r\n"
    "      Caption = '&OK'\r\n"
    "      OnClick = OkClick\r\n"
    "    end\r\n"
    "    object Fechar: TButton\r\n"
    "      Left = 100\r\n"
    "      Top = 8\r\n"
    "      Caption = 'Fechar'\r\n"
    "      OnClick = FecharClick\r\n"
    "    end\r\n"
    "    object Falha: TButton\r\n"
    "      Left = 200\r\n"
    "      Top = 8\r\n"
    "      OnClick = FalhaClick\r\n"
    "    end\r\n"
    "    object Limpar: TButton\r\n"
    "      Left = 250\r\n"
    "      Top = 8\r\n"
    "      OnClick = LimparClick\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// One QApplication serves the whole suite, since Qt allows only one per process. Each test gets a
// fresh interpreter that has already run kUnit and holds exactly one form.
class FormViews : public ::testing::Test {
 protected:
  // argc and argv are static because QApplication keeps referring to them while it lives. The form
  // views are installed once the application exists.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "form_views_test";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
    forms::InstallFormViews();
  }
  // Clears the view factory and the exception handler that InstallFormViews set, then deletes the
  // application.
  static void TearDownTestSuite() {
    SetComponentViewFactory(nullptr);
    SetFormExceptionHandler(nullptr);
    delete application_;
    application_ = nullptr;
  }

  // The previous TearDown emptied the global registry, so the notify event type is registered
  // again here. The DFM hook hands kForm to the interpreter for the form the script creates.
  // RunSource runs main, which must leave exactly one form.
  void SetUp() override {
    GlobalAdapter()->ClearAllEntries();
    RegisterNotifyEvent(*GlobalAdapter());
    fm_ = std::make_unique<TScriptFm>();
    fm_->OnCreateDfmStream = [](TScriptFm&, const std::string&, std::unique_ptr<std::istream>& stream,
                                bool& done) {
      stream = std::make_unique<std::istringstream>(kForm);
      done = true;
    };
    fm_->SetSourceText(kUnit);
    fm_->RunSource();
    ASSERT_EQ(fm_->Forms().size(), 1u);
  }
  void TearDown() override {
    fm_.reset();
    GlobalAdapter()->ClearAllEntries();
  }

  // Valid only while the form from SetUp exists; a test that frees the form must not call it
  // afterwards.
  TScriptForm& Form() { return *fm_->Forms().front(); }
  template <typename W>
  W* Widget(const char* name) {
    // Gives null if the component is gone or its widget is not a W, so the ASSERT_NE checks on the
    // result also catch a wrong widget type.
    TScriptComponent* component = Form().FindComponent(name);
    return component != nullptr ? qobject_cast<W*>(forms::WidgetOf(*component)) : nullptr;
  }
  // Reads the script's unit variable through the interpreter, so the count is the script's own and
  // not a count kept by the test.
  std::int64_t Clicks() {
    Variant clicks;
    TScriptArgs args;
    EXPECT_TRUE(fm_->GetIdentifierValue("Clicks", clicks, args));
    return clicks.RawInteger();
  }

  static QApplication* application_;
  // Owns the interpreter and, through it, the forms; resetting it destroys their windows, as the
  // last test checks.
  std::unique_ptr<TScriptFm> fm_;
};

QApplication* FormViews::application_ = nullptr;

TEST_F(FormViews, TheWindowShowsTheFormAndFollowsTheScript) {
  QWidget* window = forms::WidgetOf(Form());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Pedido de compra");
  // Left and Top 20, 30 place the window, and ClientWidth and ClientHeight 320 by 200 size it.
  EXPECT_EQ(window->geometry(), QRect(20, 30, 320, 200));

  auto* ok = Widget<QPushButton>("Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "&OK");
  // The nesting in the DFM becomes Qt parenting: the button's parent widget is the panel's view.
  EXPECT_EQ(ok->parentWidget(), Widget<QWidget>("Botoes"));
  EXPECT_EQ(ok->pos(), QPoint(8, 8));
  ASSERT_NE(Widget<QLabel>("Total"), nullptr);
  EXPECT_EQ(Widget<QLabel>("Total")->text(), "Total");
  // Written by the script after loading.
  EXPECT_EQ(Widget<QLineEdit>("Nome")->text(), "caixa");
}

TEST_F(FormViews, ClicksAndTypingRunTheBoundHandlers) {
  auto* ok = Widget<QPushButton>("Ok");
  // Two clicks run OkClick twice, so Clicks is 2 and Total reads 'Itens: ' followed by the 'caixa'
  // that main wrote into Nome.
  QTest::mouseClick(ok, Qt::LeftButton);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(Clicks(), 2);
  EXPECT_EQ(Widget<QLabel>("Total")->text(), "Itens: caixa");

  // Typed text is the edit's Text for the script, and OnChange runs with the edit as sender.
  auto* nome = Widget<QLineEdit>("Nome");
  nome->clear();
  // Each key runs NomeChange, which copies the edit's text into Total, so Total ends up with the
  // whole typed text.
  QTest::keyClicks(nome, "caf");
  // A key that is no ASCII key, as a keyboard delivers it.
  QKeyEvent e_acute(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
  // The event carries text but no usable key code, so the edit has to take the character from the
  // event's text.
  QApplication::sendEvent(nome, &e_acute);
  EXPECT_EQ(Widget<QLabel>("Total")->text(), QString::fromUtf8("caf\xc3\xa9"));
  // The component keeps Text in the script's own string form, whose bytes differ from the UTF-8
  // that the label shows.
  EXPECT_EQ(Form().FindComponent("Nome")->Stored("Text")->Text, "caf\xe9");

  auto* urgente = Widget<QCheckBox>("Urgente");
  // The first click checks the box, so UrgenteClick sees Checked as true; the second click
  // unchecks it.
  QTest::mouseClick(urgente, Qt::LeftButton);
  EXPECT_EQ(Widget<QLabel>("Total")->text(), "urgente");
  QTest::mouseClick(urgente, Qt::LeftButton);
  EXPECT_EQ(Widget<QLabel>("Total")->text(), "normal");
}

TEST_F(FormViews, AHandlerErrorIsShownAndAHandlerMayFreeItsForm) {
  // Collects the message boxes shown from here on: the failing handler must produce exactly one,
  // and its text must name the undeclared identifier.
  platform::ui::MessageRecorder boxes;
  QTest::mouseClick(Widget<QPushButton>("Falha"), Qt::LeftButton);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("Undeclared Identifier 'Ausente'"), std::string::npos)
      << boxes.boxes()[0].text;

  // Taken before the click, because Form() is gone afterwards. A QPointer becomes null when its
  // object is deleted, so it tells a deleted widget from a live one without touching freed memory.
  QPointer<QWidget> window = forms::WidgetOf(Form());
  QPointer<QPushButton> fechar = Widget<QPushButton>("Fechar");
  QTest::mouseClick(fechar, Qt::LeftButton);
  EXPECT_TRUE(fm_->Forms().empty());
  // Hidden at once, deleted once control is back in the event loop.
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(window->isVisible());
  // Delivering the pending DeferredDelete events does what a return to the event loop would do:
  // the window is deleted, and its button with it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(fechar.isNull());
}

TEST_F(FormViews, AHandlerMayFreeThePanelThatHoldsItsButton) {
  QPointer<QWidget> panel = Widget<QWidget>("Botoes");
  QPointer<QPushButton> ok = Widget<QPushButton>("Ok");
  QPointer<QPushButton> limpar = Widget<QPushButton>("Limpar");
  QTest::mouseClick(limpar, Qt::LeftButton);
  // Freeing the panel removes it and its children from the form's components, leaving 3 of the 8.
  EXPECT_EQ(Form().FindComponent("Botoes"), nullptr);
  EXPECT_EQ(Form().FindComponent("Ok"), nullptr);
  EXPECT_EQ(Form().Components().size(), 3u);
  // Hidden at once, deleted once control is back in the event loop; the window stays.
  ASSERT_FALSE(panel.isNull());
  EXPECT_FALSE(panel->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(panel.isNull());
  EXPECT_TRUE(ok.isNull());
  EXPECT_TRUE(limpar.isNull());
  EXPECT_TRUE(forms::WidgetOf(Form())->isVisible());
  // The rest of the form keeps working: NomeChange still runs and copies 'caixa' with the typed x
  // appended.
  QTest::keyClicks(Widget<QLineEdit>("Nome"), "x");
  EXPECT_EQ(Widget<QLabel>("Total")->text(), "caixax");
}

TEST_F(FormViews, TheWindowsGoWithTheirInterpreter) {
  QPointer<QWidget> window = forms::WidgetOf(Form());
  QPointer<QWidget> ok = Widget<QPushButton>("Ok");
  // Resetting the interpreter deletes its windows at once, with no turn of the event loop, and
  // leaves no top-level widget behind.
  fm_.reset();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(ok.isNull());
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

}  // namespace
}  // namespace interpreter
