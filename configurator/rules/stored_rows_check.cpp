// The store's check, inside its transaction, that every table whose row order counts gives back the
// rows as they were written and in the order they were written, which the next load reverses into
// the order shown at the store.

#include "configurator/rules/stored_rows_check.h"

#include <map>
#include <optional>

#include "configurator/rules/rule_set.h"
#include "configurator/rules/storage_notices.h"
#include "platform/text/blanks.h"
#include "platform/text/excerpt.h"
#include "support/query_helpers.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

using Values = std::vector<std::string>;
using Rows = std::vector<Values>;

// The rewrites a store may spend on rows that the server placed out of order.
constexpr int kLastRound = 8;

// A value as the comparison takes it, of a dataset's field or of a query's column alike.
template <class Field>
std::string asReadBack(const Field& field, const ColumnField& column) {
  return column.use == ColumnUse::Number ? std::to_string(field.asInteger()) : valueAsReadBack(field.asString());
}

// The rows of a table in the order the server returns them, as valuesAsReadBack gives them.
Rows rowsReadBack(platform::db::Connection& connection, const std::string& table,
                  std::span<const ColumnField> columns) {
  std::string select;
  for (const ColumnField& c : columns) select += (select.empty() ? "select " : ", ") + std::string(c.column);
  Rows rows;
  for (auto query = support::AbreConsulta(connection, select + " from " + table); !query->eof();
       query->next()) {
    rows.emplace_back();
    for (std::size_t i = 0; i < columns.size(); ++i)
      rows.back().push_back(asReadBack(query->field(static_cast<int>(i)), columns[i]));
  }
  return rows;
}

// A written value beside the one read back, each as a message shows it.
std::string bothValues(const std::string& written, const std::string& read) {
  std::string out = "gravado '" + platform::text::Excerpt(written) + "', lido de volta '" +
                    platform::text::Excerpt(read) + "'";
  if (written.size() > platform::text::kExcerptLength || read.size() > platform::text::kExcerptLength) {
    std::size_t at = 0;
    while (at < written.size() && at < read.size() && written[at] == read[at]) ++at;
    out += " (diferem a partir do caractere " + std::to_string(at + 1) + ")";
  }
  return out;
}

// Compared as sets, the rows read back are the rows written; otherwise the error that names the
// first written row that did not come back as written, beside the row read back that comes closest
// to it.
std::optional<RuleStorageError> valueNotReadBack(const std::string& table,
                                                 const std::vector<const RuleSet::StoreStatement*>& written,
                                                 const Rows& read, std::span<const ColumnField> columns) {
  std::map<Values, int> unmatched;
  for (const Values& row : read) ++unmatched[row];
  std::vector<const RuleSet::StoreStatement*> missing;
  for (const RuleSet::StoreStatement* s : written) {
    auto found = unmatched.find(s->values);
    if (found != unmatched.end() && found->second > 0)
      --found->second;
    else
      missing.push_back(s);
  }
  std::vector<const Values*> extra;
  for (const auto& [values, count] : unmatched)
    if (count > 0) extra.push_back(&values);
  if (missing.empty() && extra.empty()) return std::nullopt;
  if (missing.empty())
    return RuleStorageError(
        table, "",
        "o servidor devolve uma linha que n\xE3o foi gravada (" +
            rowNamed(columns, [&](std::size_t i) { return std::optional(extra[0]->at(i)); }) + ")");
  const RuleSet::StoreStatement& s = *missing.front();
  if (extra.empty()) return RuleStorageError(table, s.row, "a linha gravada n\xE3o volta do servidor");
  auto agreeing = [&](const Values& row) {
    int n = 0;
    for (std::size_t i = 0; i < row.size(); ++i) n += row[i] == s.values[i];
    return n;
  };
  const Values* closest = extra[0];
  for (const Values* row : extra)
    if (agreeing(*row) > agreeing(*closest)) closest = row;
  std::size_t column = 0;
  while (column + 1 < columns.size() && (*closest)[column] == s.values[column]) ++column;
  return RuleStorageError(
      table, s.row,
      "a coluna " + std::string(columns[column].column) +
          " n\xE3o guarda o valor como foi escrito: " + bothValues(s.values[column], (*closest)[column]));
}

