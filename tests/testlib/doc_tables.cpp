/*
 * Reads the tables of a markdown document line by line. A marker comment opens a table, its first
 * '|' line becomes the header, '|---' lines are skipped, and every other '|' line becomes a row
 * along with its line number. The first line that does not start with '|' closes the table. The
 * helpers then pick tables by marker and turn cells into plain text or into bytes.
 */
#include "tests/testlib/doc_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace testlib {
namespace {

std::string TrimSpaces(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  // Trims spaces only; tabs and other blanks stay in the cell.
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of "| a | b |"; a "|" inside backticks belongs to the cell.
std::vector<std::string> SplitRow(const std::string& line) {
  std::vector<std::string> cells;
  std::string current;
  bool quoted = false;
  // Starts at 1 to skip the leading '|'. Text after the last '|' is never pushed, so "| a | b |"
  // gives {"a", "b"}.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '`') quoted = !quoted;
    if (line[i] == '|' && !quoted) {
      cells.push_back(TrimSpaces(current));
      current.clear();
    } else {
      current += line[i];
    }
  }
  return cells;
}

}  // namespace

std::vector<DocTable> ReadDocTables(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::vector<DocTable> tables;
  std::string line;
  int number = 0;
  std::optional<DocTable> open;
  while (std::getline(in, line)) {
    ++number;
    if (line.starts_with("<!-- ") && line.ends_with(" -->")) {
      // Drops "<!-- " (5 characters) and " -->" (4): "<!-- cases -->" gives the marker "cases". A
      // new marker replaces a table that has not yet got its header.
      open = DocTable{line.substr(5, line.size() - 9), {}, {}};
      continue;
    }
    if (!open) continue;
    if (!line.starts_with("|")) {
      // Before the header arrives, other lines such as blank ones are passed over, so text may
      // stand between a marker and its table.
      if (!open->header.empty()) {
        tables.push_back(*open);
        open.reset();
      }
      continue;
    }
    if (open->header.empty()) {
      open->header = SplitRow(line);
    } else if (!line.starts_with("|---")) {
      open->rows.push_back({number, SplitRow(line)});
    }
  }
  // A table that runs to the end of the file has no closing line, so it is kept here.
  if (open && !open->header.empty()) tables.push_back(*open);
  return tables;
}

std::vector<const DocTable*> TablesMarked(const std::vector<DocTable>& tables, const std::string& marker) {
  std::vector<const DocTable*> found;
  for (const DocTable& t : tables) {
    // The pointers point into `tables` and stay valid only while that vector lives unchanged.
    if (t.marker == marker) found.push_back(&t);
  }
  return found;
}

std::string Plain(const std::string& cell) {
  std::string out;
  for (char c : cell) {
    if (c != '`') out += c;
  }
  while (out.size() >= 4 && out.starts_with("**") && out.ends_with("**")) out = out.substr(2, out.size() - 4);
  return TrimSpaces(out);
}

std::string NotationText(const std::string& literal) {
  const auto first = literal.find('"'), last = literal.rfind('"');
  // The failure is recorded, but the function still goes on and returns a result.
  if (first == std::string::npos || last == first) ADD_FAILURE() << "bad text " << literal;
  const std::string inner = literal.substr(first + 1, last - first - 1);
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    // The check requires both hex digits to be present: "\x41" at the end of the text is
    // converted, while a cut-off "\x4" is copied as it stands.
    if (inner.compare(i, 2, "\\x") == 0 && i + 3 < inner.size()) {
      out += static_cast<char>(std::stoi(inner.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else if (inner.compare(i, 2, "\\t") == 0) {
      out += '\t';
      i += 1;
    } else {
      out += inner[i];
    }
  }
  return out;
}

std::string Where(const std::string& document, const DocRow& row) {
  std::string s = document + " line " + std::to_string(row.line) + ":";
  for (const std::string& c : row.cells) s += " | " + c;
  return s;
}

}  // namespace testlib
