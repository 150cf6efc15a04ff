/*
 * Gives Query its name lookups and Connection its default shape preparation. fieldByName builds on
 * findField, which scans the fields in index order and returns the first whose name matches
 * without regard to Windows-1252 letter case.
 */
#include "platform/db/connection.h"

#include "platform/text/letter_case.h"

namespace platform::db {
FieldNotFound::FieldNotFound(std::string_view name)
    : DatabaseError("Field '" + std::string(name) + "' not found") {}

const Field* Query::findField(std::string_view name) const {
  for (int i = 0, n = fieldCount(); i < n; ++i) {
    const Field& f = field(i);
    if (platform::text::SameIgnoringCase(f.name(), name, platform::text::Letters::kWindows1252)) return &f;
  }
  return nullptr;
}

const Field& Query::fieldByName(std::string_view name) const {
  if (const Field* f = findField(name)) return *f;
  throw FieldNotFound(name);
}

std::unique_ptr<ShapeStatement> Connection::prepareShape(const StatementShape&) {
  // Null means this driver prepares no shapes, so every text of a shape goes through execute().
  return nullptr;
}

}  // namespace platform::db
