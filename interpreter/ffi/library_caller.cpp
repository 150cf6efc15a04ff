#include "interpreter/ffi/library_caller.h"

#include <dlfcn.h>
#include <ffi.h>
#include <link.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "interpreter/error_table.h"
#include "interpreter/ffi/fault_guard.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_entries.h"
#include "interpreter/script_error.h"
#include "platform/variant/conversion.h"
#include "platform/variant/var_types.h"

namespace interpreter::ffi {

namespace pv = platform::variant;
using pv::Variant;
using pv::VarType;

namespace {

// One argument ready for the call: its type for libffi and the storage its value lives in. A var
// argument points at `number`, which is written back after the call.
struct Slot {
  ffi_type* type = nullptr;
  VarType declared = 0;
  bool by_reference = false;
  std::int16_t small = 0;
  std::int32_t number = 0;
  std::string text;
  const char* text_address = nullptr;
  void* address = nullptr;
  void* value = nullptr;  // what libffi reads: the address of the storage
};

[[noreturn]] void RaiseComponentLibraryError(std::int32_t code, const std::string& function_name) {
  throw EComponentLibraryError(EScriptError(code, -1, function_name).RawMessage);
}

void Prepare(Slot& slot, const Variant& argument, std::uint16_t param_type,
             const std::string& function_name) {
  slot.declared = param_type & pv::varTypeMask;
  slot.by_reference = (param_type & kVarParamFlag) != 0;
  switch (slot.declared) {
    case pv::varSmallint:
      // A var parameter points at a 16-bit temporary; by value the 32-bit slot holds the low 16
      // bits without their sign.
      slot.small = static_cast<std::int16_t>(pv::ToInteger(argument) & 0xFFFF);
      slot.number = static_cast<std::uint16_t>(slot.small);
      slot.type = &ffi_type_sint32;
      slot.value = slot.by_reference ? static_cast<void*>(&slot.small) : &slot.number;
      break;
    case pv::varInteger:
    case pv::varBoolean:
      // A Boolean becomes -1 for True.
      slot.number = pv::ToInteger(argument);
      slot.type = &ffi_type_sint32;
      slot.value = &slot.number;
      break;
    case pv::varString:
      if (slot.by_reference) RaiseComponentLibraryError(errc::ExternalArgumentType, function_name);
      slot.text = pv::ToString(argument);
      slot.text_address = slot.text.c_str();
      slot.type = &ffi_type_pointer;
      slot.value = &slot.text_address;
      return;
    default:
      RaiseComponentLibraryError(errc::ExternalArgumentType, function_name);
  }
  if (slot.by_reference) {
    slot.address = slot.value;
    slot.type = &ffi_type_pointer;
    slot.value = &slot.address;
  }
}

Variant WrittenBack(const Slot& slot) {
  switch (slot.declared) {
    case pv::varSmallint:
      return Variant::FromSmallint(slot.small);
    case pv::varBoolean:
      return Variant::FromBoolean((slot.number & 0xFFFF) != 0);
    default:
      return Variant::FromInteger(slot.number);
  }
}

Variant ResultOf(VarType result_type, ffi_arg raw) {
  const auto low32 = static_cast<std::uint32_t>(raw);
  switch (result_type) {
    case pv::varSmallint:
      return Variant::FromWord(static_cast<std::uint16_t>(low32 & 0xFFFF));
    case pv::varBoolean:
      return Variant::FromBoolean((low32 & 0xFF) != 0);
    default:
      return Variant::FromInteger(static_cast<std::int32_t>(low32));
  }
}

// The call itself, as the fault guard runs it: nothing here needs unwinding when a fault leaves it.
struct ForeignCall {
  ffi_cif* cif;
  void* function;
  ffi_arg* result;
  void** values;
};

void MakeForeignCall(void* context) {
  const auto* call = static_cast<const ForeignCall*>(context);
  ffi_call(call->cif, FFI_FN(call->function), call->result, call->values);
}

const char* FaultName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "Access violation";
    case SIGBUS:
      return "Bus error";
    case SIGFPE:
      return "Arithmetic fault";
    default:
      return "Illegal instruction";
  }
}

