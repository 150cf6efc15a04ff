/*
 * Finds the symbols that a loaded ELF file defines itself, and checks whether an address lies in
 * that file's own code, by reading the structures the loader has already mapped. DefinedSymbol
 * walks the file's dynamic section to locate its symbol table, name table and one of its hash
 * tables, then follows the hash chain for the name. InCodeOf instead finds the same file among the
 * loader's loaded objects and tests the address against its executable load segments.
 */
#include "interpreter/ffi/own_symbols.h"

#include <cstdint>
#include <cstring>

namespace interpreter::ffi {

namespace {

// The loader makes the addresses of the dynamic section absolute where it may write to it; where it
// may not, they are still relative to the file's base.
template <class T>
const T* InMemory(const link_map& file, ElfW(Addr) address) {
  // Example: with a base of 0x7f0000000000, a table at 0x3a8 is below the base and so is moved up
  // by it. A file whose base is 0 is never moved.
  return reinterpret_cast<const T*>(address < file.l_addr ? address + file.l_addr : address);
}

// This is the hash that DT_GNU_HASH tables are built with; any other hash would pick the wrong
// bucket.
std::uint32_t GnuHash(const char* name) {
  std::uint32_t hash = 5381;
  for (const auto* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) hash = hash * 33 + *c;
  return hash;
}

// This is the hash that DT_HASH tables are built with, kept to 28 bits by folding the top nibble
// back in.
std::uint32_t SysvHash(const char* name) {
  std::uint32_t hash = 0;
  for (const auto* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
    hash = (hash << 4) + *c;
    const std::uint32_t high = hash & 0xF0000000u;
    if (high != 0) hash ^= high >> 24;
    hash &= ~high;
  }
  return hash;
}

}  // namespace

const ElfSymbol* DefinedSymbol(const link_map& file, const char* name) {
  const ElfSymbol* symbols = nullptr;
  const char* names = nullptr;
  const std::uint32_t* gnu = nullptr;
  const ElfW(Word)* sysv = nullptr;
  for (const ElfW(Dyn)* entry = file.l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_SYMTAB:
        symbols = InMemory<ElfSymbol>(file, entry->d_un.d_ptr);
        break;
      case DT_STRTAB:
        names = InMemory<char>(file, entry->d_un.d_ptr);
        break;
      case DT_GNU_HASH:
        gnu = InMemory<std::uint32_t>(file, entry->d_un.d_ptr);
        break;
      case DT_HASH:
        sysv = InMemory<ElfW(Word)>(file, entry->d_un.d_ptr);
        break;
      default:
        break;
    }
  }
  // A file without a symbol table or a name table defines nothing that can be found here.
  if (symbols == nullptr || names == nullptr) return nullptr;
  // An SHN_UNDEF entry is this file's reference to another file's symbol and carries the same
  // name, so it must not count as a match.
  const auto defines = [&](std::uint32_t i) {
    return symbols[i].st_shndx != SHN_UNDEF && std::strcmp(names + symbols[i].st_name, name) == 0;
  };
  // When both hash tables exist, only the GNU one is searched, and a miss there returns null
  // without trying DT_HASH.
  if (gnu != nullptr) {
    // Buckets of symbol indexes, each a run of the chain whose last entry has its lowest bit set.
    const std::uint32_t bucket_count = gnu[0], first = gnu[1], bloom_words = gnu[2];
    if (bucket_count == 0) return nullptr;
    // The layout is a four-word header, then the bloom words (each an ElfW(Addr) wide, skipped
    // here), then the buckets, then the chain, which is indexed from `first`.
    const auto* buckets =
        reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(gnu + 4) + bloom_words);
    const std::uint32_t* chain = buckets + bucket_count;
    const std::uint32_t hash = GnuHash(name);
    std::uint32_t i = buckets[hash % bucket_count];
    // A bucket of 0 is empty. An index below `first` has no chain entry and would read before the
    // chain.
    if (i == 0 || i < first) return nullptr;
    for (;; ++i) {
      const std::uint32_t entry = chain[i - first];
      // The lowest bit only marks the end of a run, so it is ignored in the comparison. For
      // example, a stored 0x...c5 matches a hash of 0x...c4.
      if ((entry | 1) == (hash | 1) && defines(i)) return &symbols[i];
      if ((entry & 1) != 0) return nullptr;
    }
  }
  if (sysv != nullptr) {
    const ElfW(Word) bucket_count = sysv[0];
    if (bucket_count == 0) return nullptr;
    const ElfW(Word)* buckets = sysv + 2;
    const ElfW(Word)* chain = buckets + bucket_count;
    // chain[i] gives the next symbol with the same bucket, and STN_UNDEF ends the run.
    for (ElfW(Word) i = buckets[SysvHash(name) % bucket_count]; i != STN_UNDEF; i = chain[i])
      if (defines(i)) return &symbols[i];
  }
  return nullptr;
}

bool InCodeOf(const link_map& file, const void* address) {
  struct Search {
    const link_map& file;
    ElfW(Addr) address;
    bool found = false;
  } search{file, reinterpret_cast<ElfW(Addr)>(address)};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        // The object must match on both base address and name. A file with no name never matches,
        // so the result is false.
        if (info->dlpi_addr != s->file.l_addr || info->dlpi_name == nullptr || s->file.l_name == nullptr ||
            std::strcmp(info->dlpi_name, s->file.l_name) != 0)
          return 0;
        for (ElfW(Half) n = 0; n < info->dlpi_phnum; ++n) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[n];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
          const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
          // This is written as a subtraction so that start + size cannot overflow. Example: with a
          // start of 0x1000 and a size of 0x200, 0x11ff lies inside and 0x1200 does not.
          if (s->address >= start && s->address - start < segment.p_memsz) s->found = true;
        }
        // Returning 1 stops the iteration at the matching file.
        return 1;
      },
      &search);
  return search.found;
}

}  // namespace interpreter::ffi
