#include "configurator/rules/update_executor.h"

#include "platform/db/statement_shape.h"

namespace configurator {

UpdateExecutor::UpdateExecutor(platform::db::Connection& connection, bool prepared)
    : connection_(connection), prepared_(prepared) {}

UpdateExecutor::~UpdateExecutor() = default;

void UpdateExecutor::execute(const std::string& statement) {
  if (prepared_ && runPrepared(statement)) {
    ++counters_.prepared;
    return;
  }
  ++counters_.literal;
  connection_.execute(statement);
}

bool UpdateExecutor::runPrepared(const std::string& statement) {
  const auto shape = platform::db::shapeOfUpdate(statement);
  if (!shape || shape->literals.empty()) return false;
  std::string key = shape->key();
  const auto found = shapes_.find(key);
  if (found == shapes_.end()) {
    if (shapes_.size() < kMostShapes) shapes_.emplace(std::move(key), Shape{});
    return false;
  }
  Shape& entry = found->second;
  if (!entry.tried) {
    entry.tried = true;
    try {
      entry.statement = connection_.prepareShape(*shape);
    } catch (const platform::db::DatabaseError&) {
      // The texts of this shape go as written, and the server says what is wrong with each.
    }
  }
  if (!entry.statement) return false;
  try {
    return entry.statement->execute(shape->literals);
  } catch (const platform::db::DatabaseError&) {
    // A failed statement leaves nothing behind; the text itself runs, so that a refusal carries
    // the server's words for the text.
    return false;
  }
}

}  // namespace configurator
