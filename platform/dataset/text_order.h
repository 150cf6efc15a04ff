#pragma once
// The order of a client-dataset index on a text field, over Windows-1252 texts.

#include <cstdint>
#include <string_view>

namespace platform::dataset {

// Word order for index keys: letters by their base letter first (so "ação" sorts before "azul"),
// then by accent, then lower case before upper case. Digits sort before letters and punctuation
// before digits. Returns <0, 0 or >0.
int compareText(std::string_view a, std::string_view b);

// A number that orders texts as compareText does as far as their beginnings tell: when
// textOrderPrefix(a) < textOrderPrefix(b), compareText(a, b) < 0; when the two are equal,
// compareText decides. Sorting many texts compares these first.
std::uint64_t textOrderPrefix(std::string_view text);

}  // namespace platform::dataset
