#pragma once
// Named parameters (":cod") in the select texts of a rule set, turned into the '?' markers of the
// database layer with their values bound by name.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace configurator {

// "Parameter 'cod' not found": a value was given for a parameter that the text does not have.
class ParameterNotFound : public std::runtime_error {
 public:
  explicit ParameterNotFound(const std::string& name);
};

class ParameterizedSql {
 public:
  // Finds the parameters: a colon followed by a name (letters, digits, '_' and '$') outside quoted
  // literals and comments.
  explicit ParameterizedSql(std::string_view sql);

  // Sets every occurrence of the parameter (name compared without regard to case).
  void setParam(std::string_view name, platform::db::Param value);

  // The text with markers, and the values in marker order. Raises for a parameter left without a
  // value ("No value for parameter 'x'").
  const std::string& text() const { return text_; }
  std::vector<platform::db::Param> values() const;

 private:
  std::string text_;
  std::vector<std::string> names_;  // one per marker
  std::vector<std::pair<std::string, platform::db::Param>> set_;
};

}  // namespace configurator
