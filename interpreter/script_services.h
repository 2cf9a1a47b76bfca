// The few interpreter services that the foundation and the game controller
// use: the global symbol table and reserved words (to test and find script
// identifiers), the macro table, the entry point for declaration texts and
// the table of files opened by scripts.
//
// These are the interpreter's embedding interface. Until the compiler is
// wired to them they hold what the callers need now: a symbol and a macro
// table that can be filled and searched, the language's keywords, and a
// declaration entry point that reports that nothing could be compiled.
#pragma once

#include <cstdio>

// Buckets of the global symbol table.
constexpr int kScriptSymbolBuckets = 101;
// Slots of the table of files opened by scripts.
constexpr int kScriptFileSlots = 16;

struct stScriptSymbol {
  char* name;
  stScriptSymbol* next;
  int live;
};

// Bucket index of a name in the global symbol table (0 .. 100).
int hash_name(const char* name);
// Head of a bucket of the global symbol table; null for an empty bucket or an
// index out of range.
stScriptSymbol* script_symbol_bucket(int index);
// Adds a live global symbol at the head of its bucket; null when memory is
// short. The table owns it.
stScriptSymbol* script_add_global_symbol(const char* name);
// Empties the global symbol table.
void script_clear_global_symbols();

// True when the name is a keyword of the script language (C).
bool is_reserved_word(const char* name);

// Index of a defined macro of that name, or -1.
int find_macro(const char* name);
// Defines a macro name; its index, or -1 when memory is short.
int script_define_macro(const char* name);
void script_clear_macros();

// Formats a declaration text in the manner of printf and compiles and runs
// it in the global environment. 0 on success; -1 when it could not be run
// (no compiler is attached yet).
int script_parseString(const char* format, ...);

// The 16 slots of files opened by scripts (null when free).
FILE** script_file_table();
// Closes every file open in the table and frees its slot.
void close_script_files();

// The live global symbol of that name, or null.
stScriptSymbol* FindScriptSymbol(const char* name);
// 1 when the first character is not a letter, 2 when a later one is not a
// letter, digit or '_', 5 for a keyword, 4 for an existing symbol, 3 for an
// existing macro, else 0.
int CheckScriptIdentifier(const char* name);

// The declaration flag: 1 while the controller's declaration texts run.
extern int script_declaring;
