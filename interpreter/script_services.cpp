// The interpreter's embedding services (see script_services.h).
#include "interpreter/script_services.h"

#include <cctype>
#include <cstring>

#include "foundation/MemoryPolicy.h"

int script_declaring = 0;

namespace {

stScriptSymbol* symbol_buckets[kScriptSymbolBuckets];
FILE* script_files[kScriptFileSlots];

struct macro_entry {
  char* name;
  macro_entry* next;
  int index;
};
macro_entry* macros = nullptr;
int macro_count = 0;

const char* const reserved_words[] = {
    "auto",     "break",   "case",     "char",   "const",    "continue", "default",
    "do",       "double",  "else",     "enum",   "extern",   "float",    "for",
    "goto",     "if",      "int",      "long",   "register", "return",   "short",
    "signed",   "sizeof",  "static",   "struct", "switch",   "typedef",  "union",
    "unsigned", "void",    "volatile", "while",
};

}  // namespace

int hash_name(const char* name) {
  unsigned int hash = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); p && *p; ++p) {
    hash = hash * 31 + *p;
  }
  return int(hash % kScriptSymbolBuckets);
}

stScriptSymbol* script_symbol_bucket(int index) {
  return index >= 0 && index < kScriptSymbolBuckets ? symbol_buckets[index] : nullptr;
}

stScriptSymbol* script_add_global_symbol(const char* name) {
  if (!name) return nullptr;
  stScriptSymbol* symbol = static_cast<stScriptSymbol*>(MemAlloc(sizeof(stScriptSymbol)));
  if (!symbol) return nullptr;
  symbol->name = MemStrdup(name);
  if (!symbol->name) {
    MemFree(symbol);
    return nullptr;
  }
  int bucket = hash_name(name);
  symbol->next = symbol_buckets[bucket];
  symbol->live = 1;
  symbol_buckets[bucket] = symbol;
  return symbol;
}

void script_clear_global_symbols() {
  for (stScriptSymbol*& head : symbol_buckets) {
    while (head) {
      stScriptSymbol* next = head->next;
      MemFree(head->name);
      MemFree(head);
      head = next;
    }
  }
}

bool is_reserved_word(const char* name) {
  if (!name) return false;
  for (const char* word : reserved_words) {
    if (strcmp(word, name) == 0) return true;
  }
  return false;
}

int find_macro(const char* name) {
  if (!name) return -1;
  for (const macro_entry* entry = macros; entry; entry = entry->next) {
    if (strcmp(entry->name, name) == 0) return entry->index;
  }
  return -1;
}

int script_define_macro(const char* name) {
  int existing = find_macro(name);
  if (existing >= 0 || !name) return existing;
  macro_entry* entry = static_cast<macro_entry*>(MemAlloc(sizeof(macro_entry)));
  if (!entry) return -1;
  entry->name = MemStrdup(name);
  if (!entry->name) {
    MemFree(entry);
    return -1;
  }
  entry->index = macro_count++;
  entry->next = macros;
  macros = entry;
  return entry->index;
}

void script_clear_macros() {
  while (macros) {
    macro_entry* next = macros->next;
    MemFree(macros->name);
    MemFree(macros);
    macros = next;
  }
  macro_count = 0;
}

int script_parseString(const char*, ...) { return -1; }

FILE** script_file_table() { return script_files; }

void close_script_files() {
  for (FILE*& file : script_files) {
    if (file) fclose(file);
    file = nullptr;
  }
}

stScriptSymbol* FindScriptSymbol(const char* name) {
  if (!name) return nullptr;
  for (stScriptSymbol* symbol = symbol_buckets[hash_name(name)]; symbol; symbol = symbol->next) {
    if (symbol->live && strcmp(symbol->name, name) == 0) return symbol;
  }
  return nullptr;
}

int CheckScriptIdentifier(const char* name) {
  if (!name || !isalpha(static_cast<unsigned char>(name[0]))) return 1;
  for (const char* p = name + 1; *p; ++p) {
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_') return 2;
  }
  if (is_reserved_word(name)) return 5;
  if (FindScriptSymbol(name)) return 4;
  if (find_macro(name) >= 0) return 3;
  return 0;
}
