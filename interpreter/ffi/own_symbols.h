#pragma once
// What a loaded library file itself defines, read from its own dynamic symbol table and program
// headers: unlike dlsym, which also answers with what the libraries it depends on define.

#include <link.h>

namespace interpreter::ffi {

using ElfSymbol = ElfW(Sym);

// The symbol `name` that the file defines itself (not one it only refers to), or null.
const ElfSymbol* DefinedSymbol(const link_map& file, const char* name);

// Whether the address lies in one of the file's executable segments: in its own code.
bool InCodeOf(const link_map& file, const void* address);

}  // namespace interpreter::ffi
