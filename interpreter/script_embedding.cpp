// The interpreter's embedding interface (see script_embedding.h): each call
// forwards to the part of the interpreter that does the work.
#include "interpreter/script_embedding.h"

#include <cstdarg>

#include "interpreter/code_block.h"
#include "interpreter/peephole.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_compiler.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_lib_access.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_library.h"
#include "interpreter/script_messages.h"
#include "interpreter/script_services.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"
#include "interpreter/vm.h"
#include "interpreter/vm_handles.h"

using namespace interp;

// {=== Symbols as the host sees them

namespace {

// The declared ordinary symbol of a name (not a placeholder the lexer made).
symbol_t* declared_symbol(const char* name) {
    // A null name gets null without a lookup. A symbol the lexer only met still carries the
    // undeclared type code and is refused as well.
    symbol_t* symbol = name ? lookup_symbol(namespace_ordinary, name) : nullptr;
    if (!symbol || type_code(symbol->type) == type_code_undeclared)
        return nullptr;
    return symbol;
}

// A variable bound to a whole structure: a reference to a struct.
bool is_structure_reference(const symbol_t* symbol) {
    // Only a reference whose next type node is a struct counts. A pointer to a struct, a reference
    // to anything else, or a null symbol all give false.
    if (!symbol || type_code(symbol->type) != type_code_reference)
        return false;
    const type_node_t* target = symbol->type->next;
    return target && type_code(target) == type_code_struct;
}

// The global cell a symbol names, null when its index is outside the table.
val_t* global_cell_of(const symbol_t* symbol) {
    // An ordinary variable's value.ival is its index into the global cell table. With no
    // environment, no table, a negative index, or one at or past cell_capacity, the answer is
    // null.
    script_env_t* env = script_environment();
    val_t* cells = env ? global_cells_of(env) : nullptr;
    if (!cells || symbol->value.ival < 0 || uint32_t(symbol->value.ival) >= env->cell_capacity)
        return nullptr;
    return cells + symbol->value.ival;
}

}  // namespace

// }===

// {=== Start, compile and run

bool interp_start() { return create_script_environment() != nullptr; }

int interp_compile(const char* text) { return run_script_text(text); }

int interp_compile_named(const char* text, const char* source_name) {
    return run_named_script_text(text, source_name);
}

// The variable arguments are gathered here and handed on as one va_list, which is ended before the
// result is returned.
int interp_compile_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = script_parse_format(format, arguments);
    va_end(arguments);
    return result;
}

void interp_set_top_level_runs(bool run) { execute_top_level = run ? 1 : 0; }
bool interp_top_level_runs() { return execute_top_level != 0; }
void interp_set_declaring(bool declaring) { script_declaring = declaring ? 1 : 0; }

void interp_save_reset_marks() { save_reset_marks(); }
void interp_forget_captured_code() { forget_captured_code(); }

bool interp_find_function(const char* name, uint32_t* cell, uint32_t* handle) {
    *cell = 0;
    *handle = 0;
    // Both outputs were zeroed first, so every false answer leaves them 0. A symbol without a body
    // is not a runnable function.
    symbol_t* symbol = FindScriptSymbol(name);
    if (!symbol || !symbol->has_body)
        return false;
    // The function's global cell holds its code handle in uival. The body is optimised in place on
    // each find, then the cell index and handle are handed back as the pair interp_run_function
    // checks.
    val_t* code_cell = global_cell_of(symbol);
    if (!code_cell)
        return false;
    code_t* body = code_of_handle(code_cell->uival);
    if (!body)
        return false;
    optimise_code(body);
    *cell = uint32_t(symbol->value.ival);
    *handle = code_cell->uival;
    return true;
}

void interp_run_function(uint32_t cell, uint32_t handle) {
    // A zero handle is what a failed interp_find_function leaves, so nothing runs.
    if (!handle)
        return;
    script_env_t* env = script_environment();
    val_t* cells = env ? global_cells_of(env) : nullptr;
    // The function may have been replaced or removed since it was found.
    if (!cells || cell >= env->cell_capacity || cells[cell].uival != handle)
        return;
    code_t* body = code_of_handle(handle);
    if (!body)
        return;
    // The current block's count, capacity and instructions are saved and the body's borrowed for
    // the run, then put back. A compilation or outer run that called in through a builtin then
    // continues with its own block.
    code_t saved = env->code;
    env->code.count = body->count;
    env->code.capacity = body->capacity;
    env->code.instructions = body->instructions;
    vm_execute(env);
    env->code.count = saved.count;
    env->code.capacity = saved.capacity;
    env->code.instructions = saved.instructions;
}

// }===

// {=== Names

bool interp_symbol_declared(const char* name) { return FindScriptSymbol(name) != nullptr; }

bool interp_tag_declared(const char* name) { return lookup_symbol(namespace_tags, name) != nullptr; }

interp_symbol_kind_t interp_symbol_kind(const char* name) {
    const symbol_t* symbol = declared_symbol(name);
    if (!symbol)
        return interp_symbol_none;
    return is_structure_reference(symbol) ? interp_symbol_structure_reference : interp_symbol_other;
}

