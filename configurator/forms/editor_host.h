#pragma once
// What the windows need from the application that runs them: the two connections, the program
// folder, the hidden services editor that the services simulators work on, and a home for the
// windows they open without an owner.

#include <string>
#include <vector>

class QWidget;

namespace platform::db {
class Connection;
}

namespace configurator::forms {

class TfrmKovrelServ;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  virtual platform::db::Connection& dbxDB() = 0;
  // Null when the second connection could not be made.
  virtual platform::db::Connection* ibDb() = 0;
  // The program folder, ending with "/": regrasNF and Dados/Cols live there.
  virtual const std::string& pasta() const = 0;
  // The services editor created hidden at start-up.
  virtual TfrmKovrelServ& frmKovrelServ() = 0;
  // Takes a window opened without an owner (a services editor, a services simulator): it is
  // destroyed when it is closed, and at the latest before the editors it may work on.
  virtual void adopt(QWidget* window) = 0;
  // The adopted windows that are still open.
  virtual std::vector<QWidget*> openWindows() const = 0;
};

}  // namespace configurator::forms
