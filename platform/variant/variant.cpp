/*
 * Builds Variant values whose payloads need out-of-line work. A String buffer is one block holding
 * the header, the bytes and a NUL. A shared payload enters a value through AdoptShared only after
 * its count was raised for it. Custom kinds are first checked against the registry's payload form.
 */
#include "platform/variant/variant.h"

#include <new>

#include "platform/variant/custom_kinds.h"
#include "platform/variant/errors.h"

namespace platform::variant {

namespace detail {

StringRep* StringRep::Allocate(std::size_t length) {
  void* raw = ::operator new(sizeof(StringRep) + length + 1);
  // The count starts at 1: the reference handed to the caller, as AdoptString expects.
  auto* rep = new (raw) StringRep{{1}, static_cast<std::uint32_t>(length)};
  rep->Data()[length] = '\0';
  return rep;
}

StringRep* StringRep::Create(std::string_view text) {
  StringRep* rep = Allocate(text.size());
  // An empty view may carry a null data pointer, which memcpy must not get.
  if (!text.empty()) std::memcpy(rep->Data(), text.data(), text.size());
  return rep;
}

void StringRep::Destroy(StringRep* rep) noexcept {
  // The block came from ::operator new plus placement new, so the header is destroyed by hand and
  // the raw block freed.
  rep->~StringRep();
  ::operator delete(rep);
}

}  // namespace detail

Variant Variant::FromSingle(float v) noexcept {
  Variant r;
  r.type_ = varSingle;
  r.u_.f = v;
  return r;
}

Variant Variant::FromDouble(double v) noexcept {
  Variant r;
  r.type_ = varDouble;
  r.u_.d = v;
  return r;
}

Variant Variant::FromDate(double days) noexcept {
  Variant r;
  r.type_ = varDate;
  r.u_.d = days;
  return r;
}

Variant Variant::FromString(std::string_view text) {
  // The empty String needs no buffer.
  return AdoptString(text.empty() ? nullptr : detail::StringRep::Create(text));
}

Variant Variant::AdoptString(detail::StringRep* rep_with_ref) {
  Variant r;
  r.type_ = varString;
  r.ref_ = kStringRef;
  r.u_.str = rep_with_ref;
  return r;
}

Variant Variant::AdoptShared(VarType code, SharedPayload* payload_with_ref) {
  Variant r;
  r.type_ = code;
  r.ref_ = kSharedRef;
  r.u_.obj = payload_with_ref;
  return r;
}

static Variant SharedValue(VarType code, Ref<SharedPayload> object) {
  if (!object) throw BadTypeError();
  SharedPayload* p = object.get();
  // The Ref parameter drops its own reference when it goes out of scope, so the value needs one of
  // its own.
  p->AddRef();  // the value's own reference
  return Variant::AdoptShared(code, p);
}

Variant Variant::FromDispatch(Ref<SharedPayload> object) {
  return SharedValue(varDispatch, std::move(object));
}
Variant Variant::FromUnknown(Ref<SharedPayload> object) {
  return SharedValue(varUnknown, std::move(object));
}

Variant Variant::FromCustomWord(VarType code, std::uint64_t word) {
  const CustomKindInfo* kind = FindCustomKind(code);
  if (kind == nullptr || kind->payload != PayloadKind::kWord) throw BadTypeError();
  return Plain(code, static_cast<std::int64_t>(word));
}

Variant Variant::FromCustomShared(VarType code, Ref<SharedPayload> payload) {
  const CustomKindInfo* kind = FindCustomKind(code);
  if (kind == nullptr || kind->payload != PayloadKind::kShared) throw BadTypeError();
  return SharedValue(code, std::move(payload));
}

char* Variant::UniqueStringBuffer() {
  if (type_ != varString || u_.str == nullptr) return nullptr;
  // A count of 1 means this value is the only holder and may write in place; otherwise it takes a
  // private copy and drops its reference to the shared one.
  if (u_.str->refs.load(std::memory_order_acquire) != 1) {
    detail::StringRep* copy = detail::StringRep::Create(RawString());
    u_.str->Release();
    u_.str = copy;
  }
  return u_.str->Data();
}

}  // namespace platform::variant
