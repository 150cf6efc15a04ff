#include "platform/db/connection.h"

namespace platform::db {
namespace {

// Field names are compared without regard to case: ASCII letters and the accented letters of
// Windows-1252 fold to upper case.
unsigned char foldCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

FieldNotFound::FieldNotFound(std::string_view name)
    : DatabaseError("Field '" + std::string(name) + "' not found") {}

const Field* Query::findField(std::string_view name) const {
  for (int i = 0, n = fieldCount(); i < n; ++i) {
    const Field& f = field(i);
    if (sameName(f.name(), name)) return &f;
  }
  return nullptr;
}

const Field& Query::fieldByName(std::string_view name) const {
  if (const Field* f = findField(name)) return *f;
  throw FieldNotFound(name);
}

std::unique_ptr<ShapeStatement> Connection::prepareShape(const StatementShape&) {
  return nullptr;
}

}  // namespace platform::db
