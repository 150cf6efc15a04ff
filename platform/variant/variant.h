#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/variant/currency.h"
#include "platform/variant/shared_payload.h"
#include "platform/variant/var_types.h"

namespace platform::variant {

namespace detail {
// Immutable text buffer shared by every String value made from it; the bytes follow the header.
struct StringRep {
  std::atomic<std::int32_t> refs;
  std::uint32_t length;
  char* Data() { return reinterpret_cast<char*>(this + 1); }

  static StringRep* Create(std::string_view text);
  static StringRep* Allocate(std::size_t length);  // one reference, bytes uninitialised, NUL-terminated
  void AddRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy(this);
  }
  static void Destroy(StringRep* rep) noexcept;
};
}  // namespace detail

// The tagged value of formulas: a 16-bit type code and an 8-byte payload, 16 bytes in all.
// Numbers, Booleans and dates live in the payload; a String holds a shared immutable buffer (copying
// a String value only counts a reference); record and array instances, variant arrays and automation
// objects are SharedPayloads counted the same way. The other custom kinds (object, class, pointer,
// set) hold a plain word that the value does not own.
class Variant {
 public:
  Variant() noexcept { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  Variant(const Variant& o) noexcept {
    std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
    AddRefPayload();
  }
  Variant(Variant&& o) noexcept {
    std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
    std::memset(static_cast<void*>(&o), 0, sizeof(o));
  }
  // The old payload is let go of last: the source may live inside it (a field of the record this
  // value holds), and must be read before freeing the record frees it.
  Variant& operator=(const Variant& o) noexcept {
    const std::uint8_t old_ref = ref_;
    const auto old = u_;
    std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
    AddRefPayload();
    if (old_ref != kNoRef) Release(old_ref, old.str, old.obj);
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      const std::uint8_t old_ref = ref_;
      const auto old = u_;
      std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
      std::memset(static_cast<void*>(&o), 0, sizeof(o));
      if (old_ref != kNoRef) Release(old_ref, old.str, old.obj);
    }
    return *this;
  }
  ~Variant() { ReleasePayload(); }

  // --- Making values ---
  static Variant Null() noexcept { return Plain(varNull, 0); }
  static Variant FromSmallint(std::int16_t v) noexcept { return Plain(varSmallint, v); }
  static Variant FromInteger(std::int32_t v) noexcept { return Plain(varInteger, v); }
  static Variant FromSingle(float v) noexcept;
  static Variant FromDouble(double v) noexcept;
  static Variant FromCurrency(Currency v) noexcept { return Plain(varCurrency, v.Scaled()); }
  static Variant FromDate(double days) noexcept;  // days since 30/12/1899, time as the fraction
  static Variant FromBoolean(bool v) noexcept { return Plain(varBoolean, v ? -1 : 0); }
  static Variant FromShortInt(std::int8_t v) noexcept { return Plain(varShortInt, v); }
  static Variant FromByte(std::uint8_t v) noexcept { return Plain(varByte, v); }
  static Variant FromWord(std::uint16_t v) noexcept { return Plain(varWord, v); }
  static Variant FromLongWord(std::uint32_t v) noexcept { return Plain(varLongWord, v); }
  static Variant FromInt64(std::int64_t v) noexcept { return Plain(varInt64, v); }
  static Variant FromErrorCode(std::int32_t code) noexcept { return Plain(varError, code); }
  static Variant FromString(std::string_view text);
  // Automation object (varDispatch) or interface (varUnknown); the value holds a reference.
  static Variant FromDispatch(Ref<SharedPayload> object);
  static Variant FromUnknown(Ref<SharedPayload> object);
  // A value of a registered custom kind (custom_kinds.h). A kind registered with shared payloads takes
  // a SharedPayload; a kind with word payloads takes the word, which the value does not own.
  static Variant FromCustomWord(VarType code, std::uint64_t word);
  static Variant FromCustomShared(VarType code, Ref<SharedPayload> payload);

