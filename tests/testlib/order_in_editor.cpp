/*
 * Members are initialised in declaration order, so the connection and scratch folder exist before
 * the core takes them; rules are loaded before the order is opened.
 */
#include "tests/testlib/order_in_editor.h"

#include <string>

namespace testlib {

OrderInEditor::OrderInEditor(const TestDatabase& db, int os, configurator::EngineOptions options)
    : connection(db.connect()),
      core(configurator::RuleKind::Product, *connection, nullptr, folder.path(), options) {
  core.ObtemRegrasBanco();
  core.AbreOS(std::to_string(os));
}

}  // namespace testlib
