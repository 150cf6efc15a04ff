#pragma once
// The interactive mode's application object, beside the data module: it owns the product editor
// (the main window) and the hidden services editor that the services simulators work on, keeps the
// windows opened without an owner, and runs the message loop until the main window closes.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "configurator/forms/editor_host.h"

namespace configurator {

namespace forms {
class TfrmKovrel;
class TfrmKovrelServ;
}  // namespace forms

// Added to the error of a library call that faulted, and of every call refused after it, while the
// editors run: a person is to store no rules from a process in that state.
extern const char* const kRestartNotice;

class EditorApplication : public forms::EditorHost {
 public:
  // Creates the product editor, then the services editor, hidden. From now on the errors of library
  // calls that faulted say kRestartNotice.
  EditorApplication(platform::db::Connection& dbxDB, platform::db::Connection* ibDb, std::string pasta);
  ~EditorApplication() override;
  EditorApplication(const EditorApplication&) = delete;
  EditorApplication& operator=(const EditorApplication&) = delete;

  // Shows the main window and runs the message loop until it is closed, whatever else is open.
  int run();

  forms::TfrmKovrel& frmKovrel() { return *frmKovrel_; }

  platform::db::Connection& dbxDB() override { return dbxDB_; }
  platform::db::Connection* ibDb() override { return ibDb_; }
  const std::string& pasta() const override { return pasta_; }
  forms::TfrmKovrelServ& frmKovrelServ() override { return *frmKovrelServ_; }
  void adopt(QWidget* window) override;
  std::vector<QWidget*> openWindows() const override;

 private:
  platform::db::Connection& dbxDB_;
  platform::db::Connection* ibDb_;
  std::string pasta_;
  std::unique_ptr<forms::TfrmKovrel> frmKovrel_;
  std::unique_ptr<forms::TfrmKovrelServ> frmKovrelServ_;
  std::vector<QPointer<QWidget>> adopted_;
  bool running_ = false;  // run() is in its message loop
};

}  // namespace configurator
