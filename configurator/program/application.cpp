#include "configurator/program/application.h"

#include <QApplication>

#include "configurator/forms/product_editor.h"
#include "configurator/forms/services_editor.h"
#include "interpreter/ffi/library_caller.h"

namespace configurator {

const char* const kRestartNotice =
    "Uma biblioteca externa falhou e deixou o programa num estado que n\xE3o se pode garantir: "
    "reinicie o programa antes de gravar as regras.";

EditorApplication::EditorApplication(platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                                     std::string pasta)
    : dbxDB_(dbxDB), ibDb_(ibDb), pasta_(std::move(pasta)) {
  interpreter::ffi::SetFaultNotice(kRestartNotice);
  frmKovrel_ = std::make_unique<forms::TfrmKovrel>(*this);
  frmKovrelServ_ = std::make_unique<forms::TfrmKovrelServ>(*this);
  frmKovrelServ_->hide();
  // Closing the main window ends the program, also while other windows are open. Its question
  // covered their edits; quit() would close them first, asking again, and a No there would leave
  // the program running without its main window. Only the loop of run() is left: outside it (a
  // window driven without it) an exit would end every later modal loop at once.
  QObject::connect(frmKovrel_.get(), &forms::RuleEditorWindow::closed, [this] {
    if (running_) QCoreApplication::exit(0);
  });
}

EditorApplication::~EditorApplication() {
  // The windows opened without an owner go first: services simulators show the hidden editor.
  for (auto& window : adopted_) delete window.data();
  adopted_.clear();
  frmKovrelServ_.reset();
  frmKovrel_.reset();
}

void EditorApplication::adopt(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  std::erase_if(adopted_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  adopted_.emplace_back(window);
}

std::vector<QWidget*> EditorApplication::openWindows() const {
  std::vector<QWidget*> open;
  for (const auto& window : adopted_)
    if (!window.isNull()) open.push_back(window.data());
  return open;
}

int EditorApplication::run() {
  QApplication::setQuitOnLastWindowClosed(false);
  frmKovrel_->show();
  running_ = true;
  const int status = QApplication::exec();
  running_ = false;
  return status;
}

}  // namespace configurator
