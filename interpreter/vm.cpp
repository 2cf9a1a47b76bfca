// The dispatch loop. Threaded code (one indirect jump per handler through a
// table indexed by opcode); pc, the stack, the frame and the cell areas live
// in locals; everything that reports a message is out of line.
//
// Safety rests on three invariants, checked where they can break rather than
// in every handler:
//   - at every dispatch pc lies inside the code block and 0 <= top < the
//     stack capacity; each stack has guard cells below 0 and above the
//     capacity, so no handler reaches outside it before the next dispatch.
//     Dispatch checks pc; top is checked where it moves: every handler that
//     raises it makes room first, every handler that pops checks it before
//     dispatching on;
//   - every cell index (variables, the local area) is checked against its
//     area, and every address a pointer holds goes through check_access and
//     script memory's translate;
//   - code blocks, functions, switch tables and type chains are reached only
//     through validated handles, never through a word a script can write.
#include "interpreter/vm.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <vector>

#include "foundation/MemoryPolicy.h"
#include "interpreter/script_messages.h"
#include "interpreter/stop_poll_pacer.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"
#include "interpreter/vm_jump_records.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

#define VM_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace {

// Guard cells around every level stack.
const uint32_t guard_below = 2;
const uint32_t guard_above = 16;
const char* const read_access = "READ";
const char* const write_access = "WRITE";
const char* const crash_text = "Crash in the code.\n   This error can causes unpredictable results in your game.\n"
                               "   So, is better save your game now, restart Tavrik and try again.\n";
const char* const crash_contact_text = "   If the error persists, please contact: ";

struct level_stack_t {
    val_t* base;        // allocation, guard cells included
    uint32_t capacity;  // usable cells
    // The stack index of the running function's call frame (no_frame_cell
    // at the top level). The frames link down from it, so that a long jump
    // can tell which are live. Kept here rather than in a register: only
    // calls, returns and jump buffers touch it.
    int32_t frame_cell;
};

level_stack_t level_stacks[max_vm_nesting];
int nesting = 0;

// The aggregate areas of the frames alive now, in the order they were
// allocated: a long jump frees the areas of the frames it leaves, which
// never reach their own exit. `cell` is the index of the local cell that
// holds the area.
struct live_area_t {
    uint32_t cell;
    uint32_t address;
};
std::vector<live_area_t> live_areas;

void forget_live_area(uint32_t cell, uint32_t address) {
    for (size_t i = live_areas.size(); i-- > 0;)
        if (live_areas[i].cell == cell && live_areas[i].address == address) {
            live_areas.erase(live_areas.begin() + long(i));
            return;
        }
}

// Frees the areas held by local cells from `first_cell` up: the frames a
// long jump leaves. An entry whose cell no longer holds its area (a run that
// ended early left it) is only dropped.
void free_areas_from(val_t* locals, uint32_t first_cell) {
    size_t kept = 0;
    for (const live_area_t& area : live_areas) {
        if (area.cell < first_cell) {
            live_areas[kept++] = area;
            continue;
        }
        val_t& cell = locals[area.cell];
        if (cell.p.sp != area.address)
            continue;
        if (void* block = script_translate(area.address, 1))
            tracked_free("", 0, block);
        cell.p.sp = 0;
    }
    live_areas.resize(kept);
}
int stacks_allocated = 0;
jump_records_t jump_records;
const instr_t* running_pc = nullptr;
val_t run_result = {};
val_t* argument_pointer = nullptr;
int argument_count = 0;
// What a run must look at, read as one word at every jump, call and
// builtin return so that the look costs a loop a single load: the stop
// request (any thread: a watchdog, the frame thread) and the stop poll's
// turn (raised by the pacer, stop_poll_pacer.h).
std::atomic<int> attention{0};
const int attention_stop = 1;
const int attention_poll_due = 2;

// The host's stop poll (main thread).
vm_stop_poll_t stop_poll = nullptr;

// When the runs last asked the host; unset until the outermost run's first
// look, so the time before it is not counted (runs that end sooner never
// ask).
struct poll_clock_t {
    bool started;
    std::chrono::steady_clock::time_point anchor;
};

// One clock for the outermost run and every run a builtin starts inside it:
// a run nested in a builtin (an actor's Create Actor script) looks at the
// raised flag first and clears it, so a clock of its own, which a short run
// never fills, would take every turn of the poll from a loop calling that
// builtin. And whether the host's poll, asked from inside a builtin, wanted
// the runs to end (or a run it started did): every active run ends when its
// builtin returns.
poll_clock_t poll_clock;
bool stop_asked_in_builtin = false;

void raise_poll_due() { attention.fetch_or(attention_poll_due, std::memory_order_relaxed); }

// The host is asked once vm_stop_poll_interval_ms of the runs' time have
// passed since it was last asked (or since the outermost run first looked).
// A yes ends every active run, not only the one that asked: the runs a
// builtin started it from end when their builtins return.
bool host_asks_stop() {
    if (!stop_poll)
        return false;
    auto now = std::chrono::steady_clock::now();
    if (!poll_clock.started) {
        poll_clock.started = true;
        poll_clock.anchor = now;
        return false;
    }
    if (now - poll_clock.anchor < std::chrono::milliseconds(vm_stop_poll_interval_ms))
        return false;
    poll_clock.anchor = now;
    if (!stop_poll())
        return false;
    post_message("%s", vm_stop_poll_message);
    stop_asked_in_builtin = true;
    return true;
}

// The slow path of the look: true when the run is to end.
__attribute__((noinline)) bool attention_says_stop() {
    int word = attention.load(std::memory_order_relaxed);
    if (word & attention_stop)
        return true;
    if (!(word & attention_poll_due))
        return false;
    attention.fetch_and(~attention_poll_due, std::memory_order_relaxed);
    return host_asks_stop();
}

void no_start_run(script_env_t*) {}
void no_enter_function(const char*) {}
void no_leave_function() {}
int allow_builtin_call(builtin_fn) { return 1; }
int no_crash_cleanup() { return 0; }

vm_hooks_t hooks = {no_start_run, no_enter_function, no_leave_function, allow_builtin_call,
                    no_crash_cleanup};

val_t* stack_cells(level_stack_t& stack) { return stack.base + guard_below; }

bool allocate_stack(level_stack_t& stack, uint32_t capacity) {
    size_t cells = size_t(capacity) + guard_below + guard_above;
    // Tracked, and kept across roll-backs: a stack belongs to its level, not
    // to the text that first ran at that level.
    val_t* base = static_cast<val_t*>(tracked_realloc(__FILE__, __LINE__, stack.base, cells * sizeof(val_t)));
    if (!base)
        return false;
    set_block_mark(__FILE__, __LINE__, base, tracked_mark_keep);
    size_t old_cells = stack.base ? size_t(stack.capacity) + guard_below + guard_above : 0;
    memset(base + old_cells, 0, (cells - old_cells) * sizeof(val_t));
    stack.base = base;
    stack.capacity = capacity;
    return true;
}

// Grows a level stack so that `needed` is a valid index; false when it may
// not grow that far. The capacity at least doubles, so a deep recursion
// moves its stack a number of times that grows with the log of its depth,
// not with the depth (each move copies the whole stack).
bool grow_stack(level_stack_t& stack, int64_t needed) {
    if (needed < 0 || needed >= int64_t(max_vm_stack_cells))
        return false;
    int64_t capacity = stack.capacity < vm_stack_growth ? vm_stack_growth : stack.capacity;
    while (capacity <= needed)
        capacity *= 2;
    if (capacity > int64_t(max_vm_stack_cells))
        capacity = max_vm_stack_cells;
    return allocate_stack(stack, uint32_t(capacity));
}

// Out-of-line reports.
__attribute__((noinline, cold)) void report_bounds(uint32_t address, uint32_t start, uint32_t end,
                                                  uint32_t size, const char* access) {
    if (uint64_t(address) + size > end)
        post_message("%s attempted beyond allowed access area\n", access);
    else if (address < start)
        post_message("%s attempted before allowed access area\n", access);
    else
        post_message("%s error in invalid memory area\n", access);
}