void MakeCall(void* function, const std::string& function_name, TScriptArgs& args, Variant& result,
              VarType result_type, const TParamTypes& param_types) {
  const int count = std::min(args.ArgCount, kScriptArgLimit);
  std::array<Slot, kScriptArgLimit> slots;
  std::array<ffi_type*, kScriptArgLimit> types{};
  std::array<void*, kScriptArgLimit> values{};
  for (int i = count - 1; i >= 0; --i) {
    Prepare(slots[i], args.ArgValues[i], param_types[i], function_name);
    types[i] = slots[i].type;
    values[i] = slots[i].value;
  }
  const VarType result_code = result_type & pv::varTypeMask;
  ffi_type* return_type = nullptr;
  if (result_code == pv::varEmpty) {
    return_type = &ffi_type_void;
  } else if (result_code == pv::varSmallint || result_code == pv::varInteger ||
             result_code == pv::varBoolean) {
    // The whole 32-bit register is read; the result's type decides which bits count.
    return_type = &ffi_type_sint32;
  } else {
    RaiseComponentLibraryError(errc::ExternalResultType, function_name);
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), return_type, types.data()) != FFI_OK)
    RaiseComponentLibraryError(errc::ExternalArgumentType, function_name);
  ffi_arg raw = 0;
  ForeignCall call{&cif, function, &raw, values.data()};
  if (const int signal = RunGuarded(&MakeForeignCall, &call); signal != 0)
    throw EComponentLibraryError(std::string(FaultName(signal)) + " in call to function '" + function_name +
                                 "'");

  for (int i = 0; i < count; ++i)
    if (slots[i].by_reference) args.ArgValues[i] = WrittenBack(slots[i]);
  result = result_code == pv::varEmpty ? Variant::Null() : ResultOf(result_code, raw);
}

// The function `name` of the module itself. dlsym alone also finds what the module's dependencies
// define (the C library's system, the loader's dlopen) and data: neither is a function of the
// library the settings allow.
void* OwnFunction(void* module, const std::string& name) {
  if (name.empty()) return nullptr;
  void* address = dlsym(module, name.c_str());
  link_map* own = nullptr;
  if (address == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
  Dl_info info{};
  link_map* holder = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
    return nullptr;
  ElfW(Sym)* symbol = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) == 0 || symbol == nullptr)
    return nullptr;
  const bool function = ELF64_ST_TYPE(symbol->st_info) == STT_FUNC;
  return function && info.dli_saddr == address ? address : nullptr;
}

void CallExtFunction(const TScriptExtFunction& function, const std::string& library_path, TScriptArgs& args,
                     Variant& result) {
  if (function.ModuleHandle != nullptr) {
    CallLibraryFunction(function.ModuleHandle, function.FunctionName, args, result, function.Desc.ResultType,
                        function.Desc.ParamTypes);
    return;
  }
  LoadAndCallLibraryFunction(function.LibraryName, library_path, function.FunctionName, args, result,
                             function.Desc.ResultType, function.Desc.ParamTypes);
}

}  // namespace

void InstallLibraryCaller() {
  AllowedLibraries().SetCaller(&CallExtFunction);
}

void LoadAndCallLibraryFunction(const std::string& library_name, const std::string& library_path,
                                const std::string& function_name, TScriptArgs& args, Variant& result,
                                VarType result_type, const TParamTypes& param_types) {
  void* module = library_path.empty() ? nullptr : dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) RaiseInterpreterError(errc::LibraryLoadError, -1, library_name);
  int call_errno = 0;
  try {
    CallLibraryFunction(module, function_name, args, result, result_type, param_types);
    call_errno = errno;
  } catch (...) {
    dlclose(module);
    throw;
  }
  dlclose(module);
  errno = call_errno;
}

void CallLibraryFunction(void* module, const std::string& function_name, TScriptArgs& args, Variant& result,
                         VarType result_type, const TParamTypes& param_types) {
  result = Variant::Null();
  void* function = OwnFunction(module, function_name);
  if (function == nullptr) RaiseInterpreterError(errc::ProcAddressError, -1, function_name);
  try {
    MakeCall(function, function_name, args, result, result_type, param_types);
  } catch (const EComponentLibraryError&) {
    throw;
  } catch (const std::exception& e) {
    // A conversion of an argument that fails arrives the same way as a refused type.
    throw EComponentLibraryError(e.what());
  }
}

}  // namespace interpreter::ffi
