// Undo of changes made in place to symbols older than the text that changes
// them (see symbol_table.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include "interpreter/compiler_internal.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"

namespace interp {

namespace {

struct symbol_change_t {
    symbol_t* symbol;
    symbol_t earlier;          // the fields before the text's first change
    val_t earlier_cell;        // a defined function's cell: its code handle
    uint32_t earlier_handle;   // the function's own handle, which a new
                               // definition takes over
    uint32_t item;             // item mark when recorded
    // Set when the record is of a structure body filled in place (the tag
    // was declared before): the structure information as it was.
    struct_info_t* filled;
    struct_info_t earlier_struct;
};

struct text_floor_t {
    uint32_t symbol_mark;  // symbols from here on are the text's own
    uint32_t item_mark;    // records from here on are the text's
};

std::vector<symbol_change_t> changes;
std::vector<text_floor_t> floors;
// Symbols below this id existed when the reset marks were saved.
uint32_t reset_symbol_mark = 0;

val_t* cell_at(int index) {
    script_env_t* env = symbol_environment();
    if (!env || index < 0 || uint32_t(index) >= env->cell_capacity)
        return nullptr;
    val_t* cells = global_cells_of(env);
    return cells ? cells + index : nullptr;
}

// The cell of a defined function holds its code handle.
val_t* code_cell(const symbol_t* symbol) {
    return type_code(symbol->type) == type_code_function ? cell_at(symbol->value.ival) : nullptr;
}

uint32_t code_handle(const symbol_t* symbol) {
    const val_t* cell = code_cell(symbol);
    return cell ? cell->uival : 0;
}

bool holds_global_cell(const symbol_t* symbol) {
    int code = type_code(symbol->type);
    return symbol->level == 1 && symbol->name_space == namespace_ordinary && symbol->value.ival >= 0 &&
           code != type_code_builtin && code != type_code_command && !(symbol->storage_class & storage_typedef) &&
           !(symbol->storage_class & storage_enum_constant) &&
           !(symbol->type && (symbol->type->qualifiers & qualifier_constant_value));
}

const symbol_change_t* change_of_current_text(const symbol_t* symbol) {
    uint32_t floor = floors.empty() ? 0 : floors.back().item_mark;
    for (size_t i = changes.size(); i-- > 0;) {
        if (changes[i].item < floor)
            break;
        if (changes[i].symbol == symbol && !changes[i].filled)
            return &changes[i];
    }
    return nullptr;
}

// Frees what only the record keeps: the earlier parts the symbol no longer
// uses.
void release_earlier_parts(const symbol_change_t& change) {
    if (change.filled)
        return;  // an unfilled structure owns nothing
    const symbol_t* symbol = change.symbol;
    if (change.earlier.type != symbol->type)
        keep_replaced_type(symbol, change.earlier.type);
    if (change.earlier_cell.uival && change.earlier_cell.uival != code_handle(symbol))
        free_code_handle(change.earlier_cell.uival);
}

// The members the text gave a structure go; it is incomplete again.
void restore_structure(const symbol_change_t& change) {
    struct_info_t* info = change.filled;
    for (uint32_t i = 0; i < info->member_count; ++i) {
        if (info->member_types)
            free_type_chain(info->member_types[i]);
        if (info->member_names)
            tracked_free(__FILE__, __LINE__, info->member_names[i]);
    }
    tracked_free(__FILE__, __LINE__, info->member_types);
    tracked_free(__FILE__, __LINE__, info->member_names);
    tracked_free(__FILE__, __LINE__, info->member_offsets);
    *info = change.earlier_struct;
}

// Frees what the text gave the symbol and puts the earlier fields back.
void restore_symbol(const symbol_change_t& change) {
    if (change.filled)
        return restore_structure(change);
    symbol_t* symbol = change.symbol;
    uint32_t handle = code_handle(symbol);
    if (handle && handle != change.earlier_cell.uival)
        free_code_handle(handle);
    if (symbol->value.ival != change.earlier.value.ival && holds_global_cell(symbol))
        release_global_cell(uint32_t(symbol->value.ival));
    if (symbol->type != change.earlier.type) {
        // The function's own handle goes back to the earlier type below.
        func_info_t* info = function_info(symbol->type);
        if (info && change.earlier_handle && info->handle == change.earlier_handle)
            info->handle = 0;
        free_type_chain(symbol->type);
    }
    // Types the text replaced are its own: only its symbols borrowed them.
    free_types_replaced_since(symbol, change.item);
    // The links are the table's present order, not the recorded one; the
    // recorded sources go back through the source rings.
    symbol_t* next = symbol->next;
    symbol_t* next_of_name = symbol->next_of_name;
    symbol_t* source_prev = symbol->source_prev;
    symbol_t* source_next = symbol->source_next;
    const char* source = symbol->source_name;
    const char* previous = symbol->previous_source;
    *symbol = change.earlier;
    symbol->next = next;
    symbol->next_of_name = next_of_name;
    symbol->source_prev = source_prev;
    symbol->source_next = source_next;
    const char* earlier_source = symbol->source_name;
    const char* earlier_previous = symbol->previous_source;
    symbol->source_name = source;
    symbol->previous_source = previous;
    set_symbol_sources(symbol, earlier_source, earlier_previous);
    val_t* cell = code_cell(symbol);
    if (cell && change.earlier_cell.uival)
        *cell = change.earlier_cell;
    func_info_t* info = function_info(symbol->type);
    if (info && change.earlier_handle)
        info->handle = change.earlier_handle;
    order_symbol_by_level(symbol);
}

// A symbol older than the reset marks keeps the state it had at the marks
// (its first record since then) for a reset; anything else recorded is
// given up.
bool kept_for_reset(const symbol_change_t& change, size_t index) {
    // The id the symbol had then: a text that takes a symbol over gives it a
    // new one.
    uint32_t id = change.filled ? change.symbol->id : change.earlier.id;
    if (id >= reset_symbol_mark)
        return false;
    for (size_t i = 0; i < index; ++i)
        if (changes[i].symbol == change.symbol && !changes[i].filled == !change.filled)
            return false;
    return true;
}

}  // namespace

void begin_symbol_changes(uint32_t symbol_mark, uint32_t item_mark) {
    floors.push_back({symbol_mark, item_mark});
}

void end_symbol_changes() {
    if (!floors.empty())
        floors.pop_back();
    // A host run (a script's code run outside any text) may be inside an
    // earlier body: it goes at the end of a text run with nothing running.
    if (!floors.empty() || vm_nesting_count() > 0)
        return;
    // Nothing but a reset can roll these texts back any more.
    std::vector<symbol_change_t> kept;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (kept_for_reset(changes[i], i))
            kept.push_back(changes[i]);
        else
            release_earlier_parts(changes[i]);
    }
    changes.swap(kept);
}