// Without a support address the line that would name it is left out.
__attribute__((noinline, cold)) void report_crash() {
    const char* contact = support_contact();
    if (contact[0])
        post_message("%s%s%s", crash_text, crash_contact_text, contact);
    else
        post_message("%s", crash_text);
}

__attribute__((noinline, cold)) void report_division_by_zero() {
    post_message("Illegal division by zero\n");
}

// Without a support address the sentence that would name it is left out.
__attribute__((noinline, cold)) void report_bad_instruction(uint32_t opcode) {
    const char* contact = support_contact();
    if (contact[0])
        post_message("Compilation error (%ld). Please, contact %s", long(opcode), contact);
    else
        post_message("Compilation error (%ld).", long(opcode));
}

// A call through a value that names no function: a null one was never
// assigned; any other (an integer cast to a function pointer) was, but not
// with a function.
__attribute__((noinline, cold)) void report_no_function(uint32_t value) {
    if (value == 0)
        post_message("Link error: possible usage of a function pointer before assignment.\n");
    else
        post_message("Link error: the function pointer (0x%x) names no function.\n", unsigned(value));
}

__attribute__((noinline, cold)) void report_undefined_function(const char* name) {
    post_message("Link error: undefined function :-> %s\n", name);
}

inline bool access_in_area(uint32_t address, uint32_t start, uint32_t end, uint32_t size) {
    return uint64_t(address) + size <= end && address >= start;
}

// Native bytes of a raw script range (block copies, jump buffers), or null
// after reporting. The range must lie in live blocks: memory whose block was
// freed (a pointer kept past free, an aggregate area of a frame that ended)
// is an invalid area, whatever a pointer's bounds say.
inline unsigned char* raw_bytes(uint32_t address, uint32_t size, const char* access) {
    // is_live checks the range against the space in use as translate does.
    if (VM_UNLIKELY(!script_memory_global.is_live(address, size))) {
        report_bounds(address, 0, unsafe_pointer_end, 0, access);
        return nullptr;
    }
    return script_memory_global.base() + address;
}

// Native bytes behind a checked pointer, or null after reporting.
inline unsigned char* access_bytes(const ptr_t& pointer, uint32_t size, const char* access) {
    if (VM_UNLIKELY(!access_in_area(pointer.p, pointer.sp, pointer.ep, size))) {
        report_bounds(pointer.p, pointer.sp, pointer.ep, size, access);
        return nullptr;
    }
    return raw_bytes(pointer.p, size, access);
}


// Integer arithmetic with defined results for every input: wrapping
// overflow, INT_MIN / -1 == INT_MIN, INT_MIN % -1 == 0.
inline int32_t signed_divide(int32_t a, int32_t b) {
    if (b == -1)
        return int32_t(0u - uint32_t(a));
    return a / b;
}
inline int32_t signed_remainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline uint32_t shift_left(uint32_t value, uint32_t count) {
    count &= 0xFF;
    return count >= 32 ? 0 : value << count;
}
inline int32_t shift_right_arithmetic(int32_t value, uint32_t count) {
    count &= 0xFF;
    if (count > 31)
        count = 31;
    uint32_t bits = uint32_t(value);
    return int32_t(value < 0 ? ~(~bits >> count) : bits >> count);
}
inline uint32_t shift_right_logical(uint32_t value, uint32_t count) {
    count &= 0xFF;
    return count >= 32 ? 0 : value >> count;
}
// Truncation toward zero, kept to its low 32 bits; NaN and values beyond
// 64-bit range give 0 rather than a trap.
inline int32_t truncate_double(double value) {
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}
inline float narrow_to_float(double value) {
    if (value > FLT_MAX)
        return __builtin_inff();
    if (value < -FLT_MAX)
        return -__builtin_inff();
    return float(value);
}
// A double with a float's precision, still as a double (a cast to float).
__attribute__((noinline)) double rounded_to_float(double value) {
    return double(narrow_to_float(value));
}
inline uint32_t float_bits(double value) {
    float narrowed = narrow_to_float(value);
    uint32_t bits;
    memcpy(&bits, &narrowed, 4);
    return bits;
}
inline double double_neg(double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    bits ^= uint64_t(1) << 63;
    memcpy(&value, &bits, 8);
    return value;
}

inline void copy_value_words(val_t& destination, const val_t& source) {
    memcpy(&destination, &source, sizeof(ptr_t));
}

inline uint32_t read_word(const unsigned char* bytes) {
    uint32_t word;
    memcpy(&word, bytes, 4);
    return word;
}

}  // namespace

val_t vm_run_result() { return run_result; }
int vm_nesting_count() { return nesting; }
val_t* getargs() { return argument_pointer; }
int getargcount() { return argument_count; }
void set_vm_stop_request(int stop) {
    if (stop)
        attention.fetch_or(attention_stop, std::memory_order_relaxed);
    else
        attention.fetch_and(~attention_stop, std::memory_order_relaxed);
}
int vm_stop_requested() { return (attention.load(std::memory_order_relaxed) & attention_stop) ? 1 : 0; }
void vm_stop_poll_due() { raise_poll_due(); }

const char* const vm_stop_poll_message = "Script stopped: quit requested\n";
const char* const vm_stack_exhausted_message = "Script stack exhausted: recursion too deep\n";
const char* const vm_invalid_jump_buffer_message = "Invalid jump buffer in __longjmp\n";
const char* const vm_past_the_end_message = "Script ran past the end of its code\n";

bool vm_builtin_work(uint64_t) {
    if (stop_asked_in_builtin)
        return true;
    if (VM_UNLIKELY(attention.load(std::memory_order_relaxed) != 0)) {
        if (vm_stop_requested())
            return true;
        if (nesting < 1)
            return false;
        stop_asked_in_builtin = attention_says_stop();
    }
    return stop_asked_in_builtin;
}

vm_stop_poll_t set_vm_stop_poll(vm_stop_poll_t poll) {
    vm_stop_poll_t previous = stop_poll;
    stop_poll = poll;
    return previous;
}

void set_vm_hooks(const vm_hooks_t& given) {
    hooks.start_run = given.start_run ? given.start_run : no_start_run;
    hooks.enter_function = given.enter_function ? given.enter_function : no_enter_function;
    hooks.leave_function = given.leave_function ? given.leave_function : no_leave_function;
    hooks.guard_builtin_call = given.guard_builtin_call ? given.guard_builtin_call : allow_builtin_call;
    hooks.crash_cleanup = given.crash_cleanup ? given.crash_cleanup : no_crash_cleanup;
}

int current_run_line() { return running_pc ? running_pc->line : -1; }

int check_access(uint32_t address, uint32_t start, uint32_t end, const char* access, uint32_t size) {
    ptr_t pointer = {address, start, end};
    return access_bytes(pointer, size, access) != nullptr;
}

void* checked_native(const ptr_t& pointer, const char* access, uint32_t size) {
    return access_bytes(pointer, size, access);
}

void release_vm_stacks() {
    // A roll-back inside a builtin must not pull the stack from under a run
    // that is still active: only idle levels are freed.
    for (int level = nesting; level < stacks_allocated; level++) {
        tracked_free(__FILE__, __LINE__, level_stacks[level].base);
        level_stacks[level] = level_stack_t{};
    }
    if (stacks_allocated > nesting)
        stacks_allocated = nesting;
}

