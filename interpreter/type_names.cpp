/*
 * Maps a simple type name, compared with SameIdentifier, to a variant type code. The table of
 * simple types is searched first, then TObject maps to the object kind code, and any other name
 * gives varEmpty.
 */
#include "interpreter/type_names.h"

#include <array>

#include "interpreter/same_identifier.h"
#include "platform/variant/custom_kinds.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

struct TypeName {
  std::string_view name;
  pv::VarType code;
};

// "dword" and "word" take the signed codes on purpose: scripts have always read them that way.
constexpr std::array<TypeName, 17> kSimpleTypes = {{
    {"AnsiString", pv::varString},
    {"char", pv::varString},
    {"PChar", pv::varString},
    {"string", pv::varString},
    {"ShortString", pv::varString},
    {"boolean", pv::varBoolean},
    {"bool", pv::varBoolean},
    {"longbool", pv::varBoolean},
    {"wordbool", pv::varBoolean},
    {"byte", pv::varByte},
    {"dword", pv::varInteger},
    {"integer", pv::varInteger},
    {"longint", pv::varInteger},
    {"double", pv::varDouble},
    {"smallint", pv::varSmallint},
    {"word", pv::varSmallint},
    {"tdatetime", pv::varDate},
}};

}  // namespace

// A linear scan where the first matching entry wins; for example 'LongInt' gives varInteger.
pv::VarType VarTypeOfTypeName(std::string_view name) {
  for (const TypeName& t : kSimpleTypes)
    if (SameIdentifier(t.name, name)) return t.code;
  if (SameIdentifier("TObject", name)) return pv::ObjectKindCode();
  return pv::varEmpty;
}

}  // namespace interpreter