void set_symbol_reset_mark(uint32_t symbol_mark) {
    // Records of texts under way stay; the others served the old marks.
    uint32_t active = floors.empty() ? UINT32_MAX : floors.front().item_mark;
    std::vector<symbol_change_t> kept;
    for (const symbol_change_t& change : changes) {
        if (change.item >= active)
            kept.push_back(change);
        else
            release_earlier_parts(change);
    }
    changes.swap(kept);
    reset_symbol_mark = symbol_mark;
}

void record_symbol_change(symbol_t* symbol) {
    if (!symbol || floors.empty() || symbol->id >= floors.back().symbol_mark)
        return;
    if (change_of_current_text(symbol))
        return;  // what it has now is the text's own
    symbol_change_t change = {};
    change.symbol = symbol;
    change.earlier = *symbol;
    const val_t* cell = code_cell(symbol);
    if (cell)
        change.earlier_cell = *cell;
    const func_info_t* info = function_info(symbol->type);
    change.earlier_handle = info && !info->builtin ? info->handle : 0;
    change.item = next_item_number();
    changes.push_back(change);
}

void record_structure_fill(const symbol_t* tag, struct_info_t* info) {
    // A structure with members is complete and never filled again.
    if (!tag || !info || info->member_count || floors.empty() || tag->id >= floors.back().symbol_mark)
        return;
    symbol_change_t change = {};
    change.symbol = const_cast<symbol_t*>(tag);
    change.item = next_item_number();
    change.filled = info;
    change.earlier_struct = *info;
    changes.push_back(change);
}

int symbol_type_kept_for_undo(const symbol_t* symbol) {
    for (const symbol_change_t& change : changes)
        if (change.symbol == symbol && !change.filled && change.earlier.type == symbol->type)
            return 1;
    return 0;
}

int symbol_code_kept_for_undo(const symbol_t* symbol) {
    uint32_t handle = code_handle(symbol);
    if (!handle)
        return 0;
    for (const symbol_change_t& change : changes)
        if (change.symbol == symbol && !change.filled && change.earlier_cell.uival == handle)
            return 1;
    return 0;
}

void undo_symbol_changes(uint32_t item_mark) {
    while (!changes.empty() && changes.back().item >= item_mark) {
        symbol_change_t change = changes.back();
        changes.pop_back();
        restore_symbol(change);
    }
}

void forget_symbol_changes(const symbol_t* symbol) {
    for (size_t i = changes.size(); i-- > 0;) {
        if (changes[i].symbol != symbol)
            continue;
        release_earlier_parts(changes[i]);
        changes.erase(changes.begin() + long(i));
    }
}

uint32_t pending_symbol_changes() { return uint32_t(changes.size()); }

}  // namespace interp