vm_status_t vm_execute(script_env_t* env) {
    if (nesting < 1) {
        // An error of an earlier run was that run's episode: its failed and
        // recovering flags must neither silence this run's first error nor
        // fail the next text compiled.
        clear_script_failed();
        clear_script_recovering();
        hooks.start_run(env);
    }
    if (nesting > max_vm_nesting - 1) {
        script_error("Some thing in your code can be caused a loop and game can't execute right");
        return vm_refused;
    }
    int level = nesting;
    level_stack_t& level_stack = level_stacks[level];
    if (!level_stack.base) {
        if (!allocate_stack(level_stack, vm_stack_growth))
            return vm_ended_early;
        if (stacks_allocated < level + 1)
            stacks_allocated = level + 1;
    }

    // The top-level block is named by a handle for the time of the run, so
    // that frames and jump buffers refer to it the way they refer to
    // functions.
    code_t run_code = env->code;
    uint32_t run_code_handle = register_code_block(&run_code);
    if (!run_code_handle)
        return vm_ended_early;

    const instr_t* const outer_running_pc = running_pc;
    const val_t* const outer_arguments = argument_pointer;
    const int outer_argument_count = argument_count;
    nesting++;

    vm_status_t status = vm_ended_early;
    val_t* stack = stack_cells(level_stack);
    int32_t top = 0;
    memset(&stack[0], 0, 8);
    val_t* globals = global_cells_of(env);
    uint32_t global_count = globals ? env->cell_capacity : 0;
    val_t* locals = local_cells_of(env);
    if (!locals)
        env->local_capacity = 0;
    if (env->local_capacity > max_local_cells)
        env->local_capacity = max_local_cells;
    if (env->local_top > env->local_capacity)
        env->local_top = env->local_capacity;
    int32_t fp = int32_t(env->local_top);
    level_stack.frame_cell = no_frame_cell;
    // Where this run's locals begin. Ending the run returns the local top
    // here rather than to 0, so that a run nested in a builtin never hands
    // the outer run's pushed arguments and locals out again.
    const uint32_t run_local_base = env->local_top;
    const instr_t* code = run_code.instructions;
    const instr_t* end = code ? code + run_code.count : code;
    const instr_t* pc = code;
    uint32_t code_handle = run_code_handle;
    uint32_t stack_capacity = level_stack.capacity;
    if (level == 0)
        poll_clock.started = false;
    if (stop_poll)
        ensure_stop_poll_pacer(raise_poll_due);

    static const void* dispatch_table[1024];
    static bool table_ready = false;
    if (!table_ready) {
        for (int opcode = 0; opcode < 1024; opcode++)
            dispatch_table[opcode] = &&bad_instruction;
#define TVK_FILL_TABLE(number, name, meaning) dispatch_table[number] = &&L_##name;
        TVK_OPCODES(TVK_FILL_TABLE)
#undef TVK_FILL_TABLE
        table_ready = true;
    }

    // Registers shared with message reports and builtins.
#define SPILL() (running_pc = pc)
// Release builds dispatch from the end of every handler (threaded code: one
// indirect jump per handler, which predicts best). Sanitizer builds share one
// dispatch point: a jump per handler multiplies the edges of the compiler's
// control-flow graph by the number of handlers, which makes their
// instrumentation crawl. Both run the same checks.
#if defined(__SANITIZE_ADDRESS__)
#define TVK_VM_SHARED_DISPATCH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_VM_SHARED_DISPATCH 1
#endif
#endif
#ifdef TVK_VM_SHARED_DISPATCH
#define DISPATCH() goto dispatch
#else
#define DISPATCH()                                                       \
    do {                                                                 \
        if (VM_UNLIKELY(pc >= end))                                      \
            goto out_of_bounds;                                          \
        goto* dispatch_table[pc->opcode < 1024 ? pc->opcode : 0];        \
    } while (0)
#endif
#define NEXT()  \
    do {        \
        ++pc;   \
        DISPATCH(); \
    } while (0)
    // Dispatch after a handler that popped: a pop below the first cell is
    // malformed code, reported as dispatch would report it.
#define DISPATCH_POPPED()                                                \
    do {                                                                 \
        if (VM_UNLIKELY(top < 0))                                        \
            goto out_of_bounds;                                          \
        DISPATCH();                                                      \
    } while (0)
#define NEXT_POPPED()      \
    do {                   \
        ++pc;              \
        DISPATCH_POPPED(); \
    } while (0)
#define T (stack[top])
#define B (stack[top - 1])
#define OPERAND (pc->operand)
    // The stop request, and the host's stop poll when its turn has come.
#define POLL_STOP()                                                                  \
    do {                                                                             \
        if (VM_UNLIKELY(attention.load(std::memory_order_relaxed) != 0)) {          \
            SPILL();                                                                 \
            if (attention_says_stop())                                               \
                goto stopped;                                                        \
        }                                                                            \
    } while (0)
    // Jumps move pc by a distance in instructions and may land anywhere from
    // the block's first instruction to its end (where the run ends quietly);
    // the target is worked out on addresses, which spares a division by the
    // instruction size. The stop request is polled here, at calls and at
    // returns, which bounds every loop.
#define JUMP_BY_THEN(distance, dispatch)                                             \
    do {                                                                             \
        uintptr_t target_ = uintptr_t(pc) +                                          \
                            uintptr_t(int64_t(distance) * int64_t(sizeof(instr_t))); \
        if (VM_UNLIKELY(target_ < uintptr_t(code) || target_ > uintptr_t(end)))      \
            goto bad_jump;                                                           \
        pc = reinterpret_cast<const instr_t*>(target_);                              \
        POLL_STOP();                                                                 \
        dispatch();                                                                  \
    } while (0)
#define JUMP_BY(distance) JUMP_BY_THEN(distance, DISPATCH)
#define ACCESS(bytes, pointer, size, access)                                         \
    unsigned char* bytes;                                                            \
    do {                                                                             \
        SPILL();                                                                     \
        bytes = access_bytes((pointer), (size), (access));                           \
        if (VM_UNLIKELY(!bytes))                                                     \
            goto ended_early;                                                        \
    } while (0)
    // The cell a variable operand names: a global (ext 0) or a local of the
    // frame; outside its area the run ends.
#define VARIABLE_INDEX(index, access)                                                \
    int64_t index;                                                                   \
    do {                                                                             \
        index = pc->ext == 0 ? int64_t(OPERAND.ival) : int64_t(fp) + OPERAND.ival;   \
        uint32_t limit_ = pc->ext == 0 ? global_count : env->local_capacity;         \
        if (VM_UNLIKELY(index < 0 || index >= int64_t(limit_))) {                    \
            SPILL();                                                                 \
            report_bounds(1, 0, 0, 1, (access));                                     \
            goto ended_early;                                                        \
        }                                                                            \
    } while (0)
#define VARIABLE(cell, access)                                                       \
    VARIABLE_INDEX(cell##_index_, access);                                           \
    val_t* cell = (pc->ext == 0 ? globals : locals) + cell##_index_
    // Makes room for stack index `needed` (already known to be past the
    // capacity); the registers follow the moved stack.
#define GROW_STACK(needed)                                                           \
    do {                                                                             \
        if (!grow_stack(level_stack, (needed)))                                      \
            goto stack_exhausted;                                                    \
        stack = stack_cells(level_stack);                                            \
        stack_capacity = level_stack.capacity;                                       \
    } while (0)
#define BUMP(amount)                                                                 \
    do {                                                                             \
        int64_t new_top_ = int64_t(top) + (amount);                                  \
        if (VM_UNLIKELY(new_top_ < 0 || new_top_ >= int64_t(stack_capacity))) {\
            if (new_top_ < 0)                                                        \
                goto bad_stack;                                                      \
            GROW_STACK(new_top_ + 1);                                                \
        }                                                                            \
        top = int32_t(new_top_);                                                     \
    } while (0)

    // A run that a builtin starts after the host asked to stop ends at once.
    if (VM_UNLIKELY(stop_asked_in_builtin))
        goto stopped;
    POLL_STOP();
    goto dispatch;
dispatch:
    if (VM_UNLIKELY(pc >= end))
        goto out_of_bounds;
    goto* dispatch_table[pc->opcode < 1024 ? pc->opcode : 0];

    // ---- Control, variables, arguments -------------------------------------
L_halt:
    T.aux = OPERAND.uival;
    run_result = T;
    status = vm_finished;
    goto finished;
L_bump:
    BUMP(OPERAND.ival);
    NEXT();
L_set_jump: {
    unsigned char* buffer;
    SPILL();
    // The buffer is written like any object: one smaller than a jump buffer
    // must not spill into its neighbours.
    buffer = access_bytes(T.p, 28, write_access);
    if (!buffer)
        goto ended_early;
    uint32_t words[jump_buffer_words] = {uint32_t(pc - code), uint32_t(top), env->local_top, uint32_t(fp),
                                         code_handle, code_handle, uint32_t(fp)};
    memcpy(buffer, words, sizeof words);
    jump_records.remember({level, stack, stack_capacity, level_stack.frame_cell, code_handle, fp}, words);
    T.ival = 0;
    NEXT();
}
L_long_jump: {
    int32_t value = stack[top + 1].ival;
    unsigned char* buffer;
    SPILL();
    // The buffer is read like any object, as set_jump writes it: the
    // pointer (the buffer plus the value) keeps the buffer's area.
    ptr_t buffer_pointer = T.p;
    buffer_pointer.p -= uint32_t(value);
    buffer = access_bytes(buffer_pointer, 28, read_access);
    if (!buffer)
        goto ended_early;
    uint32_t words[jump_buffer_words];
    memcpy(words, buffer, sizeof words);
    // Only what a __setjmp of this run wrote, in a frame still live, is
    // followed: any other word would resume in the middle of an instruction
    // or in a frame that is gone.
    int32_t target_cell;
    if (!jump_records.find_live({level, stack, stack_capacity, level_stack.frame_cell, code_handle, fp}, words, &target_cell))
        goto invalid_jump_buffer;
    code_t* target = code_of_handle(words[jump_code]);
    if (!target || words[jump_pc] >= target->count || words[jump_stack_index] >= stack_capacity ||
        words[jump_local_top] > env->local_capacity || words[jump_frame_index] > env->local_capacity)
        goto invalid_jump_buffer;
    level_stack.frame_cell = target_cell;
    jump_records.leave_frames_above(level, target_cell);
    code = target->instructions;
    end = code + target->count;
    code_handle = words[jump_code];
    pc = code + words[jump_pc];
    top = int32_t(words[jump_stack_index]);
    env->local_top = words[jump_local_top];
    // The frames left lie above the restored local top; their areas go
    // now, as their exits would have freed them. An outer run's frames lie
    // below this run's base and stay, whatever the buffer says.
    free_areas_from(locals, words[jump_local_top] > run_local_base ? words[jump_local_top] : run_local_base);
    fp = int32_t(words[jump_frame_index]);
    memset(&T, 0, sizeof(ptr_t));
    T.ival = value ? value : 1;
    POLL_STOP();
    NEXT();
}
L_switch_jump: {
    const switch_table_t* table = switch_table_of_handle(OPERAND.uival);
    if (VM_UNLIKELY(!table || table->count == 0 || !table->entries)) {
        SPILL();
        report_bad_instruction(pc->opcode);
        NEXT();
    }
    int32_t distance = table->entries[0].ival;
    for (uint32_t i = 1; i + 1 < table->count; i += 2)
        if (table->entries[i].ival == T.ival) {
            distance = table->entries[i + 1].ival;
            break;
        }
    JUMP_BY(distance);
}
L_jump:
    JUMP_BY(OPERAND.ival);
L_jump_false_int:
L_jump_false_long:
L_jump_false_longlong:
L_jump_false_pointer:
    if (T.uival == 0)
        JUMP_BY(OPERAND.ival);
    T.ival = 1;
    NEXT();
L_jump_false_double:
    if (T.dval == 0) {
        T.ival = 0;
        JUMP_BY(OPERAND.ival);
    }
    T.ival = 1;
    NEXT();
L_jump_true_int:
L_jump_true_long:
L_jump_true_longlong:
L_jump_true_pointer:
    if (T.uival != 0) {
        T.ival = 1;
        JUMP_BY(OPERAND.ival);
    }
    NEXT();
L_jump_true_double:
    if (T.dval != 0) {
        T.ival = 1;
        JUMP_BY(OPERAND.ival);
    }
    T.ival = 0;
    NEXT();
L_dup: {
    int64_t needed = int64_t(top) + OPERAND.ival + 1;
    if (VM_UNLIKELY(needed >= int64_t(stack_capacity)))
        GROW_STACK(needed);
    copy_value_words(stack[top + 1], T);
    BUMP(OPERAND.ival);
    NEXT();
}
L_tuck: {
    if (VM_UNLIKELY(top < 1))
        goto bad_stack;
    int64_t needed = int64_t(top) + 2;
    if (VM_UNLIKELY(needed >= int64_t(stack_capacity)))
        GROW_STACK(needed);
    val_t lower;
    copy_value_words(lower, B);
    copy_value_words(B, T);
    copy_value_words(T, lower);
    copy_value_words(stack[top + 1], B);
    BUMP(1);
    NEXT();
}
L_address_var: {
    VARIABLE_INDEX(index, read_access);
    uint32_t area = pc->ext == 0 ? env->cells : env->locals;
    uint32_t address = area + uint32_t(index) * uint32_t(sizeof(val_t));
    T.p.p = address;
    T.p.sp = address;
    T.p.ep = address + OPERAND.p.ep;
    NEXT();
}
L_index_pointer:
    B.p.p += T.uival * OPERAND.uival;
    --top;
    NEXT_POPPED();
    // Narrow values (and floats) widen to the top cell's int or double on
    // loading and narrow back on storing; `from` is a variable's cell or the
    // bytes behind a pointer.
#define WIDEN_INTO_TOP(type, field, from)                                            \
    do {                                                                             \
        type value_;                                                                 \
        memcpy(&value_, (from), sizeof value_);                                      \
        T.field = value_;                                                            \
    } while (0)
#define LOAD_VAR_AS(name, type, field)                                               \
    L_load_var_##name: {                                                             \
        VARIABLE(cell, read_access);                                                 \
        WIDEN_INTO_TOP(type, field, cell);                                           \
        NEXT();                                                                      \
    }
#define LOAD_AT_AS(name, type, field)                                                \
    L_load_at_##name: {                                                              \
        ACCESS(bytes, T.p, sizeof(type), read_access);                               \
        WIDEN_INTO_TOP(type, field, bytes);                                          \
        NEXT();                                                                      \
    }
