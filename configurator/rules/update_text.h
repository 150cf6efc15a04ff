#pragma once
// The update texts of a rule set: the statement with its placeholders and the optional placeholder
// list between "/*<LISTA>*/" and "/*</LISTA>*/".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace configurator {

// The lines of a text as a string list reads them: a line ends at CR LF, CR or LF, and a line
// break at the very end starts no further line.
std::vector<std::string> LinhasDoTexto(std::string_view text);

class UpdateTemplate {
 public:
  explicit UpdateTemplate(std::string_view updateText);

  // The statement with the list removed, placeholders still in it.
  const std::string& statement() const { return statement_; }
  // The listed placeholders, in list order, each exactly as written.
  const std::vector<std::string>& placeholders() const { return placeholders_; }

  // The statement with every listed placeholder replaced by the text of its field (named by the
  // placeholder without its colons): commas become points and single quotes are doubled.
  // `fieldText` gives the field's value as text (empty for null) and throws for an unknown field.
  using FieldText = std::function<std::string(const std::string& field)>;
  std::string fill(const FieldText& fieldText) const;

 private:
  std::string statement_;
  std::vector<std::string> placeholders_;
  std::vector<std::string> fields_;
};

// Replaces a placeholder as SubstituiTexto does (again from the start after each replacement, so
// a replacement that forms a new occurrence with its neighbours is replaced too), in one pass when
// that gives the same text.
std::string TrocaMarcador(std::string_view statement, std::string_view marker, std::string_view value);

}  // namespace configurator
