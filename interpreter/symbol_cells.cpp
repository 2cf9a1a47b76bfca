// Storage of symbols: cells handed out and given back, temporaries, and the
// freeing of a symbol with the code and storage it owns.
#include <cstdio>
#include <cstring>

#include "interpreter/preprocessor.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

namespace {

uint32_t temporary_counter = 0;
int temporaries_made = 0;
// Temporaries in the table: the end of every text removes them, and most
// texts make none, so the count spares that text a walk of every symbol.
uint32_t live_temporaries = 0;

val_t* global_cell(uint32_t index) {
    script_env_t* env = symbol_environment();
    if (!env || index >= env->cell_capacity)
        return nullptr;
    val_t* cells = global_cells_of(env);
    return cells ? cells + index : nullptr;
}

val_t* local_cell(uint32_t index) {
    script_env_t* env = symbol_environment();
    if (!env || index >= env->local_capacity)
        return nullptr;
    val_t* cells = local_cells_of(env);
    return cells ? cells + index : nullptr;
}

// The global cell table grows one cell at a time inside its reservation, so
// its cells never move.
int next_global_cell(script_env_t* env) {
    if (env->free_cell_count > 0)
        return int(env->free_cells[--env->free_cell_count]);
    if (env->cells_used >= env->cell_capacity) {
        if (env->cell_capacity >= max_global_cells) {
            script_error("Too many global variables (at most %u)", unsigned(max_global_cells));
            return -1;
        }
        env->cell_capacity++;
    }
    return int(env->cells_used++);
}

int next_local_cell(script_env_t* env) {
    if (env->local_top >= env->local_capacity) {
        if (env->local_capacity >= max_local_cells) {
            script_error("Too many local variables (at most %u)", unsigned(max_local_cells));
            return -1;
        }
        env->local_capacity++;
    }
    return int(env->local_top++);
}

bool has_constant_flag(const type_node_t* type) {
    return type && (type->qualifiers & qualifier_constant_value);
}

// Frees a file-level aggregate's storage block (its script address is the
// first word of the place that holds it) and clears the place.
void free_aggregate_storage(symbol_t* symbol) {
    val_t* place = has_constant_flag(symbol->type) ? &symbol->value
                                                   : global_cell(uint32_t(symbol->value.ival));
    if (!place || !place->p.p)
        return;
    void* block = script_translate(place->p.p, 1);
    if (block)
        tracked_free(__FILE__, __LINE__, block);
    memset(place, 0, sizeof *place);
    if (place == &symbol->value)
        symbol->value.ival = -1;
}

// {=== Cells of names bound to an address
//
// A name bound with `name @ address` (a game variable, an actor, an actor
// variable) may be taken out of the interpreter while code compiled against
// it lives on: a game's declaration texts stay when the game that declared
// those names is cleared. That code reaches the object through the name's
// cell, so the cell of a removed binding is never handed to another object:
// it is kept, zeroed (the code then meets a null object), for the name, and
// every later binding of the name takes it, which the code then reaches. The
// kept cells are as many as the names ever bound and removed. A text that
// fails leaves no code: a cell its binding took fresh goes back to the free
// list.

const int bound_name_hash_size = 65521;

bool is_bound_name(const symbol_t* symbol) {
    return symbol->level == 1 && symbol->name_space == namespace_ordinary && !symbol->temporary &&
           type_code(symbol->type) == type_code_reference;
}

uint32_t bound_name_hash(const char* name) { return uint32_t(hash_name(name, bound_name_hash_size)); }

// The chain head of a hash: a game may let tens of thousands of names go,
// and each later binding must find its own cell without a walk over them all.
uint32_t& bound_chain_head(script_env_t* env, uint32_t hash) {
    uint32_t* heads = reinterpret_cast<uint32_t*>(env->bound_cells + env->bound_cell_capacity);
    return heads[hash & (2 * env->bound_cell_capacity - 1)];
}

void link_bound_cells(script_env_t* env) {
    if (!env->bound_cells)
        return;
    uint32_t* heads = reinterpret_cast<uint32_t*>(env->bound_cells + env->bound_cell_capacity);
    memset(heads, 0, sizeof(uint32_t) * 2 * env->bound_cell_capacity);
    for (uint32_t i = 0; i < env->bound_cell_count; ++i) {
        uint32_t& head = bound_chain_head(env, env->bound_cells[i].name_hash);
        env->bound_cells[i].next = head;
        head = i + 1;
    }
}

// The entry of the name that `wanted` accepts; null when there is none.
template <typename Wanted>
bound_cell_t* find_bound_cell(script_env_t* env, const char* name, Wanted wanted) {
    if (!env || !env->bound_cells || !name)
        return nullptr;
    uint32_t hash = bound_name_hash(name);
    for (uint32_t link = bound_chain_head(env, hash); link != 0;) {
        bound_cell_t& entry = env->bound_cells[link - 1];
        if (entry.name_hash == hash && wanted(entry) && strcmp(entry.name, name) == 0)
            return &entry;
        link = entry.next;
    }
    return nullptr;
}

// The cell kept for the name, now in use; -1 when none waits.
int take_bound_cell(const char* name) {
    bound_cell_t* entry =
        find_bound_cell(symbol_environment(), name, [](const bound_cell_t& e) { return !e.in_use; });
    if (!entry)
        return -1;
    entry->in_use = 1;
    return int(entry->index);
}

// The name's cell waits for the name again, zeroed; false when the cell is
// not one kept for the name.
bool give_back_bound_cell(const char* name, uint32_t index) {
    bound_cell_t* entry = find_bound_cell(symbol_environment(), name, [index](const bound_cell_t& e) {
        return e.in_use && e.index == index;
    });
    val_t* cell = global_cell(index);
    if (!entry || !cell)
        return false;
    memset(cell, 0, sizeof *cell);
    entry->in_use = 0;
    return true;
}

// Room for one more entry: the block doubles (8 entries at first) and the
// chains are laid again. False when script memory cannot give it.
bool make_room_for_bound_cell(script_env_t* env) {
    if (env->bound_cell_count < env->bound_cell_capacity)
        return true;
    uint32_t capacity = env->bound_cell_capacity ? 2 * env->bound_cell_capacity : 8;
    void* block = tracked_realloc(__FILE__, __LINE__, env->bound_cells,
                                  (sizeof(bound_cell_t) + 2 * sizeof(uint32_t)) * size_t(capacity));
    if (!block)
        return false;
    set_block_mark(__FILE__, __LINE__, block, tracked_mark_keep);
    env->bound_cells = static_cast<bound_cell_t*>(block);
    env->bound_cell_capacity = capacity;
    link_bound_cells(env);
    return true;
}

// Zeroes the cell and keeps it for the name. When the list cannot grow the
// cell is lost to reuse, nothing worse.
void keep_bound_cell(const char* name, uint32_t index) {
    script_env_t* env = symbol_environment();
    val_t* cell = global_cell(index);
    if (!env || !cell)
        return;
    memset(cell, 0, sizeof *cell);
    char* copy = copy_text(name);
    if (!copy || !make_room_for_bound_cell(env)) {
        tracked_free(__FILE__, __LINE__, copy);
        return;
    }
    set_block_mark(__FILE__, __LINE__, copy, tracked_mark_keep);
    uint32_t hash = bound_name_hash(name);
    uint32_t& head = bound_chain_head(env, hash);
    env->bound_cells[env->bound_cell_count] = bound_cell_t{index, hash, copy, 0, head};
    head = ++env->bound_cell_count;
}

// }===

bool gives_cell_back(const symbol_t* symbol) {
    int code = type_code(symbol->type);
    return symbol->level == 1 && symbol->name_space == namespace_ordinary &&
           symbol->value.ival >= 0 && code != type_code_builtin && code != type_code_command &&
           !has_constant_flag(symbol->type) && !(symbol->storage_class & storage_typedef) &&
           (symbol->storage_class & storage_enum_constant) == 0;
}

void free_switch_table(uint32_t handle) {
    switch_table_t* table = switch_table_of_handle(handle);
    if (!table)
        return;
    release_handle(handle);
    tracked_free(__FILE__, __LINE__, table->entries);
    tracked_free(__FILE__, __LINE__, table);
}

// The image a local aggregate's initialiser copies from is made with the
// code and belongs to it alone. Only a block the interpreter made for itself
// is freed: an operand naming anything else (a global cell, a script's own
// block) is not the code's to free.
uint32_t constant_image_address(const instr_t& instruction) {
    return instruction.opcode == op_copy_const_block ? instruction.operand.p.p : 0;
}

void free_constant_image(uint32_t address) {
    void* block = address ? script_translate(address, 1) : nullptr;
    if (block && find_tracked_block(block) >= 0 && !tracked_script_owned(block))
        tracked_free(__FILE__, __LINE__, block);
}

void free_type_handle(uint32_t handle) {
    const void* chain = type_chain_of_handle(handle);
    if (!chain)
        return;
    release_handle(handle);
    free_type_chain(static_cast<type_node_t*>(const_cast<void*>(chain)));
}

void mark_type_chain(const type_node_t* chain, int mark) {
    for (; chain; chain = chain->next)
        set_block_mark(__FILE__, __LINE__, chain, mark);
}

// The code of a defined function and the storage block of a file-level
// aggregate.
void mark_owned_storage(const symbol_t* symbol, int mark) {
    int code = type_code(symbol->type);
    if (symbol->value.ival < 0 && !has_constant_flag(symbol->type))
        return;
    if (code == type_code_function) {
        val_t* cell = global_cell(uint32_t(symbol->value.ival));
        code_t* body = cell ? code_of_handle(cell->uival) : nullptr;
        if (body) {
            set_block_mark(__FILE__, __LINE__, body, mark);
            set_block_mark(__FILE__, __LINE__, body->instructions, mark);
            for (uint32_t i = 0; body->instructions && i < body->count; ++i) {
                uint32_t image = constant_image_address(body->instructions[i]);
                void* block = image ? script_translate(image, 1) : nullptr;
                if (block)
                    set_block_mark(__FILE__, __LINE__, block, mark);
            }
        }
    } else if (symbol->level == 1 &&
               (code == type_code_array || code == type_code_struct || code == type_code_union)) {
        const val_t* place = has_constant_flag(symbol->type)
                                 ? &symbol->value
                                 : global_cell(uint32_t(symbol->value.ival));
        void* block = place && place->p.p ? script_translate(place->p.p, 1) : nullptr;
        if (block)
            set_block_mark(__FILE__, __LINE__, block, mark);
    }
}

}  // namespace