#define STORE_VAR_AS(name, type, value)                                              \
    L_store_var_##name: {                                                            \
        VARIABLE(cell, write_access);                                                \
        type value_ = (value);                                                       \
        memcpy(cell, &value_, sizeof value_);                                        \
        NEXT();                                                                      \
    }
    // An unsafe pointer reaches the whole space.
#define SET_UNSAFE_POINTER(cell, address)                                            \
    do {                                                                             \
        (cell).p.p = (address);                                                      \
        (cell).p.sp = 0;                                                             \
        (cell).p.ep = unsafe_pointer_end;                                            \
    } while (0)

    LOAD_VAR_AS(char, int8_t, ival)
    LOAD_VAR_AS(uchar, uint8_t, ival)
    LOAD_VAR_AS(short, int16_t, ival)
    LOAD_VAR_AS(ushort, uint16_t, ival)
L_load_var_int:
L_load_var_uint:
L_load_var_long:
L_load_var_ulong:
L_load_var_longlong: {
    VARIABLE(cell, read_access);
    T.uival = cell->uival;
    NEXT();
}
L_load_var_pointer: {
    VARIABLE(cell, read_access);
    T.p = cell->p;
    NEXT();
}
L_load_var_unsafe_pointer: {
    VARIABLE(cell, read_access);
    SET_UNSAFE_POINTER(T, cell->uival);
    NEXT();
}
    LOAD_VAR_AS(float, float, dval)
