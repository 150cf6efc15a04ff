#pragma once
// Interfaces as scripts see them: values of the interface kind (13) hold an object that answers
// which interfaces it provides. A host registers getters for an interface by its identifier.

#include <array>
#include <cstdint>

#include "platform/variant/shared_payload.h"

namespace interpreter {

// 16-byte interface identifier.
using TGuid = std::array<std::uint8_t, 16>;

class TScriptInterface : public platform::variant::SharedPayload {
 public:
  // Whether the object provides the interface of that identifier.
  virtual bool Supports(const TGuid& interface_id) const = 0;
};

}  // namespace interpreter
