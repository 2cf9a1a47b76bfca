// The interpreter's environment: the code block being compiled or run, the
// global cell table and the local area. Both cell areas lie in script memory,
// since scripts take the addresses of variables; the local area is reserved
// at its largest size once, so that growing it never moves a local that a
// checked pointer may still point at.
#ifndef TVK_INTERPRETER_SCRIPT_ENV_H
#define TVK_INTERPRETER_SCRIPT_ENV_H

#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/script_memory.h"

namespace interp {

const uint32_t initial_global_cells = 3000;
const uint32_t initial_local_cells = 4000;
// The local area never grows beyond this (4 MiB of script memory).
const uint32_t max_local_cells = 262144;
// Nor the global cell table beyond this (1 MiB): both are reserved whole, so
// that growing never moves a cell a checked pointer may point at.
const uint32_t max_global_cells = 65536;

// The cell kept for the name of a removed `name @ address` binding; a later
// binding of the name takes it (in_use) and gives it back when removed.
struct bound_cell_t {
    uint32_t index;
    uint32_t name_hash;
    char* name;  // tracked copy
    uint32_t in_use;
    uint32_t next;  // the next entry of its hash chain, plus one; 0 ends it
};

struct script_env_t {
    char** strings;             // the string table
    uint32_t string_count;
    code_t code;                // block being compiled or run
    uint32_t free_cell_count;   // global cell indices released for reuse
    uint32_t free_cell_capacity;
    uint32_t* free_cells;
    uint32_t bound_cell_count;  // cells kept for names of removed bindings
    uint32_t bound_cell_capacity;
    // One block: the entries, then twice their capacity of chain heads
    // (entry plus one, 0 for none) by name hash.
    bound_cell_t* bound_cells;
    uint32_t cell_capacity;     // cells in the global cell table
    uint32_t cells_used;
    script_addr_t cells;        // the global cell table (script address)
    uint32_t local_capacity;    // cells of the local area in use as capacity
    uint32_t local_top;         // local cells in use
    script_addr_t locals;       // the local area (script address)
};

// Allocates the global cell table and the local area (zeroed, tracked, exempt
// from the game-memory ceiling). 0 when script memory is exhausted.
int init_script_env_storage(script_env_t* env, uint32_t global_cells = initial_global_cells,
                            uint32_t local_cells = initial_local_cells);
// Frees both areas (tests; the interpreter's environment lives forever).
void release_script_env_storage(script_env_t* env);

// Native views of the two areas (null when the environment has none).
val_t* global_cells_of(const script_env_t* env);
val_t* local_cells_of(const script_env_t* env);

}  // namespace interp

#endif