  // --- Reading ---
  VarType Type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == varEmpty; }
  bool IsNull() const noexcept { return type_ == varNull; }
  bool IsString() const noexcept { return type_ == varString; }
  bool IsArray() const noexcept { return (type_ & varArray) != 0; }
  bool IsCustom() const noexcept { return IsCustomCode(type_); }

  // The payload read as the value's own kind; the caller has checked Type(). For conversions between
  // kinds see conversion.h.
  std::int16_t RawSmallint() const noexcept { return static_cast<std::int16_t>(u_.i64); }
  std::int32_t RawInteger() const noexcept { return static_cast<std::int32_t>(u_.i64); }
  float RawSingle() const noexcept { return u_.f; }
  double RawDouble() const noexcept { return u_.d; }  // Double and Date
  Currency RawCurrency() const noexcept { return Currency::FromScaled(u_.i64); }
  bool RawBoolean() const noexcept { return u_.i64 != 0; }
  std::int8_t RawShortInt() const noexcept { return static_cast<std::int8_t>(u_.i64); }
  std::uint8_t RawByte() const noexcept { return static_cast<std::uint8_t>(u_.i64); }
  std::uint16_t RawWord() const noexcept { return static_cast<std::uint16_t>(u_.i64); }
  std::uint32_t RawLongWord() const noexcept { return static_cast<std::uint32_t>(u_.i64); }
  std::int64_t RawInt64() const noexcept { return u_.i64; }
  std::int32_t RawErrorCode() const noexcept { return static_cast<std::int32_t>(u_.i64); }
  std::string_view RawString() const noexcept {
    return u_.str ? std::string_view(u_.str->Data(), u_.str->length) : std::string_view();
  }
  // The 8-byte payload as a number: the word of a word custom kind, the address of a shared payload.
  std::uint64_t PayloadWord() const noexcept { return static_cast<std::uint64_t>(u_.i64); }
  // The shared object of a record or array instance, variant array or automation object; else null.
  SharedPayload* RawShared() const noexcept { return ref_ == kSharedRef ? u_.obj : nullptr; }

  // Writable bytes of a String value, made unique first when other values share them; null for the
  // empty String.
  char* UniqueStringBuffer();

  // Releases what the value holds and makes it Empty.
  void Clear() noexcept { Variant old(std::move(*this)); }
  void Swap(Variant& o) noexcept {
    alignas(Variant) unsigned char tmp[sizeof(Variant)];
    std::memcpy(tmp, static_cast<void*>(this), sizeof(*this));
    std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
    std::memcpy(static_cast<void*>(&o), tmp, sizeof(*this));
  }

  // For the library itself: values that take over one reference already counted on their payload.
  static Variant AdoptShared(VarType code, SharedPayload* payload_with_ref);
  static Variant AdoptString(detail::StringRep* rep_with_ref);

 private:
  static constexpr std::uint8_t kNoRef = 0;
  static constexpr std::uint8_t kStringRef = 1;
  static constexpr std::uint8_t kSharedRef = 2;

  static Variant Plain(VarType type, std::int64_t bits) noexcept {
    Variant v;
    v.type_ = type;
    v.u_.i64 = bits;
    return v;
  }
  void AddRefPayload() const noexcept {
    if (ref_ == kStringRef) {
      if (u_.str) u_.str->AddRef();
    } else if (ref_ == kSharedRef) {
      u_.obj->AddRef();
    }
  }
  void ReleasePayload() noexcept {
    if (ref_ != kNoRef) Release(ref_, u_.str, u_.obj);
  }
  static void Release(std::uint8_t ref, detail::StringRep* str, SharedPayload* obj) noexcept {
    if (ref == kStringRef) {
      if (str) str->Release();
    } else {
      obj->Release();
    }
  }

  VarType type_;
  std::uint8_t ref_;  // what the payload points to and must be counted: nothing, a StringRep, a SharedPayload
  union {
    std::int64_t i64;
    double d;
    float f;
    detail::StringRep* str;  // null for the empty String
    SharedPayload* obj;
  } u_;
};

static_assert(sizeof(Variant) == 16, "a value is 16 bytes");

}  // namespace platform::variant
