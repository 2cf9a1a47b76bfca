// The virtual machine: runs compiled code (code_block.h) over a stack of
// value cells, with every access through a pointer checked against the
// pointer's area and confined to script memory. Runs nest (a builtin may run
// script code) up to 200 levels.
#ifndef TVK_INTERPRETER_VM_H
#define TVK_INTERPRETER_VM_H

#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/script_env.h"
#include "interpreter/script_embedding.h"
#include "interpreter/vm_handles.h"

namespace interp {

// Runs that may be active at once; one more is refused with its message.
const int max_vm_nesting = 200;
// Cells of a fresh level stack; a stack that must grow at least doubles.
const uint32_t vm_stack_growth = 200;
// A level stack never grows beyond this many cells (16 MiB).
const uint32_t max_vm_stack_cells = 1u << 20;
// The local arrays and structures of all active frames together never take
// more than this many bytes (16 MiB): a recursion whose frames are large
// exhausts the script's stack by its bytes as one with many frames does by
// its cells.
const uint32_t max_frame_area_bytes = 1u << 24;

// The call frame of a script function, in stack cells counted from the
// cell of the argument count (top at the call); the call builds it and the
// return reads it back, both through these names.
enum vm_frame_slot_t {
    frame_function_value = -1,  // below the count: the callee, then its result
    frame_return_pc = 1,        // aux: the caller's own frame cell (-1: the top level)
    frame_caller_code = 2,      // handle of the caller's code block
    frame_caller_frame = 3,     // caller's frame index in the local area
    frame_local_top = 4,        // local top to restore (arguments dropped)
    frame_callee_base = 5       // the callee's first stack cell
};

enum vm_status_t {
    vm_refused = -1,   // the nesting limit: nothing ran
    vm_ended_early = 0,  // a failed check, a link error, a stop request
    vm_finished = 1    // halt, or return from the outermost level
};

// Runs the environment's current code from its first instruction.
vm_status_t vm_execute(script_env_t* env);
// The cell copied by the last halt or outermost return.
val_t vm_run_result();

// 1 when [address, address + size) lies inside [start, end) and inside script
// memory; otherwise reports ("READ"/"WRITE" + the reason) and answers 0.
int check_access(uint32_t address, uint32_t start, uint32_t end, const char* access, uint32_t size);
// The native bytes of a checked access, or null after reporting.
void* checked_native(const ptr_t& pointer, const char* access, uint32_t size);

// Frees the level stacks of every level that is not running.
void release_vm_stacks();
// Runs active now (0 when idle).
int vm_nesting_count();
// Source line of the running instruction, or -1 when idle.
int current_run_line();

// During a builtin call: the cell just above the last pushed argument;
// argument i is getargs()[-(i + 1)]. Null outside builtin calls.
val_t* getargs();
// During a builtin call: the number of argument cells.
int getargcount();

// The bridge's hooks (vm_hooks_t, script_embedding.h).
void set_vm_hooks(const vm_hooks_t& hooks);

// Asks every active run to end at its next jump, call or return (and every
// new run to end before its first instruction) until cleared. Any thread may
// call it.
void set_vm_stop_request(int stop);
int vm_stop_requested();

// The host's stop poll, so that a script that never ends cannot hold the
// host: while a run goes on, the virtual machine asks it at most once per
// vm_stop_poll_interval_ms of that run's time (a run that ends sooner never
// asks), and no later than a quarter interval after that, whatever the
// run calls: the look is paced by a thread of its own (stop_poll_pacer.h),
// which the first run with a poll starts. Called on the main thread, from
// inside the run: it must not run scripts or compile texts. A non-zero
// answer ends the run, as the stop request does, after the message
// vm_stop_poll_message. Null (the default) never stops a run. Returns the
// previous poll.
vm_stop_poll_t set_vm_stop_poll(vm_stop_poll_t poll);
const unsigned vm_stop_poll_interval_ms = 100;
extern const char* const vm_stop_poll_message;
// Tells the running run to look at the time of its stop poll at its next
// jump, call or builtin return. The pacer calls it; any thread may.
void vm_stop_poll_due();

// Builtins whose cost grows with their arguments (a block filled or copied,
// a long text written, a file read) report the work they did at points
// where they may stop, at least once per vm_work_slice_bytes of it: a call
// costs a load while the poll's turn has not come. A builtin that may work
// long by itself does so in slices of at most vm_work_slice_bytes and
// reports each. The answer is true once the runs are to end (the host's
// poll said so, or a stop request is set): the builtin stops its work there
// and returns, and every active run then ends as the stop poll ends it.
// Outside a run nothing is asked and the answer is false.
bool vm_builtin_work(uint64_t bytes);
const uint32_t vm_work_slice_bytes = 1u << 20;

// Why a run ended when its script went past what the machine allows: a
// recursion deeper than the value stack may grow, a `__longjmp` through a
// buffer whose words no `__setjmp` of the run wrote (or whose frame has
// returned), or code that ran off the end of its block.
extern const char* const vm_stack_exhausted_message;
extern const char* const vm_invalid_jump_buffer_message;
extern const char* const vm_past_the_end_message;

}  // namespace interp

#endif
