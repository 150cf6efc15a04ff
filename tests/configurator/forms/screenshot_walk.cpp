// Walks the windows of kestrum's interactive mode and writes a picture of every tab: the product and
// the services editor with the stored rules loaded, the product simulator after opening and
// calculating an order and an expedition, the services simulator after opening and calculating an
// order, and the rule viewer on the order. It starts the interactive mode as kestrum does (data
// module from the settings file beside the executable, then the editors), so it runs from a program
// folder like kestrum's; scripts/screenshots runs it under Xvfb on the demo database.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <string>

#include "configurator/program/application.h"
#include "configurator/program/data_module.h"
#include "configurator/forms/product_editor.h"
#include "configurator/forms/rule_viewer_window.h"
#include "configurator/rules/rule_viewer.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/gui_application.h"
#include "platform/ui/message_box.h"
#include "support/general.h"
#include "support/settings.h"

namespace {

QString folder;
int written = 0;

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The window as the screen shows it.
void shoot(QWidget& window, const QString& name) {
  window.raise();
  window.activateWindow();
  settle();
  QPixmap picture = window.screen()->grabWindow(window.winId());
  if (picture.isNull()) picture = window.grab();
  const QString path = folder + "/" + name + ".png";
  if (picture.save(path)) {
    ++written;
    std::printf("%s\n", path.toLocal8Bit().constData());
  } else {
    std::fprintf(stderr, "could not write %s\n", path.toLocal8Bit().constData());
  }
}

void shootTabs(QWidget& window, const char* tabs, const QString& prefix) {
  auto* pages = window.findChild<QTabWidget*>(tabs);
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    shoot(window, QString("%1-%2-%3").arg(prefix).arg(i + 1).arg(pages->tabText(i)).replace(' ', '_'));
  }
  pages->setCurrentIndex(0);
}

void click(QWidget& window, const char* button) {
  window.findChild<QPushButton*>(button)->click();
}

void typeInto(QWidget& window, const char* edit, const QString& text) {
  window.findChild<QLineEdit*>(edit)->setText(text);
}

// A click on a data cell of the item grid, as a person makes it: the row becomes current, then the
// simulator shows that item's decision.
void clickItem(QWidget& window, int row) {
  auto* items = window.findChild<platform::ui::DbGrid*>("grItens");
  if (items == nullptr || row >= items->model().rowCount()) return;
  items->setCurrentIndex(items->model().index(row, 0));
  emit items->cellClicked(row, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kestrum_screenshots <folder for the pictures> [order] [expedition]\n");
    return 2;
  }
  folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString order = argc > 2 ? argv[2] : "1001";
  const QString expedition = argc > 3 ? argv[3] : "7";
  QDir().mkpath(folder);

  platform::ui::GuiApplication application(argc, argv);
  // A box would wait for a person: the walk answers every box with its default and reports it.
  platform::ui::setHandler([](const platform::ui::MessageBox& box) {
    std::fprintf(stderr, "box: %s\n", box.text.c_str());
    return box.defaultAnswer;
  });
  configurator::TdmRegraNF dmRegraNF("", "", support::readDatabaseSettings(support::PastaAplicacao()));
  configurator::EditorApplication editors(dmRegraNF.dbxDB, dmRegraNF.ibDb.get(), support::PastaAplicacao());
  auto& product = editors.frmKovrel();

  QTimer::singleShot(0, [&] {
    product.show();
    click(product, "Button2");
    shootTabs(product, "PageControl1", "editor-produtos");

    click(product, "Button5");
    QWidget& services = *editors.openWindows().back();
    services.show();
    click(services, "Button2");
    shootTabs(services, "PageControl1", "editor-servicos");

    click(services, "Button6");
    QWidget& servicesSimulator = *editors.openWindows().back();
    servicesSimulator.show();
    typeInto(servicesSimulator, "Edit1", order);
    click(servicesSimulator, "brAbrirOS");
    click(servicesSimulator, "btCalcula");
    clickItem(servicesSimulator, 0);
    shoot(servicesSimulator, "simulador-servicos-1-Venda");
    servicesSimulator.close();
    services.close();

    QTimer::singleShot(0, [&] {
      QWidget* simulator = QApplication::activeModalWidget();
      if (simulator != nullptr) {
        settle();
        typeInto(*simulator, "Edit1", order);
        click(*simulator, "brAbrirOS");
        click(*simulator, "btCalcula");
        clickItem(*simulator, 1);
        typeInto(*simulator, "Edit2", expedition);
        click(*simulator, "Button3");
        click(*simulator, "Button4");
        shootTabs(*simulator, "PageControl1", "simulador-produtos");
        simulator->close();
      }
      // The rule viewer as the host's tag shows it for the order's first item.
      const std::string pasta = support::PastaAplicacao();
      configurator::forms::TfrmVeRegra viewer(1, dmRegraNF.dbxDB, pasta);
      viewer.setRegra(configurator::RegraDoItemDoDocumento(1, order.toInt(), "1", dmRegraNF.dbxDB, pasta));
      viewer.FNumero() = order.toInt();
      viewer.show();
      shoot(viewer, "visualizador-regras");
      viewer.close();
      product.close();
    });
    click(product, "Button6");
  });
  editors.run();
  std::printf("%d pictures in %s\n", written, folder.toLocal8Bit().constData());
  return written > 0 ? 0 : 1;
}
