#pragma once
// Where most tests of the calculation start: a product editor core on the rules stored in a test
// database, with an order open.

#include <memory>

#include "configurator/rules/editor_core.h"
#include "platform/db/connection.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace testlib {

struct OrderInEditor {
  // Connects to `db`, makes a product editor core whose program folder is a scratch folder of its
  // own, loads the stored rules into it and opens order `os`.
  OrderInEditor(const TestDatabase& db, int os, configurator::EngineOptions options = {});

  std::unique_ptr<platform::db::Connection> connection;
  TempFolder folder;
  configurator::EditorCore core;
};

}  // namespace testlib