int allocate_cell_index(int level) {
    script_env_t* env = symbol_environment();
    if (!env)
        return -1;
    return level == 1 ? next_global_cell(env) : next_local_cell(env);
}

int assign_symbol_cell(symbol_t* symbol, int level) {
    int index = level == 1 && is_bound_name(symbol) ? take_bound_cell(symbol->name) : -1;
    if (index < 0)
        index = allocate_cell_index(level);
    if (index < 0)
        return 0;
    val_t* cell = level == 1 ? global_cell(uint32_t(index)) : local_cell(uint32_t(index));
    if (!cell)
        return 0;
    symbol->value.ival = index;
    memset(cell, 0, sizeof *cell);
    // A 32-bit word cannot hold the type chain itself: the cell keeps its
    // code.
    cell->aux = uint32_t(type_code(symbol->type));
    return 1;
}

namespace {

// The list of released cells grows by half again, not by one: a roll-back
// releases the cells of a whole text one by one.
bool grow_free_cells(script_env_t* env) {
    uint32_t capacity = env->free_cell_capacity < 16 ? 16 : env->free_cell_capacity + env->free_cell_capacity / 2;
    void* list = tracked_realloc(__FILE__, __LINE__, env->free_cells, sizeof(uint32_t) * capacity);
    if (!list)
        return false;
    set_block_mark(__FILE__, __LINE__, list, tracked_mark_keep);
    env->free_cells = static_cast<uint32_t*>(list);
    env->free_cell_capacity = capacity;
    return true;
}

}  // namespace

