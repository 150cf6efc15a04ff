#pragma once
// Tables of cases kept in the documents under docs/: every markdown table that follows a marker
// comment ("<!-- name -->") is read row by row, so that a test can run each row.

#include <string>
#include <vector>

namespace testlib {

struct DocRow {
  int line;  // in the document, for messages
  std::vector<std::string> cells;
};

struct DocTable {
  std::string marker;
  std::vector<std::string> header;
  std::vector<DocRow> rows;
};

// Every marked table of the file; a file that cannot be read fails the test that asked.
std::vector<DocTable> ReadDocTables(const std::string& path);

std::vector<const DocTable*> TablesMarked(const std::vector<DocTable>& tables, const std::string& marker);

// A cell without its markdown decoration: backticks, bold marks and blanks around.
std::string Plain(const std::string& cell);

// The bytes of a text written "..." between its first and last quote, where \xHH stands for the byte
// of that hexadecimal code and \t for a TAB.
std::string NotationText(const std::string& literal);

// "docs/x.md line 12: | a | b" for the messages of a failing row.
std::string Where(const std::string& document, const DocRow& row);

}  // namespace testlib