bool interp_refers_to_type(const char* variable, const char* type_name) {
    const symbol_t* symbol = declared_symbol(variable);
    const symbol_t* type = declared_symbol(type_name);
    // Both names go through declared_symbol, so an undeclared variable or type name gives false.
    // The reference target's struct info is compared with that of the type's present declaration,
    // so a struct the typedef named before a redefinition no longer matches.
    if (!type || !is_structure_reference(symbol))
        return false;
    return type_struct_info(symbol->type->next) == type_struct_info(type->type);
}

val_t* interp_reference_cell(const char* name) {
    const symbol_t* symbol = declared_symbol(name);
    // Only symbols at level 1 or below are considered. Typedefs and enumeration constants are
    // skipped, and only pointer or reference types reach the cell lookup.
    if (!symbol || symbol->level > 1)
        return nullptr;
    if (symbol->storage_class & (storage_typedef | storage_enum_constant))
        return nullptr;
    int code = type_code(symbol->type);
    if (code != type_code_reference && code != type_code_pointer)
        return nullptr;
    return global_cell_of(symbol);
}

void interp_forget_global(const char* name) {
    symbol_t* symbol = lookup_symbol(namespace_ordinary, name);
    // The lookup is direct rather than through declared_symbol, so a placeholder the lexer made is
    // deleted too. Builtins and symbols above level 1 are kept.
    if (symbol && symbol->level <= 1 && type_code(symbol->type) != type_code_builtin)
        delete_symbol(symbol);
}

void interp_forget_source(const char* source_name) {
    // An unknown source name changes nothing. Otherwise the symbols, then the macros recorded
    // under it go, and the name itself is removed last.
    if (!has_source_name(source_name))
        return;
    remove_symbols_of_source(source_name);
    remove_macros_of_source(source_name);
    remove_source_name(source_name);
}

void interp_forget_sources(const char* const* source_names, uint32_t count) {
    // With zero or one name, or when the block cannot be had, each name goes through
    // interp_forget_source alone. The batch walks are only used for two or more names.
    void* block = count > 1 ? tracked_malloc(__FILE__, __LINE__, sizeof(char*) * count) : nullptr;
    if (!block) {
        for (uint32_t i = 0; i < count; ++i)
            interp_forget_source(source_names[i]);
        return;
    }
    // The stored copies (null for a name not listed); one name is one copy.
    char** stored = static_cast<char**>(block);
    for (uint32_t i = 0; i < count; ++i)
        stored[i] = const_cast<char*>(stored_source_name(source_names[i]));
    // The three batch walks keep the single-name order: symbols, macros, then the stored names.
    // The block holding the copies is freed afterwards.
    remove_symbols_of_sources(stored, count);
    remove_macros_of_sources(stored, count);
    remove_stored_source_names(stored, count);
    tracked_free(__FILE__, __LINE__, block);
}

bool interp_is_reserved_word(const char* name) { return is_reserved_word(name) != 0; }

void interp_define_macro(const char* definition) { define_macro_option(definition); }

bool interp_macro_defined(const char* name) { return find_macro(name) >= 0; }

void interp_remove_macro(const char* name) {
    // find_macro answers an index, negative when the name is no macro, and the removal takes that
    // same index.
    int macro = find_macro(name);
    if (macro >= 0)
        remove_macro_at(macro);
}

// }===

// {=== Builtins

uint32_t interp_add_builtin(const char* name, builtin_fn function) {
    return script_add_builtinfunc(name, function);
}

void interp_register_library() { register_script_library(); }

uint32_t interp_stdio_file_struct_size() { return script_stdio_settings().file_struct_size; }

val_t interp_int_result(int32_t value) { return int_value(value); }
val_t interp_double_result(double value) { return double_value(value); }
val_t interp_pointer_result(const ptr_t& pointer) { return pointer_result(pointer); }
val_t interp_null_pointer_result() { return null_pointer_result(); }

script_text_t interp_text_at(const ptr_t& pointer) { return script_text(pointer); }
script_text_t interp_text_within(const ptr_t& pointer, uint32_t longest) {
    return script_text_within(pointer, longest);
}

unsigned char* interp_area_bytes(const ptr_t& pointer, uint32_t count) {
    return script_area_bytes(pointer, count);
}

// }===

script_addr_t interp_memory_ceiling_address() { return tvkMaxGameMem.script_address(); }

// {=== Messages, hooks and settings

void interp_set_message_callback(message_callback_t callback) { set_message_callback(callback); }
void interp_set_hooks(const vm_hooks_t& hooks) { set_vm_hooks(hooks); }
vm_stop_poll_t interp_set_stop_poll(vm_stop_poll_t poll) { return set_vm_stop_poll(poll); }
bool interp_builtin_work(uint64_t bytes) { return vm_builtin_work(bytes); }
void interp_set_game_mode_query(int (*query)()) { set_tracked_game_mode_query(query); }

void interp_set_function_prototype_reporter(void (*reporter)(const char* prototype)) {
    set_function_prototype_reporter(reporter);
}

bool interp_use_handheld_stdio() { return set_script_stdio_settings(handheld_stdio_settings); }

void interp_end_program_when_memory_exhausted() {
    set_tracked_exhaustion_policy(tracked_exhaustion_ends_program);
}

void interp_close_script_files() { close_script_files(); }

// }===
