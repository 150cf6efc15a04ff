#pragma once

#include <string>
#include <string_view>

#include "platform/variant/var_types.h"

namespace platform::variant {

// How a custom kind's value holds its payload.
enum class PayloadKind {
  kWord,    // a plain 64-bit word the value does not own (object or class reference, pointer, set mask)
  kShared,  // a SharedPayload, counted: copying a value shares it, the last value to let go frees it
};

struct CustomKindInfo {
  VarType code;
  std::string name;  // used in error messages
  PayloadKind payload;
};

// Registry of custom kinds, process-wide. A kind receives the next free code from varFirstCustom on.
// Registration and lookup may happen on any thread.
VarType RegisterCustomKind(std::string_view name, PayloadKind payload);
// Null for a code that no kind received.
const CustomKindInfo* FindCustomKind(VarType code);

// The six kinds of the formula interpreter, each registered on its first request; later requests give
// the same code. Record and array values hold their instance as a SharedPayload; object, class and
// pointer values hold a non-owning address, a set value its 32-bit mask (bit n: element n).
VarType RecordKindCode();
VarType ObjectKindCode();
VarType ClassKindCode();
VarType PointerKindCode();
VarType SetKindCode();
VarType ArrayKindCode();

}  // namespace platform::variant
