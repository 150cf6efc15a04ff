/*
 * ParameterizedSql scans an SQL text once and copies it, replacing each ":name" found outside
 * quotes and comments with '?'. It records every name in order of appearance, repeats included.
 * setParam stores one value per name, ignoring case, and values() returns one value per
 * placeholder in text order, so a name used twice is bound twice.
 */
#include "configurator/rules/sql_params.h"

#include "support/strings.h"

namespace configurator {

namespace {

// Bytes from 0xC0 up count as name characters, so accented letters in a one-byte encoding continue
// a name.
bool nameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         u >= 0xC0;
}

// Parameter names match without regard to case, through Maiusculas.
bool sameName(std::string_view a, std::string_view b) {
  return support::Maiusculas(a) == support::Maiusculas(b);
}

}  // namespace

ParameterNotFound::ParameterNotFound(const std::string& name)
    : std::runtime_error("Parameter '" + name + "' not found") {}

ParameterizedSql::ParameterizedSql(std::string_view sql) {
  text_.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // A quoted literal or name, with its doubled quotes, is copied as it is.
      std::size_t end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == c) {
          // A doubled quote inside the literal is skipped as a pair and does not end it.
          if (end + 1 < sql.size() && sql[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // A quote left unclosed runs to the end of the text and is copied whole.
      end = end < sql.size() ? end + 1 : end;
      text_.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? sql.size() : close + 2;
      text_.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      std::size_t end = sql.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = sql.size();
      text_.append(sql.substr(i, end - i));
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && nameChar(sql[i + 1])) {
      // A ':' not followed by a name character is copied as an ordinary character.
      std::size_t end = i + 1;
      while (end < sql.size() && nameChar(sql[end])) ++end;
      names_.emplace_back(sql.substr(i + 1, end - i - 1));
      text_ += '?';
      i = end;
    } else {
      text_ += c;
      ++i;
    }
  }
}

void ParameterizedSql::setParam(std::string_view name, platform::db::Param value) {
  bool found = false;
  for (const std::string& n : names_)
    if (sameName(n, name)) found = true;
  // A name that does not appear in the text is refused before anything is stored.
  if (!found) throw ParameterNotFound(std::string(name));
  // Setting a name again replaces its value; the name is kept as the caller first wrote it.
  for (auto& [n, v] : set_)
    if (sameName(n, name)) {
      v = std::move(value);
      return;
    }
  set_.emplace_back(std::string(name), std::move(value));
}

std::vector<platform::db::Param> ParameterizedSql::values() const {
  std::vector<platform::db::Param> result;
  result.reserve(names_.size());
  for (const std::string& n : names_) {
    const platform::db::Param* value = nullptr;
    for (const auto& [name, v] : set_)
      if (sameName(name, n)) value = &v;
    // Every placeholder needs a value; the first one missing raises an error and no list is
    // returned.
    if (value == nullptr) throw std::runtime_error("No value for parameter '" + n + "'");
    result.push_back(*value);
  }
  return result;
}

}  // namespace configurator
