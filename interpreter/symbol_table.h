// The symbol table: every name the interpreter knows (variables, functions,
// builtins, typedefs, enumeration constants, tags, interactive commands, and
// identifiers the lexer met that nobody declared yet) in one hash table of
// 101 buckets.
//
// Invariant: every bucket is ordered by non-increasing scope level, so the
// innermost declarations come first and leaving a scope only cuts symbols
// from the bucket heads. Within a level the newest symbol comes first.
//
// Symbols are bookkeeping and live in native tracked memory. What scripts can
// address (the cells of globals and statics) lies in the environment's cell
// areas in script memory; a symbol names its cell by index, and the cell
// areas never move, so a declaration made while a script runs leaves no
// dangling pointer. A cell is zeroed whole when it is handed out and when it
// is given back.
//
// Main thread only.
#ifndef TVK_INTERPRETER_SYMBOL_TABLE_H
#define TVK_INTERPRETER_SYMBOL_TABLE_H

#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/script_env.h"
#include "interpreter/type_model.h"

namespace interp {

const int symbol_bucket_count = 101;

// Storage classes.
enum : uint8_t {
    storage_auto = 1,
    storage_static = 2,
    storage_register = 4,
    storage_typedef = 8,
    storage_extern = 16,
    storage_private = 0x40,  // static at file level: the defining source's own
    storage_enum_constant = 128
};

// Namespaces.
enum : uint8_t {
    namespace_commands = 0,
    namespace_ordinary = 1,
    namespace_tags = 2
};

struct symbol_t {
    uint32_t id;                  // from the symbol counter; marks compare it
    symbol_t* next;               // next symbol of the bucket
    char* name;
    uint8_t storage_class;
    uint16_t level;               // 1 file level, deeper scopes more (blocks nest
                                  // as deep as the compiler's nesting bound lets them)
    uint8_t name_space;
    uint8_t has_body;             // a function definition stored its code
    uint8_t temporary;            // made by make_temporary
    type_node_t* type;
    val_t value;                  // cell index (-1 none), handle or constant
    const char* previous_source;  // the source before the last claim
    const char* source_name;      // shared copy from the source-name table
    // The next symbol of the same name further down the bucket, and the
    // name's hash: the name index finds the first of them at once.
    symbol_t* next_of_name;
    uint32_t name_hash;
    // The other symbols of the same source in the table, in a ring (null
    // outside the table): the removal of a source visits only its own.
    symbol_t* source_prev;
    symbol_t* source_next;
};

// The environment whose cells symbols take (set by the compile driver).
void set_symbol_environment(script_env_t* env);
script_env_t* symbol_environment();

// Hashing: h = c + 2h over the bytes as signed values, then the remainder of
// h taken as unsigned.
int hash_name(const char* name, int size = symbol_bucket_count);
symbol_t* symbol_bucket(int index);

symbol_t* insert_symbol(int name_space, const char* name, int type_code);
symbol_t* lookup_symbol(int name_space, const char* name);
// Set by a look-up that passed over another source's private symbol.
int private_name_skipped();
symbol_t* find_private_symbol_elsewhere(int name_space, const char* name);
// The first symbol of the name, in bucket order, that `accept` takes; null
// when none does.
symbol_t* first_symbol_of_name(const char* name, bool (*accept)(const symbol_t*));
void unlink_symbol(symbol_t* symbol);
void order_symbol_by_level(symbol_t* symbol);
int claim_symbol_for_source(symbol_t* symbol);
// 1 when the symbol was made or last claimed by the input being read.
int symbol_of_current_source(const symbol_t* symbol);
// The chain it replaces goes to keep_replaced_type, unless a change record
// holds it for a roll-back.
void set_symbol_type(symbol_t* symbol, type_node_t* type);
// Replaced type chains. The structure and function records that the chain
// of a typedef name or a tag owns are lent to every type declared with it
// (an object of the typedef, a member, a parameter): a chain the name no
// longer has stays with the symbol, freed with it (free_symbol), so that no
// declaration, accepted or refused, leaves a borrower with a freed record.
// Any other chain, and one that owns no record, is freed at once.
void keep_replaced_type(const symbol_t* symbol, type_node_t* chain);
// Frees the chains kept for the symbol since that item mark (a text rolled
// back gives them up with the types it gave the symbol), or all of them.
void free_types_replaced_since(const symbol_t* symbol, uint32_t item_mark);
void free_replaced_types(const symbol_t* symbol);
void mark_replaced_types(const symbol_t* symbol, int mark);
// Chains kept (for tests).
uint32_t replaced_type_count();
// Gives the symbol its source and previous source (and, in the table, the
// ring of that source).
void set_symbol_sources(symbol_t* symbol, const char* source, const char* previous);
void reset_builtin_symbol(symbol_t* symbol);

// The namespace the lexer looks identifiers up in (1 unless the parser
// switched it).
void set_current_namespace(int name_space);
int current_namespace();

// Cells. -1 when the area is full (after reporting).
int allocate_cell_index(int level);
// 1 when the symbol got a cell.
int assign_symbol_cell(symbol_t* symbol, int level);
// Gives a global cell back to the free list, zeroed. (free_symbol keeps the
// cell of a name bound to an address for that name instead.)
void release_global_cell(uint32_t index);
// Forgets released cells from that index on (the table was cut back there).
void drop_released_cells_from(uint32_t first);

// Temporaries.
symbol_t* make_temporary(int type_code, int level);
// The tag of an untagged structure or union, under a name no text can
// write: a tag names a type and holds no value, so it takes no cell (one
// at file level would count against the global names).
symbol_t* make_hidden_tag(int type_code, int level);
void release_temporaries(int result);
int temporaries_pending();
// Temporaries made and not yet freed.
uint32_t temporary_symbol_count();
void negate_parameter_offsets(int name_space, int level, int shift);

// Removal.
uint32_t symbol_mark();
// Takes back what a failed text declared: nothing it compiled lives on.
// Inside a log (below) and for a mark the log covers, it walks only the
// buckets that took symbols since the mark; otherwise the whole table.
void remove_symbols_from_mark(uint32_t mark);
// The driver brackets each text with these (nested texts too; only the
// outermost pair counts): between them the table notes where each id went.
void begin_symbol_log();
void end_symbol_log();
// Symbols the removal walks have looked at since the start (for tests that
// count the work of a removal).
uint64_t symbol_removal_steps();
void remove_symbols_of_source(const char* source_name);
// The same for many stored source names at once, in one walk of the table;
// the symbols are freed in the order one call a name would free them in.
void remove_symbols_of_sources(const char* const* stored_names, uint32_t count);
// A stored source name is about to be freed: symbols that still carry it
// (names a text only mentioned outlive the removal of its symbols) take a
// constant name instead, so nothing reads the freed copy.
void forget_source_name(const char* stored_name);
void remove_symbols_of_level(int level);
void remove_temporary_symbols();
void delete_symbol(symbol_t* symbol);
void free_symbol(symbol_t* symbol);
// As free_symbol, for a symbol of a text that failed: a cell its binding took
// fresh goes back to the free list, one kept for its name goes back to it.
void free_rolled_back_symbol(symbol_t* symbol);
// Symbols in the table (for tests and roll-back checks).
uint32_t symbol_count();

// Compiled code owned by symbols.
void free_function_code(symbol_t* symbol);
// Releases a code handle with the block it names (nothing for another kind).
void free_code_handle(uint32_t handle);
void free_code_constants(code_t* code);
void free_code_label_lists(code_t* code);

void mark_interpreter_memory(int mark);
// Gives the table's own index that tracked-memory mark.
void mark_symbol_index(int mark);

// Undo of changes made in place. A text may change a symbol an earlier text
// made: a function defined again, a prototype given its body, a name the
// lexer met earlier declared now, a structure declared earlier given its
// body. A roll-back frees everything the failed
// text allocated, so the symbol's earlier fields and what they own (type
// chain, code handle) are recorded before the first change and stay alive:
// a roll-back puts them back and frees only what the text made; once the
// outermost text is done they are freed, except the first record of a
// symbol older than the reset marks, kept until a reset puts it back or new
// reset marks are saved. Symbols the text made itself are not recorded (the
// roll-back removes them whole).
//
// The driver brackets each text (nested texts included) with begin and end.
void begin_symbol_changes(uint32_t symbol_mark, uint32_t item_mark);
void end_symbol_changes();
// New reset marks: symbols below that id are the ones a reset keeps.
void set_symbol_reset_mark(uint32_t symbol_mark);
// Call before changing a symbol in place (set_symbol_type does).
void record_symbol_change(symbol_t* symbol);
// Call before filling in place the body of a structure whose tag was
// declared before (incomplete until now).
void record_structure_fill(const symbol_t* tag, struct_info_t* info);
// 1 while the symbol's current type chain or code handle belongs to a record
// (it must not be freed when replaced).
int symbol_type_kept_for_undo(const symbol_t* symbol);
int symbol_code_kept_for_undo(const symbol_t* symbol);
// Puts back, newest first, the symbols recorded since that item mark.
void undo_symbol_changes(uint32_t item_mark);
// A symbol about to be freed: its records go, with what only they kept.
void forget_symbol_changes(const symbol_t* symbol);
// Records held (for tests): those of texts under way and those kept for a
// reset.
uint32_t pending_symbol_changes();

// Shared small operations.
struct keyword_t {
    const char* name;
    int code;
};
int find_keyword_code(const keyword_t* table, const char* name, int count);
int is_reserved_word(const char* name);
char* copy_text(const char* text);

// A stack of three-word entries (a pointer and two words).
struct object_stack_entry_t {
    void* pointer;
    int32_t first;
    int32_t second;
};
struct object_stack_t {
    uint32_t count;
    uint32_t capacity;
    object_stack_entry_t* entries;
};
int object_stack_push(object_stack_t* stack, void* pointer, int32_t first, int32_t second);
int object_stack_pop(object_stack_t* stack, object_stack_entry_t* out);

}  // namespace interp

#endif
