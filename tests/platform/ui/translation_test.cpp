// The boxes of a program with windows speak Portuguese, as its own texts do.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/gui_application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {
namespace {

// The buttons' texts of the box that `box` shows, without their mnemonic marks, and its text; the
// box is answered with its last button.
struct Seen {
  QStringList buttons;
  QString text;
};

Seen showAndLook(const MessageBox& box) {
  Seen seen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    seen.text = dialog->text();
    QList<QAbstractButton*> buttons = dialog->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    for (QAbstractButton* b : buttons) seen.buttons << b->text().remove(QLatin1Char('&'));
    buttons.back()->click();
  });
  show(box);
  return seen;
}

// Whatever the locale (here English, as a machine without a Portuguese locale has it), the buttons
// are Portuguese; the box's text stays as given.
TEST(Translation, BoxesShowPortugueseButtons) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  int argc = 1;
  char name[] = "platform_ui_translation_test";
  char* argv[] = {name, nullptr};
  GuiApplication application(argc, argv);

  const Seen yesNoCancel = showAndLook({.caption = "Confirma\xE7\xE3o",
                                        .text = "Deseja mesmo salvar?",
                                        .icon = Icon::Question,
                                        .buttons = Buttons::YesNoCancel,
                                        .defaultAnswer = Answer::Yes});
  QStringList expected{QStringLiteral("Sim"), QString::fromUtf8("Não"), QStringLiteral("Cancelar")};
  std::sort(expected.begin(), expected.end());
  QStringList shown = yesNoCancel.buttons;
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(yesNoCancel.text, QStringLiteral("Deseja mesmo salvar?"));

  const Seen ok = showAndLook({.caption = "Aviso", .text = "H\xE1 algum erro", .icon = Icon::Warning});
  EXPECT_EQ(ok.buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(ok.text, fromWindows1252("H\xE1 algum erro"));
}

}  // namespace
}  // namespace platform::ui
