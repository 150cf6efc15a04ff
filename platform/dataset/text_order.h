#pragma once
// The order of a client-dataset index on a text field, over Windows-1252 texts.

#include <string_view>

namespace platform::dataset {

// Word order for index keys: letters by their base letter first (so "ação" sorts before "azul"),
// then by accent, then lower case before upper case. Digits sort before letters and punctuation
// before digits. Returns <0, 0 or >0.
int compareText(std::string_view a, std::string_view b);

}  // namespace platform::dataset
