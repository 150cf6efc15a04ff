#pragma once
// The token listing of "pasrun lex".

#include <ostream>
#include <string>

namespace pasrun {

// One line per token: its kind's name, the offset of its first character and its text (string
// constants as the lexer delivers them: in quotes, a doubled quote reduced to one), with control
// characters and "\" written as \xHH. The listing ends with the EndOfSource token.
void DumpTokens(const std::string& source, std::ostream& out);

}  // namespace pasrun
