/*
 * Looks up members of a DispatchTable by name and runs them by id. GetIDsOfNames compares the
 * narrowed name with each member name in table order and returns that position plus one, so the
 * first matching entry wins. Invoke turns the id back into the position and runs the write routine
 * for a property put, else the call routine.
 */
#include "interpreter/automation/dispatch_table.h"

#include "interpreter/same_identifier.h"

namespace interpreter::automation {

namespace {

// A UTF-16 unit below 256 becomes the byte of the same value and any other becomes '?', so such a
// name matches only a member name with '?' there.
std::string Narrowed(const std::u16string& wide) {
  std::string text;
  for (const char16_t c : wide) text.push_back(c < 256 ? static_cast<char>(c) : '?');
  return text;
}

bool CountFits(std::int32_t declared, std::size_t given) {
  return declared < 0 || static_cast<std::size_t>(declared) == given;
}

}  // namespace

bool DispatchTable::GetIDsOfNames(std::span<const std::u16string> names, std::span<TDispId> ids) {
  if (names.size() != 1 || ids.size() != 1) return false;
  const std::string name = Narrowed(names[0]);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (SameIdentifier(members_[i].Name, name)) {
      ids[0] = static_cast<TDispId>(i + 1);
      return true;
    }
  }
  return false;
}

void DispatchTable::Invoke(TDispId id, std::uint8_t call_kind, std::span<const Variant> args,
                           std::span<const TDispId> named_ids, Variant* result) {
  if (id < 1 || static_cast<std::size_t>(id) > members_.size()) throw EOleError("Member not found");
  if (!named_ids.empty()) throw EOleError("Named arguments not supported");
  const DispatchMember& m = members_[static_cast<std::size_t>(id) - 1];
  if (call_kind == kDispatchPropertyPut) {
    if (!m.Put) throw EOleError("Member not found");
    // The last argument is the new value. With PutIndexCount 1 a write needs two arguments, and an
    // empty list fails before the subtraction.
    if (args.empty() || !CountFits(m.PutIndexCount, args.size() - 1))
      throw EOleError("Invalid number of parameters");
    m.Put(args.first(args.size() - 1), args.back());
    return;
  }
  if (!m.Call) throw EOleError("Member not found");
  if (!CountFits(m.CallArgCount, args.size())) throw EOleError("Invalid number of parameters");
  Variant value = m.Call(args);
  if (result != nullptr) *result = std::move(value);
}

}  // namespace interpreter::automation
