// The interpreter's embedding services (see script_services.h).
#include "interpreter/script_services.h"

#include <cctype>
#include <cstring>

#include "interpreter/script_lib_file.h"

namespace interp {

int script_declaring = 0;

namespace {

// Live means an ordinary identifier with a declared type, so a tag of the same name or a name the
// lexer only met is passed over.
bool is_live(const symbol_t* symbol) {
    return symbol->name_space == namespace_ordinary && type_code(symbol->type) != type_code_undeclared;
}

}  // namespace

void close_script_files() { close_all_script_files(); }

symbol_t* FindScriptSymbol(const char* name) {
    return first_symbol_of_name(name, is_live);
}

int CheckScriptIdentifier(const char* name) {
    // A null name returns 1, like one starting with a digit or '_'.
    if (!name || !isalpha(static_cast<unsigned char>(name[0])))
        return 1;
    for (const char* p = name + 1; *p; ++p)
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return 2;
    if (is_reserved_word(name))
        return 5;
    // Symbols are checked before macros, so a name that is both returns 4.
    if (FindScriptSymbol(name))
        return 4;
    if (find_macro(name) >= 0)
        return 3;
    return 0;
}

}  // namespace interp
