#pragma once
// General helpers: the program folder and the choice between two values.

#include <string>

namespace support {

// The folder of the running executable, ending with "/".
std::string PastaAplicacao();

// The value for true when the condition holds, otherwise the value for false. Both are computed by
// the caller; nothing is evaluated lazily.
template <class T>
T IIf(bool condition, T whenTrue, T whenFalse) {
  return condition ? std::move(whenTrue) : std::move(whenFalse);
}

}  // namespace support