L_load_var_double: {
    VARIABLE(cell, read_access);
    T.dval = cell->dval;
    NEXT();
}
    STORE_VAR_AS(char, uint8_t, uint8_t(T.uival))
    STORE_VAR_AS(short, uint16_t, uint16_t(T.uival))
L_store_var_int:
L_store_var_uint:
L_store_var_long:
L_store_var_ulong:
L_store_var_longlong:
L_store_var_unsafe_pointer: {
    VARIABLE(cell, write_access);
    cell->uival = T.uival;
    NEXT();
}
L_store_var_pointer: {
    VARIABLE(cell, write_access);
    cell->p = T.p;
    NEXT();
}
    STORE_VAR_AS(float, float, narrow_to_float(T.dval))
L_store_var_double: {
    VARIABLE(cell, write_access);
    cell->dval = T.dval;
    NEXT();
}
    // The top cell becomes the next local (ext float: a float parameter, passed
    // in float form).
#define PUSH_ARG()                                                                   \
    do {                                                                             \
        if (pc->ext == type_code_float)                                              \
            T.uival = float_bits(T.dval);                                            \
        if (VM_UNLIKELY(env->local_top >= env->local_capacity)) {                    \
            if (env->local_top >= max_local_cells || !locals)                        \
                goto locals_exhausted;                                               \
            env->local_capacity = env->local_top + 1;                                \
        }                                                                            \
        copy_value_words(locals[env->local_top], T);                                 \
        env->local_top++;                                                            \
    } while (0)
L_push_arg:
    PUSH_ARG();
    NEXT();

    // ---- Typed arithmetic ---------------------------------------------------
    // A fusable operation is written once as a body over D (the destination
    // cell) and S (the source cell) and yields the plain form (D = below,
    // S = top, pop), the window-3 form (D = top, S = operand, skips two) and
    // the window-2 form (D = below, S = operand, pop, skips one).
#define BINARY(name, body)                                           \
    L_##name: {                                                      \
        val_t& D = stack[top - 1];                                   \
        const val_t& S = stack[top];                                 \
        body;                                                        \
        --top;                                                       \
        NEXT_POPPED();                                               \
    }
#define FUSABLE(name, body)                                          \
    BINARY(name, body)                                               \
    L_##name##_imm: {                                                \
        val_t& D = stack[top];                                       \
        const val_t& S = pc->operand;                                \
        body;                                                        \
        pc += 2;                                                     \
        NEXT();                                                      \
    }                                                                \
    L_##name##_imm_pop: {                                            \
        val_t& D = stack[top - 1];                                   \
        const val_t& S = pc->operand;                                \
        body;                                                        \
        --top;                                                       \
        pc += 1;                                                     \
        NEXT_POPPED();                                               \
    }
#define UNARY(name, body) \
    L_##name: {           \
        body;             \
        NEXT();           \
    }
#define DIVIDE_BY_ZERO()                  \
    do {                                  \
        SPILL();                          \
        report_division_by_zero();        \
    } while (0)
    // Writes size bytes from source where D points; D then holds S.
#define STORE_BYTES(size, source)                        \
    do {                                                 \
        ACCESS(bytes_, D.p, size, write_access);         \
        memcpy(bytes_, (source), size);                  \
        copy_value_words(D, S);                          \
    } while (0)
    // The low size bytes of a 32-bit word.
#define STORE_WORD(size, word)                           \
    do {                                                 \
        uint32_t word_ = (word);                         \
        STORE_BYTES(size, &word_);                       \
    } while (0)

    // The five 32-bit integer types share their arithmetic; signedness
    // decides division, remainder, right shift and comparisons.
