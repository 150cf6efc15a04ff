// Filling a client dataset from a query, as a provider copies a select into a client dataset.

#include <string>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/text_order.h"
#include "platform/db/connection.h"
#include "platform/db/value_text.h"

namespace platform::dataset {
namespace {

// Maps a query column's type to a field definition. Only Numeric columns carry a scale and only
// Text columns a size, so every other kind keeps the FieldDef defaults for them.
FieldDef defOf(const platform::db::Field& column) {
  using platform::db::FieldType;
  FieldDef def{.name = column.name()};
  switch (column.type()) {
    case FieldType::Smallint:
      def.kind = FieldKind::Smallint;
      break;
    case FieldType::Integer:
      def.kind = FieldKind::Integer;
      break;
    case FieldType::BigInt:
      def.kind = FieldKind::LargeInt;
      break;
    case FieldType::Numeric:
      def.kind = FieldKind::Fixed;
      def.scale = column.scale();
      break;
    case FieldType::Double:
      def.kind = FieldKind::Float;
      break;
    case FieldType::Text:
      def.kind = FieldKind::String;
      def.size = column.size();
      break;
    case FieldType::Memo:
      def.kind = FieldKind::Memo;
      break;
    case FieldType::Date:
      def.kind = FieldKind::Date;
      break;
    case FieldType::Time:
      def.kind = FieldKind::Time;
      break;
    case FieldType::Timestamp:
      def.kind = FieldKind::DateTime;
      break;
    case FieldType::Blob:
      def.kind = FieldKind::Blob;
      break;
  }
  return def;
}

}  // namespace

// Closes the dataset and rebuilds its field definitions from the query's columns before reading
// any row, so values are converted by the new kinds. Rows are gathered apart and handed over only
// after the query reaches its end.
void ClientDataSet::fillFromQuery(platform::db::Query& query, const std::function<void()>& beforeEachRow) {
  close();
  defs_.clear();
  const int columns = query.fieldCount();
  for (int i = 0; i < columns; ++i) {
    FieldDef def = defOf(query.field(i));
    // Two columns of the same name: the later one gets "_1", "_2", ...
    const std::string base = def.name;
    // For example, three columns named ID become ID, ID_1 and ID_2, because each taken name moves
    // n up by one.
    for (int n = 1; findDef(def.name) >= 0; ++n) def.name = base + "_" + std::to_string(n);
    defs_.push_back(std::move(def));
  }
  rebuildFields();

  // If reading throws, these rows are freed with the vector and the dataset stays closed.
  std::vector<std::unique_ptr<Row>> rows;
  for (; !query.eof(); query.next()) {
    // Runs before each row is read, and never when the query is already at its end.
    if (beforeEachRow) beforeEachRow();
    auto row = std::make_unique<Row>();
    for (int i = 0; i < columns; ++i) {
      const platform::db::Field& column = query.field(i);
      const FieldDef& def = defs_[static_cast<std::size_t>(i)];
      if (column.isNull()) {
        row->values.emplace_back();
        continue;
      }
      switch (def.kind) {
        case FieldKind::Smallint:
        case FieldKind::Integer:
        case FieldKind::LargeInt:
          row->values.emplace_back(column.asInteger());
          break;
        case FieldKind::Fixed: {
          // Fixed values are held as an integer at the column's scale; at scale 2, a decimal 12,5
          // would be kept as 1250.
          row->values.emplace_back(platform::db::decimalAtScale(column.asDecimal(), def.scale).unscaled);
          break;
        }
        case FieldKind::Float:  // dates too: days since 30/12/1899
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::DateTime:
          row->values.emplace_back(column.asDouble());
          break;
        case FieldKind::String: {
          std::string text = column.asString();
          // A size of zero or less sets no limit. With size 10, a 14-byte text keeps its first 10
          // bytes.
          if (def.size > 0 && text.size() > static_cast<std::size_t>(def.size))
            text.resize(static_cast<std::size_t>(def.size));
          // Empty text is stored as the default Value, the same as a null column.
          row->values.emplace_back(text.empty() ? Value{} : Value{std::move(text)});
          break;
        }
        // Memo and Blob columns land here and are kept as text.
        default: {
          std::string text = column.asString();
          row->values.emplace_back(text.empty() ? Value{} : Value{std::move(text)});
          break;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  openWith(std::move(rows));
}

}  // namespace platform::dataset
