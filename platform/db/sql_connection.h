#pragma once
// The configurable connection of the data-access layer: a connection name, a driver name and
// function, a driver library, a vendor library, a login prompt switch and a list of "Name=Value"
// parameter lines. open() translates the parameters for the real driver behind the profile:
//   "InterBase (Core Lab)" (or "InterBase", "Firebird") -> Firebird client: DataBase=host:path
//       (an empty host opens the file with the embedded engine), User_Name, Password, RoleName,
//       SQLDialect, Charset (WIN1252 when empty); read-committed transactions that wait on locks.
//   "SQLServer" -> ODBC through the FreeTDS driver: HostName, DataBase, User_Name, Password,
//       client charset CP1252.
// The other properties are kept as set. Once open, every operation goes to the real connection.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"

namespace platform::db {

class SqlConnection : public Connection {
 public:
  std::string ConnectionName;
  std::string DriverName;
  std::string GetDriverFunc;
  std::string LibraryName;
  std::string VendorLib;
  bool LoginPrompt = true;
  std::vector<std::string> Params;
  int Tag = 0;

  SqlConnection();
  ~SqlConnection() override;

  // Connects with the current settings; nothing happens when already connected. Throws
  // DatabaseError when the driver is unknown or the database cannot be opened; every later
  // operation then fails with "Database is not connected: " and that reason.
  void open();
  void close();

  // The value of the first parameter line with this name (names ignore case), or "".
  std::string paramValue(std::string_view name) const;

  bool connected() const override;
  std::unique_ptr<Query> openQuery(const std::string& sql, const std::vector<Param>& params = {}) override;
  void execute(const std::string& sql) override;
  std::unique_ptr<ShapeStatement> prepareShape(const StatementShape& shape) override;
  void startTransaction() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;

 private:
  void openReal();
  Connection& real() const;
  std::unique_ptr<Connection> real_;
  std::string openError_;  // why the last open() failed; empty after a success or close()
};

}  // namespace platform::db