// The grid lines of the written rows in the order a load shows them: the reverse of the order read.
std::vector<int> linesAsLoaded(const std::vector<const RuleSet::StoreStatement*>& written, const Rows& read) {
  std::vector<bool> taken(written.size(), false);
  std::vector<int> lines;
  for (auto row = read.rbegin(); row != read.rend(); ++row) {
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (taken[i] || written[i]->values != *row) continue;
      taken[i] = true;
      lines.push_back(written[i]->line);
      break;
    }
  }
  return lines;
}

}  // namespace

std::string valueAsReadBack(std::string_view text) {
  return std::string(platform::text::TrimEnd(text, platform::text::Blank::kSpace));
}

std::vector<std::string> valuesAsReadBack(const ClientDataSet& ds, std::span<const ColumnField> columns) {
  std::vector<std::string> values;
  for (const ColumnField& c : columns) values.push_back(asReadBack(ds.fieldByName(c.field), c));
  return values;
}

void RuleSet::checkReadBack(const std::vector<StoreStatement>& statements) {
  for (const GridTable& g : gridTables()) {
    const std::string table = g.name;
    const std::span<const ColumnField> columns = g.columns;
    std::vector<const StoreStatement*> written;
    Rows wanted;
    for (const StoreStatement& s : statements) {
      if (s.table != table || s.values.empty()) continue;
      written.push_back(&s);
      wanted.push_back(s.values);
    }
    auto readBack = [&] {
      try {
        return rowsReadBack(connection_, table, columns);
      } catch (const std::exception& e) {
        throw RuleStorageError(table, "", e.what());
      }
    };
    auto rewrite = [&](bool reversed) {
      if (!support::ExecutaSQL(connection_, "DELETE FROM " + table))
        throw RuleStorageError(table, "", connection_.lastError());
      for (std::size_t i = 0; i < written.size(); ++i) {
        const StoreStatement& s = *written[reversed ? written.size() - 1 - i : i];
        if (!support::ExecutaSQL(connection_, s.sql))
          throw RuleStorageError(s.table, s.row, connection_.lastError());
      }
    };

    Rows last = readBack();
    if (last == wanted) continue;
    // A value that the column changes (a number column given '007') is no matter of order.
    if (auto lost = valueNotReadBack(table, written, last, columns)) throw *lost;
    // A row goes where the server finds room, which may lie before rows inserted earlier in this
    // transaction (room freed after an earlier store). Written again, they take other room, since
    // rows deleted in this transaction keep theirs until it ends; a round or two is enough. A
    // server that keeps an order of its own (a clustered key) gives the same order every time:
    // once rows written alike come back alike twice, they are written once in the reverse order,
    // which rows placed where they find room do not survive; when they come back alike again, or
    // when rows written alike come back alike once more (a key that several rows share keeps those
    // in the order written), the order is the server's, and the rows are stored in it.
    bool probed = false;
    int repeats = 0;
    for (int round = 1;; ++round) {
      if (round > kLastRound)
        throw RuleStorageError(
            table, "",
            "o servidor n\xE3o devolve as linhas na ordem em que foram gravadas, e uma carga "
            "as mostraria em outra ordem");
      const bool probe = repeats == 1 && !probed;
      rewrite(probe);
      const Rows now = readBack();
      if (probe) {
        probed = true;
        if (now != last) continue;
      } else if (now == wanted) {
        break;
      } else if (now != last || ++repeats < 2) {
        last = now;
        continue;
      }
      serverOrders_.push_back({table, linesAsLoaded(written, now)});
      break;
    }
  }
}

}  // namespace configurator
