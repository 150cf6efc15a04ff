#pragma once

#include <cstdint>

namespace platform::variant {

// The 16-bit type code of a value. The numbers are those of the OLE-style variant that formulas,
// stored rules and host objects have always used, so they must not change.
using VarType = std::uint16_t;

inline constexpr VarType varEmpty = 0x0000;
inline constexpr VarType varNull = 0x0001;
inline constexpr VarType varSmallint = 0x0002;
inline constexpr VarType varInteger = 0x0003;
inline constexpr VarType varSingle = 0x0004;
inline constexpr VarType varDouble = 0x0005;
inline constexpr VarType varCurrency = 0x0006;
inline constexpr VarType varDate = 0x0007;
inline constexpr VarType varOleStr = 0x0008;  // never held: a conversion to it gives a String
inline constexpr VarType varDispatch = 0x0009;
inline constexpr VarType varError = 0x000A;
inline constexpr VarType varBoolean = 0x000B;
inline constexpr VarType varVariant = 0x000C;  // only as an array element type or a declared type
inline constexpr VarType varUnknown = 0x000D;
inline constexpr VarType varShortInt = 0x0010;
inline constexpr VarType varByte = 0x0011;
inline constexpr VarType varWord = 0x0012;
inline constexpr VarType varLongWord = 0x0013;
inline constexpr VarType varInt64 = 0x0014;
inline constexpr VarType varString = 0x0100;

// Codes handed out by the registry of custom kinds (custom_kinds.h) start here.
inline constexpr VarType varFirstCustom = 0x010F;
inline constexpr VarType varLastCustom = 0x0FFF;

inline constexpr VarType varTypeMask = 0x0FFF;
inline constexpr VarType varArray = 0x2000;
inline constexpr VarType varByRef = 0x4000;

constexpr bool IsCustomCode(VarType code) {
  return code >= varFirstCustom && code <= varLastCustom;
}

}  // namespace platform::variant
