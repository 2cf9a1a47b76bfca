/*
 * Points the malloc, calloc and realloc slots of loaded shared objects at the retrying allocator,
 * or counts the slots already pointed there. dl_iterate_phdr hands each loaded object to
 * VisitLibrary. VisitLibrary keeps only objects whose file name starts with the Visit's prefix, or
 * any media-library prefix when it has none, and reads each dynamic section with ReadDynamic.
 * VisitTable then walks the relocation tables for slot entries that name one of the three symbols.
 * In binding mode WriteSlot stores the replacement; otherwise matching slots are only counted, and
 * Visit carries the mode and running total through the callback.
 */
#include "foundation/LibraryAllocators.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "foundation/MemoryPolicy.h"

namespace {

#if defined(__x86_64__)
// Only these relocation kinds fill a function-pointer slot: jump slots for calls through the PLT,
// global-data entries for loaded function addresses. VisitTable skips every other type.
constexpr unsigned long kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr unsigned long kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned long kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr unsigned long kGlobalData = R_AARCH64_GLOB_DAT;
#else
#error "no relocation types for this processor"
#endif

// The media library, its mixer and the decoders the mixer uses.
const char* const kMediaLibraries[] = {
    "libSDL-1.2.",  "libSDL_mixer-1.2.", "libvorbisidec.", "libvorbisfile.", "libvorbis.",
    "libogg.",      "libmikmod.",        "libFLAC.",       "libmad.",        "libfluidsynth.",
};

// Plain functions with the C signatures, so their addresses can be stored where a library expects
// malloc, calloc or realloc.
void* BoundMalloc(size_t size) { return MemAlloc(size); }
void* BoundCalloc(size_t count, size_t size) { return MemCalloc(count, size); }
void* BoundRealloc(void* block, size_t size) { return MemRealloc(block, size); }

struct Replacement {
  const char* symbol;
  void* function;
};
const Replacement kReplacements[] = {
    {"malloc", reinterpret_cast<void*>(&BoundMalloc)},
    {"calloc", reinterpret_cast<void*>(&BoundCalloc)},
    {"realloc", reinterpret_cast<void*>(&BoundRealloc)},
};

const char* FileName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The trailing dots in the prefixes end the match at the name's stem. "libvorbisfile.so.3" matches
// "libvorbisfile." but not "libvorbis.", and "libSDL-1.2.so.0" matches only "libSDL-1.2.".
bool IsMediaLibrary(const char* path) {
  const char* name = FileName(path);
  for (const char* prefix : kMediaLibraries) {
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// Dynamic-section addresses are usually already relocated by the loader;
// some loaders leave them relative to the object's base.
uintptr_t Absolute(uintptr_t base, uintptr_t address) { return address < base ? address + base : address; }

struct DynamicInfo {
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  size_t stringsSize = 0;
  const ElfW(Rela)* pltRelocations = nullptr;
  size_t pltRelocationsSize = 0;
  const ElfW(Rela)* relocations = nullptr;
  size_t relocationsSize = 0;
  bool pltIsRela = true;
};

// Scans up to DT_NULL. A table whose tag is absent stays null with size 0, and VisitTable returns
// 0 for a null table. pltIsRela stays true unless DT_PLTREL names another entry format.
DynamicInfo ReadDynamic(uintptr_t base, const ElfW(Dyn)* dynamic) {
  DynamicInfo info;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    uintptr_t value = d->d_un.d_ptr;
    switch (d->d_tag) {
      case DT_SYMTAB: info.symbols = reinterpret_cast<const ElfW(Sym)*>(Absolute(base, value)); break;
      case DT_STRTAB: info.strings = reinterpret_cast<const char*>(Absolute(base, value)); break;
      case DT_STRSZ: info.stringsSize = d->d_un.d_val; break;
      case DT_JMPREL: info.pltRelocations = reinterpret_cast<const ElfW(Rela)*>(Absolute(base, value)); break;
      case DT_PLTRELSZ: info.pltRelocationsSize = d->d_un.d_val; break;
      case DT_PLTREL: info.pltIsRela = d->d_un.d_val == DT_RELA; break;
      case DT_RELA: info.relocations = reinterpret_cast<const ElfW(Rela)*>(Absolute(base, value)); break;
      case DT_RELASZ: info.relocationsSize = d->d_un.d_val; break;
      default: break;
    }
  }
  return info;
}

struct LibraryInfo {
  uintptr_t base;
  const ElfW(Phdr)* headers;
  int headerCount;
};

// The slot may lie in the part the loader made read-only after relocation.
bool InReadOnlyAfterRelocation(const LibraryInfo& library, uintptr_t address) {
  for (int i = 0; i < library.headerCount; ++i) {
    const ElfW(Phdr)& h = library.headers[i];
    if (h.p_type != PT_GNU_RELRO) continue;
    uintptr_t start = library.base + h.p_vaddr;
    if (address >= start && address < start + h.p_memsz) return true;
  }
  return false;
}

bool WriteSlot(const LibraryInfo& library, void** slot, void* function) {
  // A slot already holding the replacement is neither written nor counted, so a repeated
  // BindLibraryAllocators call reports only the slots it changed.
  if (*slot == function) return false;
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // mprotect needs a page-aligned start: with 4096-byte pages, a slot at 0x7f001238 gives start
  // 0x7f001000.
  uintptr_t start = reinterpret_cast<uintptr_t>(slot) & ~(page - 1);
  bool readOnly = InReadOnlyAfterRelocation(library, reinterpret_cast<uintptr_t>(slot));
  // If the page cannot be made writable, the slot is left as it was and not counted.
  if (readOnly && mprotect(reinterpret_cast<void*>(start), page, PROT_READ | PROT_WRITE) != 0) return false;
  *slot = function;
  if (readOnly) mprotect(reinterpret_cast<void*>(start), page, PROT_READ);
  return true;
}

const void* ReplacementFor(const char* name) {
  for (const Replacement& r : kReplacements) {
    if (std::strcmp(name, r.symbol) == 0) return r.function;
  }
  return nullptr;
}

// Visits the slots of malloc, calloc and realloc in a relocation table;
// bind = false only counts those already bound.
int VisitTable(const LibraryInfo& library, const DynamicInfo& info, const ElfW(Rela)* table, size_t bytes,
               bool bind) {
  if (!table || !info.symbols || !info.strings) return 0;
  int count = 0;
  // DT_RELASZ and DT_PLTRELSZ give sizes in bytes. For example, 72 bytes of 24-byte 64-bit entries
  // are 3 entries.
  for (size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
    const ElfW(Rela)& r = table[i];
    unsigned long type = ELF64_R_TYPE(r.r_info);
    if (type != kJumpSlot && type != kGlobalData) continue;
    const ElfW(Sym)& symbol = info.symbols[ELF64_R_SYM(r.r_info)];
    // A name offset beyond the string table is skipped. When no DT_STRSZ was seen (size 0), the
    // offset is used unchecked.
    if (info.stringsSize && symbol.st_name >= info.stringsSize) continue;
    const void* function = ReplacementFor(info.strings + symbol.st_name);
    if (!function) continue;
    // r_offset is relative to the object's load address, so the slot sits at base plus offset.
    void** slot = reinterpret_cast<void**>(library.base + r.r_offset);
    if (bind) {
      count += WriteSlot(library, slot, const_cast<void*>(function)) ? 1 : 0;
    } else {
      count += *slot == function ? 1 : 0;
    }
  }
  return count;
}

struct Visit {
  const char* prefix;  // null: every media library
  bool bind;
  int count;
};

int VisitLibrary(struct dl_phdr_info* object, size_t, void* data) {
  Visit* visit = static_cast<Visit*>(data);
  const char* path = object->dlpi_name ? object->dlpi_name : "";
  if (visit->prefix ? std::strncmp(FileName(path), visit->prefix, std::strlen(visit->prefix)) != 0
                    : !IsMediaLibrary(path)) {
    return 0;
  }
  // dlpi_addr is the load address that program-header p_vaddr values are added to.
  LibraryInfo library = {object->dlpi_addr, object->dlpi_phdr, object->dlpi_phnum};
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    if (object->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const ElfW(Dyn)* dynamic = reinterpret_cast<const ElfW(Dyn)*>(library.base + object->dlpi_phdr[i].p_vaddr);
    DynamicInfo info = ReadDynamic(library.base, dynamic);
    // The PLT table is walked only when its entries are Rela. Any other entry format would be
    // misread with the Rela layout.
    if (info.pltIsRela) {
      visit->count += VisitTable(library, info, info.pltRelocations, info.pltRelocationsSize, visit->bind);
    }
    visit->count += VisitTable(library, info, info.relocations, info.relocationsSize, visit->bind);
  }
  return 0;
}

}  // namespace

int BindLibraryAllocators() {
  // A null prefix selects every library in kMediaLibraries.
  Visit visit = {nullptr, true, 0};
  dl_iterate_phdr(VisitLibrary, &visit);
  return visit.count;
}

int BoundAllocatorSlots(const char* prefix) {
  // A null prefix returns 0 rather than falling back to the whole media list, as a null prefix
  // does in VisitLibrary.
  if (!prefix) return 0;
  Visit visit = {prefix, false, 0};
  dl_iterate_phdr(VisitLibrary, &visit);
  return visit.count;
}
