#pragma once
// An automation object whose members a host describes in a table: per member its name, the routine
// that calls it or reads it (call kind 3) and the routine that writes it (call kind 4), each with the
// number of arguments it takes. The object gives each member an id by its name (any case) and
// refuses, with the messages of an automation object, a name it does not know, a call kind the
// member lacks and a wrong number of arguments.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "interpreter/automation.h"

namespace interpreter::automation {

struct DispatchMember {
  std::string Name;
  // Called for a method call or a property read; the result is what the script receives.
  std::function<Variant(std::span<const Variant> args)> Call;
  std::int32_t CallArgCount = 0;  // -1: any number
  // Called for a property write: the indexes, then the new value.
  std::function<void(std::span<const Variant> indexes, const Variant& value)> Put;
  std::int32_t PutIndexCount = 0;
};

class DispatchTable : public TDispatchObject {
 public:
  explicit DispatchTable(std::vector<DispatchMember> members) : members_(std::move(members)) {}

  // Named arguments are not known: a look-up with more than the member's name fails.
  bool GetIDsOfNames(std::span<const std::u16string> names, std::span<TDispId> ids) override;
  void Invoke(TDispId id, std::uint8_t call_kind, std::span<const Variant> args,
              std::span<const TDispId> named_ids, Variant* result) override;

 private:
  std::vector<DispatchMember> members_;
};

}  // namespace interpreter::automation
