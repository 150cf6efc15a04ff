#pragma once
// Entries of the identifier registry (TScriptAdapter). Each names something a script can resolve:
// host members and functions, constants, class references, record types, source functions and
// external functions, events. The registry owns every entry in its lists.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "interpreter/data_type.h"
#include "interpreter/function_desc.h"
#include "interpreter/script_args.h"
#include "interpreter/script_identifier.h"
#include "interpreter/script_interface.h"
#include "interpreter/script_object.h"
#include "interpreter/script_var.h"

namespace interpreter {

class TScriptAdapter;
class TScriptExpression;
class TScriptRecord;

// A class reference: the run-time class of host objects (script_object.h).
using TClassRef = const ScriptClassInfo*;

// Host routine behind a registered getter, setter or function: a getter stores its result in
// `value`, a setter takes the value to store from it. `args` carries the arguments and the target.
using TScriptAccessor = std::function<void(Variant& value, TScriptArgs& args)>;

// Host method called directly: the object, then one 64-bit slot per argument in declaration order;
// the low 32 bits of the result are its value.
using TDirectMethodCode = std::uint64_t (*)(ScriptObject* self, std::span<const std::uint64_t> args);

// Handlers asked, in registration order, for names that nothing else resolves; the first that sets
// `done` ends the search.
using TScriptGetHandler = std::function<void(TScriptAdapter& sender, std::string_view identifier,
                                             Variant& value, TScriptArgs& args, bool& done)>;
using TScriptSetHandler = std::function<void(TScriptAdapter& sender, std::string_view identifier,
                                             const Variant& value, TScriptArgs& args, bool& done)>;

// Makes the instance that carries a script event handler: owning interpreter, the object whose
// event it serves, then unit, function and property names. The host decides who frees it.
using TEventHandlerFactory =
    std::function<ScriptObject*(TScriptExpression* owner, ScriptObject* object, std::string_view unit_name,
                                std::string_view function_name, std::string_view property_name)>;

// A routine registered for instances of a host class (or, without a class, a function).
class TScriptMethod : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptMethod", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TClassRef ClassRef = nullptr;
  std::int8_t ParamCount = 0;  // -1: any number of arguments, unchecked
  TParamTypes ParamTypes{};
  VarType ResultType = 0;  // not used by setters
  TScriptAccessor Accessor;
};

// A host method called by its code (calling convention flags: bit 0 the only supported one).
class TScriptDMethod : public TScriptMethod {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptDMethod", &TScriptMethod::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  VarType DirectResultType = 0;  // used instead of the inherited ResultType, which stays 0
  std::uint8_t CallFlags = 0;
  TDirectMethodCode Code = nullptr;
};

// A getter reached through an interface that the target provides.
class TScriptIntfMethod : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptIntfMethod", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TGuid InterfaceId{};
  std::int8_t ParamCount = 0;
  TParamTypes ParamTypes{};
  VarType ResultType = 0;
  TScriptAccessor Accessor;
};

// A class: a host class reference, a script class with its fields, or an event property.
class TScriptClass : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptClass", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TScriptVarList Variables;  // the fields of a script class; empty in every other use
  TClassRef ClassRef = nullptr;
};

class TScriptConst : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptConst", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  Variant Value;
};

// One field of a record type: a script record's fields are whole values (code 0, 16 bytes each);
// a host record type may lay out fields of the other codes that record members read and write.
struct TScriptRecField {
  std::string Identifier;
  std::int32_t Offset = 0;
  VarType TypeCode = 0;
  ScriptDataTypeRef DataType;
};
using TScriptRecFields = std::array<TScriptRecField, kScriptArgLimit>;

// Host routines of a registered record type. The record owns its data block, which starts zeroed;
// the create routine fills it in, the destroy routine releases what the host put into it before the
// record clears its own fields and frees the block. The third routine is only kept.
using TRecordCreateHook = void (*)(const TScriptRecord& type, void* block);
using TRecordDestroyHook = void (*)(const TScriptRecord& type, void* block);
using TRecordOtherHook = void (*)();

// A record type. Record instances keep their type alive (shared), so dropping the registry's list
// never leaves an instance with a dangling type.
class TScriptRecord : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptRecord", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  std::int32_t RecordSize = 0;  // bytes of one data block
  std::int32_t FieldCount = 0;
  TScriptRecFields Fields;
  TRecordCreateHook CreateHook = nullptr;
  TRecordDestroyHook DestroyHook = nullptr;
  TRecordOtherHook OtherHook = nullptr;

  // The field of that name (any case), or null.
  const TScriptRecField* FindField(std::string_view identifier) const;
};
using TScriptRecordRef = std::shared_ptr<TScriptRecord>;

// A getter or setter registered for members of a record type.
class TScriptRecMethod : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptRecMethod", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TScriptRecordRef RecordType;  // found by name at registration; null when there was none
  std::int8_t ParamCount = 0;
  TParamTypes ParamTypes{};
  VarType ResultType = 0;
  TScriptAccessor Accessor;
};

// A function compiled from source: its header, owned.
class TScriptSrcFunction : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptSrcFunction", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TScriptFunctionDesc Desc;
};

// A function of an external library, declared by a script or registered by a host.
class TScriptExtFunction : public TScriptSrcFunction {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptExtFunction", &TScriptSrcFunction::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  void* ModuleHandle = nullptr;  // a library the host loaded, or null: load by name
  std::string LibraryName;
  std::string FunctionName;  // export name; empty when an index was given
  std::int32_t FunctionIndex = -1;
};

// An event type: instances of EventClass carry script event handlers.
class TScriptEventDesc : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptEventDesc", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  TClassRef EventClass = nullptr;
  void* HandlerCode = nullptr;
  TEventHandlerFactory Factory;
};

}  // namespace interpreter
