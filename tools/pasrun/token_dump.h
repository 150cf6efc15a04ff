#pragma once
// The token listing of "pasrun lex".

#include <ostream>
#include <string>

namespace pasrun {

// One line per token: its kind's name, its start offset (its end minus the length of its text, as
// the interpreter places tokens in its messages) and its text, with control characters and "\"
// written as \xHH. The listing ends with the EndOfSource token.
void DumpTokens(const std::string& source, std::ostream& out);

}  // namespace pasrun
