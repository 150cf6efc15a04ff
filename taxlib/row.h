#pragma once
// Reading columns of a query's current row the way the library reads them: a null column gives
// the reader's default, and a query at end of data (no row) reads every column as null. A column
// the query does not have raises platform::db::FieldNotFound even then.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "support/general.h"

namespace talvira {

class Row {
 public:
  explicit Row(const platform::db::Query& query) : query_(query), atEnd_(query.eof()) {}

  std::string text(std::string_view name) const {
    const auto& f = query_.fieldByName(name);
    return support::IIf(present(f), f.asString(), std::string());
  }
  double number(std::string_view name) const {
    const auto& f = query_.fieldByName(name);
    return support::IIf(present(f), f.asDouble(), 0.0);
  }
  std::int64_t integer(std::string_view name, std::int64_t whenNull = 0) const {
    const auto& f = query_.fieldByName(name);
    return support::IIf(present(f), f.asInteger(), whenNull);
  }

 private:
  bool present(const platform::db::Field& field) const { return !atEnd_ && !field.isNull(); }

  const platform::db::Query& query_;
  bool atEnd_;
};

}  // namespace talvira