void release_global_cell(uint32_t index) {
    script_env_t* env = symbol_environment();
    val_t* cell = global_cell(index);
    if (!env || !cell)
        return;
    memset(cell, 0, sizeof *cell);
    if (env->free_cell_count == env->free_cell_capacity && !grow_free_cells(env))
        return;  // the cell is lost to reuse, nothing worse
    env->free_cells[env->free_cell_count++] = index;
}

symbol_t* make_temporary(int code, int level) {
    char name[32];
    snprintf(name, sizeof name, "__TeMp%u", unsigned(temporary_counter++));
    symbol_t* symbol = insert_symbol(current_namespace(), name, code);
    if (!symbol)
        return nullptr;
    symbol->temporary = 1;
    live_temporaries++;
    if (symbol->value.ival == -1)
        assign_symbol_cell(symbol, level);
    symbol->level = uint16_t(level);
    order_symbol_by_level(symbol);
    temporaries_made++;
    return symbol;
}

symbol_t* make_hidden_tag(int code, int level) {
    char name[32];
    snprintf(name, sizeof name, "__TeMp%u", unsigned(temporary_counter++));
    symbol_t* symbol = insert_symbol(namespace_tags, name, code);
    if (!symbol)
        return nullptr;
    symbol->level = uint16_t(level);
    order_symbol_by_level(symbol);
    return symbol;
}

// The statement's local-area maxima belong to the parser, which records
// them itself before it calls this.
void release_temporaries(int) {
    if (temporaries_made == 0)
        return;
    script_env_t* env = symbol_environment();
    if (env)
        env->local_top = env->local_top > uint32_t(temporaries_made)
                             ? env->local_top - uint32_t(temporaries_made)
                             : 0;
    temporaries_made = 0;
}

