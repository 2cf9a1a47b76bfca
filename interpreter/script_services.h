// The interpreter services behind the embedding interface
// (script_embedding.h): the global symbol table and reserved words (to test
// and find script identifiers), the macro table, the entry point for
// declaration texts and the table of files opened by scripts. The tables
// themselves are the compiler's own (symbol_table.h, preprocessor.h,
// script_driver.h); this header gathers what the embedding needs.
#ifndef TVK_INTERPRETER_SCRIPT_SERVICES_H
#define TVK_INTERPRETER_SCRIPT_SERVICES_H

#include <cstdio>

#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/symbol_table.h"

namespace interp {

// Buckets of the global symbol table.
constexpr int kScriptSymbolBuckets = symbol_bucket_count;
// Closes every file scripts opened (the library's table, script_lib_file.h)
// and frees their handles; called when play is left.
void close_script_files();

// The live global symbol of that name, or null: an ordinary identifier that
// was declared (an identifier the lexer only met is not live).
symbol_t* FindScriptSymbol(const char* name);
// 1 when the first character is not a letter, 2 when a later one is not a
// letter, digit or '_', 5 for a keyword, 4 for an existing symbol, 3 for an
// existing macro, else 0.
int CheckScriptIdentifier(const char* name);

// The declaration flag: 1 while the controller's declaration texts run. The
// top-level statements of texts compiled meanwhile run even when
// execute_top_level is 0.
extern int script_declaring;

}  // namespace interp

#endif