#define INTEGER_BLOCK(type, field, divide, remainder, shift_right)                     \
    UNARY(inc_##type, T.uival += OPERAND.uival)                                        \
    UNARY(dec_##type, T.uival -= OPERAND.uival)                                        \
    UNARY(const_##type, T.uival = OPERAND.uival)                                       \
    L_load_at_##type: {                                                                \
        ACCESS(bytes, T.p, 4, read_access);                                            \
        T.uival = read_word(bytes);                                                    \
        NEXT();                                                                        \
    }                                                                                  \
    FUSABLE(store_at_##type, STORE_WORD(4, S.uival))                                   \
    UNARY(neg_##type, T.uival = 0u - T.uival)                                          \
    FUSABLE(add_##type, D.uival = D.uival + S.uival)                                   \
    FUSABLE(sub_##type, D.uival = D.uival - S.uival)                                   \
    FUSABLE(div_##type, if (S.uival == 0) DIVIDE_BY_ZERO(); else D.field = divide(D.field, S.field)) \
    FUSABLE(mul_##type, D.uival = D.uival * S.uival)                                   \
    FUSABLE(lt_##type, D.ival = D.field < S.field)                                     \
    FUSABLE(le_##type, D.ival = D.field <= S.field)                                    \
    FUSABLE(eq_##type, D.ival = D.uival == S.uival)                                    \
    FUSABLE(ne_##type, D.ival = D.uival != S.uival)                                    \
    FUSABLE(gt_##type, D.ival = D.field > S.field)                                     \
    FUSABLE(ge_##type, D.ival = D.field >= S.field)                                    \
    FUSABLE(lor_##type, D.ival = (D.uival != 0 || S.uival != 0))                       \
    UNARY(not_##type, T.ival = T.uival == 0)                                           \
    FUSABLE(and_##type, D.uival = D.uival & S.uival)                                   \
    FUSABLE(or_##type, D.uival = D.uival | S.uival)                                    \
    FUSABLE(xor_##type, D.uival = D.uival ^ S.uival)                                   \
    FUSABLE(mod_##type, if (S.uival == 0) DIVIDE_BY_ZERO(); else D.field = remainder(D.field, S.field)) \
    FUSABLE(shl_##type, D.uival = shift_left(D.uival, S.uival))                        \
    FUSABLE(shr_##type, D.field = shift_right(D.field, S.uival))                       \
    UNARY(compl_##type, T.uival = ~T.uival)

#define UNSIGNED_DIVIDE(a, b) ((a) / (b))
#define UNSIGNED_REMAINDER(a, b) ((a) % (b))

    INTEGER_BLOCK(int, ival, signed_divide, signed_remainder, shift_right_arithmetic)
    INTEGER_BLOCK(long, ival, signed_divide, signed_remainder, shift_right_arithmetic)
    INTEGER_BLOCK(longlong, ival, signed_divide, signed_remainder, shift_right_arithmetic)
    INTEGER_BLOCK(uint, uival, UNSIGNED_DIVIDE, UNSIGNED_REMAINDER, shift_right_logical)
    INTEGER_BLOCK(ulong, uival, UNSIGNED_DIVIDE, UNSIGNED_REMAINDER, shift_right_logical)
    UNARY(bool_int, T.ival = T.uival != 0)
    UNARY(bool_long, T.ival = T.uival != 0)
    UNARY(bool_longlong, T.ival = T.uival != 0)

    // Double.
    UNARY(inc_double, T.dval += double(OPERAND.ival))
    UNARY(dec_double, T.dval -= double(OPERAND.ival))
    UNARY(const_double, T.dval = OPERAND.dval)
L_load_at_double: {
    ACCESS(bytes, T.p, 8, read_access);
    memcpy(&T.dval, bytes, 8);
    NEXT();
}
    FUSABLE(store_at_double, STORE_BYTES(8, &S.dval))
    UNARY(neg_double, T.dval = double_neg(T.dval))
    FUSABLE(add_double, D.dval = D.dval + S.dval)
    FUSABLE(sub_double, D.dval = D.dval - S.dval)
    FUSABLE(div_double, if (S.dval == 0.0) DIVIDE_BY_ZERO(); else D.dval = D.dval / S.dval)
    FUSABLE(mul_double, D.dval = D.dval * S.dval)
    FUSABLE(lt_double, D.ival = D.dval < S.dval)
    FUSABLE(le_double, D.ival = D.dval <= S.dval)
    FUSABLE(eq_double, D.ival = D.dval == S.dval)
    FUSABLE(ne_double, D.ival = D.dval != S.dval)
    FUSABLE(gt_double, D.ival = D.dval > S.dval)
    FUSABLE(ge_double, D.ival = D.dval >= S.dval)
    FUSABLE(lor_double, D.ival = (D.dval != 0.0 || S.dval != 0.0))
    UNARY(bool_double, T.ival = T.dval != 0.0)
    UNARY(not_double, T.ival = T.dval == 0.0)
    UNARY(double_to_int, T.ival = truncate_double(T.dval))
    UNARY(double_to_long, T.ival = truncate_double(T.dval))
    UNARY(double_to_longlong, T.ival = truncate_double(T.dval))
    UNARY(double_to_float, T.uival = float_bits(T.dval))

    // Conversions between integers and doubles (read before the overlapping
    // write).
    UNARY(int_to_uchar, T.uival &= 0xFFu)
    UNARY(int_to_ushort, T.uival &= 0xFFFFu)
    UNARY(int_to_double, { double value = T.ival; T.dval = value; })
    UNARY(long_to_double, { double value = T.ival; T.dval = value; })
    UNARY(longlong_to_double, { double value = T.ival; T.dval = value; })
    UNARY(uint_to_double, { double value = T.uival; T.dval = value; })
    UNARY(ulong_to_double, { double value = T.uival; T.dval = value; })
L_nop_497: L_nop_499: L_nop_500: L_nop_527: L_nop_529: L_nop_530: L_nop_558: L_nop_559:
L_nop_561: L_nop_588: L_nop_589: L_nop_591: L_nop_619: L_nop_620: L_nop_621: L_nop_642:
L_nop_643: L_nop_670:
    NEXT();

    // Pointers: arithmetic changes only the address word; comparisons use it.
L_load_at_pointer: {
    ACCESS(bytes, T.p, 12, read_access);
    memcpy(&T.p, bytes, 12);
    NEXT();
}
    FUSABLE(store_at_pointer, STORE_BYTES(12, &S.p))
    UNARY(inc_pointer, T.p.p += OPERAND.uival)
    UNARY(dec_pointer, T.p.p -= OPERAND.uival)
    UNARY(const_pointer, T.p = OPERAND.p)
    UNARY(const_pointer2, T.p = OPERAND.p)
    FUSABLE(add_pointer, D.p.p += S.uival)
    FUSABLE(add_pointer2, D.p.p += S.uival)
    FUSABLE(sub_pointer, D.p.p -= S.uival)
    FUSABLE(sub_pointer2, D.p.p -= S.uival)
    FUSABLE(lt_pointer, D.ival = D.p.p < S.p.p)
    FUSABLE(le_pointer, D.ival = D.p.p <= S.p.p)
    FUSABLE(eq_pointer, D.ival = D.p.p == S.p.p)
    FUSABLE(ne_pointer, D.ival = D.p.p != S.p.p)
    FUSABLE(gt_pointer, D.ival = D.p.p > S.p.p)
    FUSABLE(ge_pointer, D.ival = D.p.p >= S.p.p)
    FUSABLE(lor_pointer, D.ival = (D.p.p != 0 || S.p.p != 0))
    UNARY(bool_pointer, T.ival = T.p.p != 0)
    UNARY(not_pointer, T.ival = T.p.p == 0)

    // Narrow accesses through pointers.
    LOAD_AT_AS(uchar, uint8_t, ival)
    LOAD_AT_AS(char, int8_t, ival)
    FUSABLE(store_at_char, STORE_WORD(1, S.uival & 0xFFu))
    UNARY(rsub_256, T.uival = 256u - T.uival)
    LOAD_AT_AS(ushort, uint16_t, ival)
    LOAD_AT_AS(short, int16_t, ival)
    FUSABLE(store_at_short, STORE_WORD(2, S.uival & 0xFFFFu))
    LOAD_AT_AS(float, float, dval)
    FUSABLE(store_at_float, STORE_WORD(4, float_bits(S.dval)))
L_load_at_unsafe_pointer: {
    ACCESS(bytes, T.p, 4, read_access);
    SET_UNSAFE_POINTER(T, read_word(bytes));
    NEXT();
}
    FUSABLE(store_at_unsafe_pointer, STORE_WORD(4, S.p.p))

    // ---- Frames, aggregates and calls ---------------------------------------
L_set_arg_type:
    if (env->local_top > 0)
        locals[env->local_top - 1].aux = OPERAND.uival;
    NEXT();
L_alloc_aggregate_area: {
    VARIABLE(cell, write_access);
    SPILL();
    if (VM_UNLIKELY(tracked_frame_area_bytes() + T.uival > max_frame_area_bytes))
        goto frame_areas_exhausted;
    void* block = tracked_script_frame_area("", pc->line, T.uival);
    uint32_t address = block ? script_address_of(block) : 0;
    uint32_t size = block ? tracked_last_request_size() : 0;
    cell->p.sp = address;
    cell->p.ep = address + size;
    if (address && pc->ext != 0)
        live_areas.push_back({uint32_t(cell_index_), address});
    NEXT();
}
L_free_aggregate_area: {
    VARIABLE(cell, write_access);
    if (cell->p.sp) {
        // Only a block the tracker handed out is freed; a forged address is
        // refused there.
        void* block = script_translate(cell->p.sp, 1);
        if (pc->ext != 0)
            forget_live_area(uint32_t(cell_index_), cell->p.sp);
        if (block)
            tracked_free("", pc->line, block);
        cell->p.sp = 0;
    }
    NEXT();
}
L_copy_const_block: {
    uint32_t size = uint32_t(pc->ext);
    unsigned char* source;
    unsigned char* destination;
    SPILL();
    if (!(source = raw_bytes(OPERAND.p.p, size, read_access)) ||
        !(destination = raw_bytes(T.p.p, size, write_access)))
        goto ended_early;
    memmove(destination, source, size);
    NEXT();
}
L_copy_struct: {
    --top;
    uint32_t size = OPERAND.uival;
    unsigned char* source;
    unsigned char* destination;
    SPILL();
    // A whole structure is read and written through its pointers like any
    // member: a structure pointer cast over a smaller object must not reach
    // its neighbours.
    if (!(source = access_bytes(stack[top + 1].p, size, read_access)) ||
        !(destination = access_bytes(T.p, size, write_access)))
        goto ended_early;
    memmove(destination, source, size);
    T.p.sp = T.p.p;
    T.p.ep = T.p.p + size;
    NEXT_POPPED();
}
L_release_locals: {
    int64_t local_top = int64_t(env->local_top) - OPERAND.ival;
    if (local_top < 0)
        local_top = 0;
    if (local_top > int64_t(env->local_capacity))
        local_top = env->local_capacity;
    env->local_top = uint32_t(local_top);
    NEXT();
}
L_reserve_locals: {
    uint64_t wanted = uint64_t(env->local_top) + OPERAND.uival;
    if (wanted > env->local_capacity) {
        if (wanted > max_local_cells || !locals)
            goto locals_exhausted;
        env->local_capacity = uint32_t(wanted);
    }
    if (pc->ext == 0)
        env->local_top = uint32_t(wanted);
    NEXT();
}
L_aggregate_pointer: {
    int64_t index = int64_t(fp) + OPERAND.ival;
    if (VM_UNLIKELY(index < 0 || index >= int64_t(env->local_capacity))) {
        SPILL();
        report_bounds(1, 0, 0, 1, read_access);
        goto ended_early;
    }
    const val_t& area = locals[index];
    uint32_t address = area.p.sp + uint32_t(pc->ext);
    // The aggregate's own bytes (its size is the operand's second word),
    // never beyond the area: a pointer taken from it reaches nothing that
    // is declared after it.
    uint64_t object_end = uint64_t(address) + OPERAND.p.sp;
    T.p.p = address;
    T.p.sp = address;
    T.p.ep = object_end < area.p.ep ? uint32_t(object_end) : area.p.ep;
    NEXT();
}
L_call: {
    const vm_handle_t* callee = find_handle(B.uival, handle_function);
    if (!callee && find_handle(B.uival, handle_builtin))
        goto builtin_call;
    if (VM_UNLIKELY(int64_t(top) + 10 >= int64_t(stack_capacity)))
        GROW_STACK(int64_t(top) + 10);
    int64_t restored_top = int64_t(env->local_top) - T.ival;
    if (restored_top < 0)
        restored_top = 0;
    if (restored_top > int64_t(env->local_top))
        restored_top = env->local_top;
    stack[top + frame_return_pc].uival = uint32_t(pc - code);
    stack[top + frame_return_pc].aux = uint32_t(level_stack.frame_cell);
    stack[top + frame_caller_code].uival = code_handle;
    stack[top + frame_caller_frame].ival = fp;
    stack[top + frame_local_top].uival = uint32_t(restored_top);
    fp = int32_t(env->local_top);
    SPILL();
    if (!callee) {
        report_no_function(B.uival);
        env->local_top = run_local_base;
        goto ended_early;
    }
    uint32_t callee_code_handle =
        callee->cell < global_count ? globals[callee->cell].uival : 0;
    code_t* body = code_of_handle(callee_code_handle);
    if (!body || !body->instructions) {
        report_undefined_function(callee->name);
        env->local_top = run_local_base;
        goto ended_early;
    }
    hooks.enter_function(callee->name);
    code = body->instructions;
    end = code + body->count;
    code_handle = callee_code_handle;
    pc = code;
    level_stack.frame_cell = top;
    top += frame_callee_base;
    POLL_STOP();
    DISPATCH();
}
L_call_builtin:
builtin_call: {
    builtin_fn function = builtin_of_handle(B.uival);
    SPILL();
    if (!function) {
        report_no_function(B.uival);
        env->local_top = run_local_base;
        goto ended_early;
    }
    uint32_t saved_local_top = env->local_top;
    int32_t count = T.ival;
    if (count < 0)
        count = 0;
    if (uint32_t(count) > saved_local_top)
        count = int32_t(saved_local_top);
    val_t* saved_arguments = argument_pointer;
    int saved_count = argument_count;
    argument_pointer = locals + saved_local_top;
    argument_count = count;
    if (!hooks.guard_builtin_call(function)) {
        if (hooks.crash_cleanup())
            running_pc = pc;
        report_crash();
        argument_pointer = saved_arguments;
        argument_count = saved_count;
        goto ended_early;
    }
    val_t result = function();
    running_pc = pc;
    if (pc->ext == 1)
        copy_value_words(B, result);
    env->local_top = saved_local_top - uint32_t(count);
    argument_pointer = saved_arguments;
    argument_count = saved_count;
    // The builtin may have compiled code that moved the global cell table.
    globals = global_cells_of(env);
    global_count = globals ? env->cell_capacity : 0;
    if (env->local_capacity > max_local_cells)
        env->local_capacity = max_local_cells;
    if (env->local_top > env->local_capacity)
        env->local_top = env->local_capacity;
    --top;
    if (VM_UNLIKELY(stop_asked_in_builtin))
        goto stopped;
    POLL_STOP();
    NEXT_POPPED();
}
L_return: {
    if (top == 0) {
        env->local_top = run_local_base;
        run_result = stack[0];
        status = vm_finished;
        goto finished;
    }
    if (VM_UNLIKELY(top < frame_callee_base + 1))
        goto bad_stack;
    hooks.leave_function();
    // The frame lies below the callee's first stack cell (the top now).
    const int32_t frame = top - frame_callee_base;
    uint32_t return_index = stack[frame + frame_return_pc].uival;
    uint32_t caller_handle = stack[frame + frame_caller_code].uival;
    int32_t caller_frame = stack[frame + frame_caller_frame].ival;
    uint32_t local_top = stack[frame + frame_local_top].uival;
    code_t* caller = code_of_handle(caller_handle);
    if (!caller || !caller->instructions || return_index >= caller->count || caller_frame < 0 ||
        uint32_t(caller_frame) > env->local_capacity || local_top > env->local_capacity)
        goto bad_jump;
    copy_value_words(stack[frame + frame_function_value], T);
    env->local_top = local_top;
    code = caller->instructions;
    end = code + caller->count;
    code_handle = caller_handle;
    pc = code + return_index;
    fp = caller_frame;
    level_stack.frame_cell = int32_t(stack[frame + frame_return_pc].aux);
    top = frame + frame_function_value;
    POLL_STOP();
    NEXT();
}

    // ---- Fused pairs ----------------------------------------------------------
L_load_var_unsafe_pointer_bump: {
    VARIABLE(cell, read_access);
    SET_UNSAFE_POINTER(T, cell->uival);
    BUMP(int32_t(OPERAND.aux));
    ++pc;
    NEXT();
}
L_bump_const_long:
L_bump_const_int:
    BUMP(int32_t(OPERAND.aux));
    T.uival = OPERAND.uival;
    ++pc;
    NEXT();
L_load_var_unsafe_pointer_load_at_long: {
    VARIABLE(cell, read_access);
    ptr_t pointer = {cell->uival, 0, unsafe_pointer_end};
    ACCESS(bytes, pointer, 4, read_access);
    T.uival = read_word(bytes);
    ++pc;
    NEXT();
}
L_le_long_jump_false: {
    int32_t holds = B.ival <= T.ival;
    int32_t distance = OPERAND.ival;
    --top;
    ++pc;  // the absorbed jump counts its distance from its own position
    if (!holds) {
        T.ival = 0;
        JUMP_BY_THEN(distance, DISPATCH_POPPED);
    }
    T.ival = 1;
    NEXT_POPPED();
}
L_load_at_double_push_arg: {
    ACCESS(bytes, T.p, 8, read_access);
    memcpy(&T.dval, bytes, 8);
    PUSH_ARG();
    ++pc;
    NEXT();
}
L_load_var_int_bump: {
    VARIABLE(cell, read_access);
    T.uival = cell->uival;
    BUMP(int32_t(OPERAND.aux));
    ++pc;
    NEXT();
}

    // ---- Fused loop sequences ---------------------------------------------------
    // "load_var, inc/dec, store_var" of one variable, and its postfix form
    // "load_var, dup 1, inc/dec, store_var, bump -1": the word steps by aux
    // (a decrement is stored as its two's complement). The load is checked
    // first, as it ran first.
L_post_inc_var_int: {
    VARIABLE(cell, read_access);
    uint32_t old_value = cell->uival;
    cell->uival = old_value + OPERAND.aux;
    T.uival = old_value;
    pc += 4;
    NEXT();
}
L_pre_inc_var_int: {
    VARIABLE(cell, read_access);
    uint32_t new_value = cell->uival + OPERAND.aux;
    cell->uival = new_value;
    T.uival = new_value;
    pc += 2;
    NEXT();
}
    // "bump 1, load_var, operation": the variable is the second operand.
#define VARIABLE_OPERAND(name, body)                                                 \
    L_##name: {                                                                      \
        VARIABLE(cell, read_access);                                                 \
        val_t& D = T;                                                                \
        const val_t& S = *cell;                                                      \
        body;                                                                        \
        pc += 2;                                                                     \
        NEXT();                                                                      \
    }
    VARIABLE_OPERAND(add_int_var, D.uival = D.uival + S.uival)
    VARIABLE_OPERAND(sub_int_var, D.uival = D.uival - S.uival)
    VARIABLE_OPERAND(mul_int_var, D.uival = D.uival * S.uival)
    VARIABLE_OPERAND(and_int_var, D.uival = D.uival & S.uival)
    VARIABLE_OPERAND(add_double_var, D.dval = D.dval + S.dval)
    VARIABLE_OPERAND(sub_double_var, D.dval = D.dval - S.dval)
    VARIABLE_OPERAND(mul_double_var, D.dval = D.dval * S.dval)
    VARIABLE_OPERAND(index_pointer_var, D.p.p += S.uival * OPERAND.aux)
    // A comparison with a constant and the conditional jump on its result:
    // the top holds the result (0 or 1) either way, as the jump leaves it;
    // ext says which result jumps (1: jump_true, 0: jump_false).
#define COMPARE_JUMP(name, holds)                                                    \
    L_##name: {                                                                      \
        int32_t holds_ = (holds);                                                    \
        T.ival = holds_;                                                             \
        if (holds_ == pc->ext)                                                       \
            JUMP_BY(int32_t(OPERAND.aux));                                           \
        pc += 3;                                                                     \
        NEXT();                                                                      \
    }
    COMPARE_JUMP(lt_int_imm_jump, T.ival < OPERAND.ival)
    COMPARE_JUMP(le_int_imm_jump, T.ival <= OPERAND.ival)
    COMPARE_JUMP(gt_int_imm_jump, T.ival > OPERAND.ival)
    COMPARE_JUMP(ge_int_imm_jump, T.ival >= OPERAND.ival)
    COMPARE_JUMP(eq_int_imm_jump, T.uival == OPERAND.uival)
    COMPARE_JUMP(ne_int_imm_jump, T.uival != OPERAND.uival)
    COMPARE_JUMP(lt_double_imm_jump, T.dval < OPERAND.dval)
    COMPARE_JUMP(le_double_imm_jump, T.dval <= OPERAND.dval)
    COMPARE_JUMP(gt_double_imm_jump, T.dval > OPERAND.dval)
    COMPARE_JUMP(ge_double_imm_jump, T.dval >= OPERAND.dval)
    COMPARE_JUMP(eq_double_imm_jump, T.dval == OPERAND.dval)
    COMPARE_JUMP(ne_double_imm_jump, T.dval != OPERAND.dval)
    // The same led by the load of the variable compared (ext selects its
    // frame, so the constant, the distance and the jumping result move to
    // operand.sp, operand.ep and aux).
#define VARIABLE_COMPARE_JUMP(name, op)                                              \
    L_##name: {                                                                      \
        VARIABLE(cell, read_access);                                                 \
        int32_t holds_ = cell->ival op int32_t(OPERAND.p.sp);                        \
        T.ival = holds_;                                                             \
        if (holds_ == int32_t(OPERAND.aux))                                          \
            JUMP_BY(int32_t(OPERAND.p.ep));                                          \
        pc += 4;                                                                     \
        NEXT();                                                                      \
    }
    VARIABLE_COMPARE_JUMP(lt_var_int_imm_jump, <)
    VARIABLE_COMPARE_JUMP(le_var_int_imm_jump, <=)
    VARIABLE_COMPARE_JUMP(gt_var_int_imm_jump, >)
    VARIABLE_COMPARE_JUMP(ge_var_int_imm_jump, >=)
    VARIABLE_COMPARE_JUMP(eq_var_int_imm_jump, ==)
    VARIABLE_COMPARE_JUMP(ne_var_int_imm_jump, !=)
L_load_var_pointer_bump: {
    VARIABLE(cell, read_access);
    T.p = cell->p;
    BUMP(int32_t(OPERAND.aux));
    ++pc;
    NEXT();
}
L_load_var_double_bump: {
    VARIABLE(cell, read_access);
    T.dval = cell->dval;
    BUMP(int32_t(OPERAND.aux));
    ++pc;
    NEXT();
}
    // "load_var, op_imm": the variable with a constant (aux) applied; a
    // subtraction is stored as the addition of the constant's complement.
L_load_var_pointer_offset: {
    VARIABLE(cell, read_access);
    T.p = cell->p;
    T.p.p += OPERAND.aux;
    pc += 3;
    NEXT();
}
L_load_var_int_add_imm: {
    VARIABLE(cell, read_access);
    T.uival = cell->uival + OPERAND.aux;
    pc += 3;
    NEXT();
}
L_load_var_int_and_imm: {
    VARIABLE(cell, read_access);
    T.uival = cell->uival & OPERAND.aux;
    pc += 3;
    NEXT();
}
L_load_var_int_mul_imm: {
    VARIABLE(cell, read_access);
    T.uival = cell->uival * OPERAND.aux;
    pc += 3;
    NEXT();
}

    // ---- Rare paths -------------------------------------------------------------
    // A cast to float: not worth a place among the hot handlers.
L_round_to_float:
    T.dval = rounded_to_float(T.dval);
    NEXT();
L_unused_417: L_unused_526: L_unused_557: L_unused_587: L_unused_618:
L_unused_632: L_unused_648: L_unused_649: L_unused_650: L_unused_660: L_unused_665:
L_unused_668: L_unused_681:
bad_instruction:
    SPILL();
    report_bad_instruction(pc->opcode);
    NEXT();
out_of_bounds:
    // Compiled code leaves its block by a return or a halt: falling off its
    // end, like a stack index out of range, means malformed code. Either
    // ends the run with its reason.
    if (pc >= end)
        goto past_the_end;
    goto bad_stack;
past_the_end:
    post_message("%s", vm_past_the_end_message);
    goto ended_early;
bad_jump:
bad_stack:
    SPILL();
    report_bad_instruction(pc < end ? pc->opcode : 0);
    goto ended_early;
stack_exhausted:
    SPILL();
    post_message("%s", vm_stack_exhausted_message);
    goto ended_early;
invalid_jump_buffer:
    SPILL();
    post_message("%s", vm_invalid_jump_buffer_message);
    goto ended_early;
locals_exhausted:
frame_areas_exhausted:
    // The local area holds the frames' cells and the frame areas their
    // arrays and structures: a recursion too deep for either exhausts the
    // script's stack as one too deep for the value stack does.
    SPILL();
    post_message("%s", vm_stack_exhausted_message);
    goto ended_early;
stopped:
ended_early:
    // The locals of the functions the run was in are abandoned with it (an
    // outer run's lie below the base and stay).
    if (env->local_top > run_local_base)
        env->local_top = run_local_base;
    status = vm_ended_early;
finished:
    release_handle(run_code_handle);
    // Its jump buffers name this run's code and stack, which are gone.
    jump_records.forget_from_level(level);
    nesting--;
    // No frame outlives the outermost run; areas an early end left are not
    // ours to free here. A stop asked inside a builtin has ended every run.
    if (nesting == 0) {
        live_areas.clear();
        stop_asked_in_builtin = false;
    }
    running_pc = nesting == 0 ? nullptr : outer_running_pc;
    argument_pointer = const_cast<val_t*>(outer_arguments);
    argument_count = outer_argument_count;
    return status;

#undef SPILL
#undef DISPATCH
#undef NEXT
#undef DISPATCH_POPPED
#undef NEXT_POPPED
#undef JUMP_BY_THEN
#undef T
#undef B
#undef OPERAND
#undef POLL_STOP
#undef JUMP_BY
#undef ACCESS
#undef VARIABLE_INDEX
#undef VARIABLE
#undef GROW_STACK
#undef BUMP
#undef WIDEN_INTO_TOP
#undef LOAD_VAR_AS
#undef LOAD_AT_AS
#undef STORE_VAR_AS
#undef SET_UNSAFE_POINTER
#undef PUSH_ARG
#undef FUSABLE
#undef BINARY
#undef UNARY
#undef DIVIDE_BY_ZERO
#undef STORE_BYTES
#undef STORE_WORD
#undef INTEGER_BLOCK
#undef UNSIGNED_DIVIDE
#undef UNSIGNED_REMAINDER
#undef VARIABLE_OPERAND
#undef COMPARE_JUMP
#undef VARIABLE_COMPARE_JUMP
}

}  // namespace interp
