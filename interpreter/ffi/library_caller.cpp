#include "interpreter/ffi/library_caller.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <ffi.h>
#include <link.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

#include "interpreter/error_table.h"
#include "interpreter/ffi/fault_guard.h"
#include "interpreter/ffi/faulted_libraries.h"
#include "interpreter/ffi/own_symbols.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_entries.h"
#include "interpreter/script_error.h"
#include "platform/os/regular_file.h"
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
    case SIGABRT:
      return "Abort";
    default:
      return "Illegal instruction";
  }
}

std::mutex notice_mutex;
std::string fault_notice;

std::string WithNotice(std::string message) {
  std::lock_guard lock(notice_mutex);
  if (!fault_notice.empty()) message += "\r\n" + fault_notice;
  return message;
}

// Where a fault came from: the system's loader runs loading and look-up under its own lock.
enum class FaultedIn { kLoader, kCall };

// The library file faulted while it was loaded, looked in or called for `function_name`: from now
// on it is refused. A fault inside the loader leaves its lock held: the program ends there, when
// it has said how.
[[noreturn]] void RaiseFault(const std::string& file, int signal, const std::string& function_name,
                             FaultedIn where) {
  const std::string fault = std::string(FaultName(signal)) + " in call to function '" + function_name + "'";
  const std::string message = WithNotice(fault);
  MarkFaulted(file, message);
  if (where == FaultedIn::kLoader) EndAfterLoaderFault(fault);
  throw EComponentLibraryError(message);
}

[[noreturn]] void RaiseRefused(const std::string& library, const std::string& function_name) {
  throw EComponentLibraryError(WithNotice("Call to function '" + function_name + "' refused: library '" +
                                          library + "' faulted earlier in this process"));
}

void MakeCall(const std::string& file, void* function, const std::string& function_name, TScriptArgs& args,
              Variant& result, VarType result_type, const TParamTypes& param_types) {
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
    RaiseFault(file, signal, function_name, FaultedIn::kCall);

  for (int i = 0; i < count; ++i)
    if (slots[i].by_reference) args.ArgValues[i] = WrittenBack(slots[i]);
  result = result_code == pv::varEmpty ? Variant::Null() : ResultOf(result_code, raw);
}

// The file a module was loaded from.
std::string FileOf(const link_map& module) {
  return module.l_name != nullptr ? module.l_name : "";
}

struct Load {
  const char* path;
  void* module = nullptr;
};

struct Lookup {
  void* module;
  const char* name;
  void* address = nullptr;
};

// The function `name` of the module itself. dlsym alone also finds what the module's dependencies
// define (the C library's system, the loader's dlopen) and data: neither is a function of the
// library the settings allow. A resolver that the look-up runs may choose any code: it counts only
// when it lies in the module's own.
void* OwnFunction(void* module, const link_map& own, const std::string& name) {
  if (name.empty()) return nullptr;
  const ElfSymbol* symbol = DefinedSymbol(own, name.c_str());
  if (symbol == nullptr) return nullptr;
  const auto type = ELF64_ST_TYPE(symbol->st_info);
  if (type != STT_FUNC && type != STT_GNU_IFUNC && type != STT_NOTYPE) return nullptr;
  Lookup lookup{module, name.c_str()};
  const int signal = RunGuarded(
      [](void* context) {
        auto* l = static_cast<Lookup*>(context);
        l->address = dlsym(l->module, l->name);
      },
      &lookup);
  if (signal != 0) RaiseFault(FileOf(own), signal, name, FaultedIn::kLoader);
  return lookup.address != nullptr && InCodeOf(own, lookup.address) ? lookup.address : nullptr;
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

void SetFaultNotice(std::string notice) {
  std::lock_guard lock(notice_mutex);
  fault_notice = std::move(notice);
}

void LoadAndCallLibraryFunction(const std::string& library_name, const std::string& library_path,
                                const std::string& function_name, TScriptArgs& args, Variant& result,
                                VarType result_type, const TParamTypes& param_types) {
  if (library_path.empty()) RaiseInterpreterError(errc::LibraryLoadError, -1, library_name);
  if (HasFaulted(library_path)) RaiseRefused(library_name, function_name);
  // Loading a pipe would wait for a writer, out of a stop's reach; a device or a folder is no library.
  if (!platform::os::IsRegularFile(library_path))
    RaiseInterpreterError(errc::LibraryLoadError, -1, library_name);
  // Loading runs the library's constructors.
  Load load{library_path.c_str()};
  const int signal = RunGuarded(
      [](void* context) {
        auto* l = static_cast<Load*>(context);
        l->module = dlopen(l->path, RTLD_NOW | RTLD_LOCAL);
      },
      &load);
  if (signal != 0) RaiseFault(library_path, signal, function_name, FaultedIn::kLoader);
  if (load.module == nullptr) RaiseInterpreterError(errc::LibraryLoadError, -1, library_name);
  int call_errno = 0;
  try {
    CallLibraryFunction(load.module, function_name, args, result, result_type, param_types);
    call_errno = errno;
  } catch (...) {
    // Unloading would run the destructors of a library that faulted.
    if (!HasFaulted(library_path)) dlclose(load.module);
    throw;
  }
  dlclose(load.module);
  errno = call_errno;
}

void CallLibraryFunction(void* module, const std::string& function_name, TScriptArgs& args, Variant& result,
                         VarType result_type, const TParamTypes& param_types) {
  result = Variant::Null();
  link_map* own = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr)
    RaiseInterpreterError(errc::ProcAddressError, -1, function_name);
  const std::string file = FileOf(*own);
  if (HasFaulted(file)) RaiseRefused(file, function_name);
  void* function = OwnFunction(module, *own, function_name);
  if (function == nullptr) RaiseInterpreterError(errc::ProcAddressError, -1, function_name);
  try {
    MakeCall(file, function, function_name, args, result, result_type, param_types);
  } catch (const EComponentLibraryError&) {
    throw;
  } catch (const abi::__forced_unwind&) {
    // A thread ending inside the call must go on unwinding.
    throw;
  } catch (const std::exception& e) {
    // A conversion of an argument that fails arrives the same way as a refused type, and so does an
    // exception of the called function: taken here, while the library that made it is still loaded.
    throw EComponentLibraryError(e.what());
  } catch (...) {
    throw EComponentLibraryError("Unknown exception in call to function '" + function_name + "'");
  }
}

}  // namespace interpreter::ffi
