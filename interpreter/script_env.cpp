// Storage of the environment's cell areas.
#include "interpreter/script_env.h"

#include "interpreter/tracked_memory.h"

namespace interp {

int init_script_env_storage(script_env_t* env, uint32_t global_cells, uint32_t local_cells) {
    // Requested counts above the maxima are cut down to them. They only set the capacities,
    // because both areas are allocated at their largest size, so raising a capacity later needs no
    // new block and moves no cell.
    if (local_cells > max_local_cells)
        local_cells = max_local_cells;
    if (global_cells > max_global_cells)
        global_cells = max_global_cells;
    void* cells = tracked_script_malloc_exempt("", __LINE__, sizeof(val_t) * max_global_cells);
    void* locals = tracked_script_malloc_exempt("", __LINE__, sizeof(val_t) * max_local_cells);
    if (!cells || !locals) {
        // When either allocation fails, both are handed back and the environment's fields are left
        // untouched.
        tracked_free("", __LINE__, cells);
        tracked_free("", __LINE__, locals);
        return 0;
    }
    // The areas belong to the environment, not to the text being compiled:
    // a roll-back must never free them.
    set_block_mark("", __LINE__, cells, tracked_mark_keep);
    set_block_mark("", __LINE__, locals, tracked_mark_keep);
    // The environment keeps script addresses rather than native pointers;
    // release_script_env_storage translates them back before freeing.
    env->cells = script_address_of(cells);
    env->cell_capacity = global_cells;
    env->cells_used = 0;
    env->locals = script_address_of(locals);
    env->local_capacity = local_cells;
    env->local_top = 0;
    return 1;
}

void release_script_env_storage(script_env_t* env) {
    if (env->cells)
        tracked_free("", __LINE__, script_translate(env->cells, 1));
    if (env->locals)
        tracked_free("", __LINE__, script_translate(env->locals, 1));
    env->cells = 0;
    env->locals = 0;
    env->cell_capacity = 0;
    env->local_capacity = 0;
    env->local_top = 0;
}

val_t* global_cells_of(const script_env_t* env) {
    // The native view of the global table spans only cell_capacity cells, while the local view
    // spans the whole reserved area.
    return static_cast<val_t*>(script_translate(env->cells, sizeof(val_t) * env->cell_capacity));
}

val_t* local_cells_of(const script_env_t* env) {
    return static_cast<val_t*>(script_translate(env->locals, sizeof(val_t) * max_local_cells));
}

}  // namespace interp