int temporaries_pending() { return temporaries_made; }

uint32_t temporary_symbol_count() { return live_temporaries; }

void negate_parameter_offsets(int name_space, int level, int shift) {
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket)
        for (symbol_t* symbol = symbol_bucket(bucket);
             symbol && symbol->name_space == name_space && symbol->level == level;
             symbol = symbol->next)
            symbol->value.ival = -shift - symbol->value.ival;
}

void drop_released_cells_from(uint32_t first) {
    script_env_t* env = symbol_environment();
    if (!env)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < env->free_cell_count; ++i)
        if (env->free_cells[i] < first)
            env->free_cells[kept++] = env->free_cells[i];
    env->free_cell_count = kept;
    kept = 0;
    for (uint32_t i = 0; i < env->bound_cell_count; ++i) {
        if (env->bound_cells[i].index < first)
            env->bound_cells[kept++] = env->bound_cells[i];
        else
            tracked_free(__FILE__, __LINE__, env->bound_cells[i].name);
    }
    env->bound_cell_count = kept;
    link_bound_cells(env);
}

namespace {

// A removed binding's cell: kept for the name when code compiled against it
// may live on, else back to the free list.
void release_symbol_storage(symbol_t* symbol, bool code_may_outlive_it) {
    forget_symbol_changes(symbol);
    if (symbol->temporary && live_temporaries > 0)
        live_temporaries--;
    int code = type_code(symbol->type);
    if (code == type_code_function) {
        free_function_code(symbol);
    } else if (symbol->level == 1 && symbol->value.ival != -1 &&
               (code == type_code_array || code == type_code_struct || code == type_code_union)) {
        free_aggregate_storage(symbol);
    }
    uint32_t index = uint32_t(symbol->value.ival);
    if (!gives_cell_back(symbol)) {
        // no cell of its own
    } else if (!is_bound_name(symbol)) {
        release_global_cell(index);
    } else if (!give_back_bound_cell(symbol->name, index)) {
        if (code_may_outlive_it)
            keep_bound_cell(symbol->name, index);
        else
            release_global_cell(index);
    }
    free_type_chain(symbol->type);
    free_replaced_types(symbol);
    tracked_free(__FILE__, __LINE__, symbol);  // its name with it
}

}  // namespace

void free_symbol(symbol_t* symbol) { release_symbol_storage(symbol, true); }

void free_rolled_back_symbol(symbol_t* symbol) { release_symbol_storage(symbol, false); }

void free_code_constants(code_t* code) {
    if (!code || !code->instructions)
        return;
    for (uint32_t i = 0; i < code->count; ++i) {
        const instr_t& instruction = code->instructions[i];
        if (instruction.opcode == op_switch_jump)
            free_switch_table(instruction.operand.uival);
        else if (instruction.opcode == op_set_arg_type)
            free_type_handle(instruction.operand.uival);
        else
            free_constant_image(constant_image_address(instruction));
    }
}

void free_code_label_lists(code_t* code) {
    if (!code)
        return;
    free_label_list(code->labels);
    free_label_list(code->gotos);
    code->labels = nullptr;
    code->gotos = nullptr;
}

void free_function_code(symbol_t* symbol) {
    if (symbol->value.ival < 0)
        return;
    val_t* cell = global_cell(uint32_t(symbol->value.ival));
    if (!cell)
        return;
    free_code_handle(cell->uival);
    memset(cell, 0, sizeof *cell);
}

void free_code_handle(uint32_t handle) {
    code_t* code = code_of_handle(handle);
    if (!code)
        return;
    release_handle(handle);
    free_code_constants(code);
    free_code_block(code);
    tracked_free(__FILE__, __LINE__, code);
}

void mark_interpreter_memory(int mark) {
    mark_preprocessor_memory(mark);
    script_env_t* env = symbol_environment();
    if (env && env->free_cells)
        set_block_mark(__FILE__, __LINE__, env->free_cells, mark);
    if (env && env->bound_cells) {
        set_block_mark(__FILE__, __LINE__, env->bound_cells, mark);
        for (uint32_t i = 0; i < env->bound_cell_count; ++i)
            set_block_mark(__FILE__, __LINE__, env->bound_cells[i].name, mark);
    }
    mark_symbol_index(mark);
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket)
        for (symbol_t* symbol = symbol_bucket(bucket); symbol; symbol = symbol->next) {
            set_block_mark(__FILE__, __LINE__, symbol, mark);  // its name with it
            mark_type_chain(symbol->type, mark);
            mark_replaced_types(symbol, mark);
            mark_owned_storage(symbol, mark);
        }
}

}  // namespace interp
