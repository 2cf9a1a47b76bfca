// The jump buffers that `__setjmp` filled, kept so that `__longjmp` follows
// only those. A buffer is plain script memory that any store may change:
// followed as it stands, a changed word (its pc, its stack index, its frame)
// would send the run into the middle of a fused instruction, into a frame
// that has returned or onto an empty stack whose return ends the run
// without a word. A long jump is taken only when its buffer holds, word for
// word, what a `__setjmp` of the same run wrote, and the frame that wrote
// it is still on the run's chain of calls.
//
// Main thread only (the virtual machine is).
#ifndef TVK_INTERPRETER_VM_JUMP_RECORDS_H
#define TVK_INTERPRETER_VM_JUMP_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interpreter/script_value.h"

namespace interp {

// The words of a jump buffer, in their order. The source name and the frame
// pointer repeat the code block and the frame index.
enum jump_word_t {
    jump_pc,
    jump_stack_index,
    jump_local_top,
    jump_frame_index,
    jump_source_name,
    jump_code,
    jump_frame_pointer,
    jump_buffer_words
};
// The frame cell of a run's top level, which no call made.
const int32_t no_frame_cell = -1;

// Where a run stands when it sets or takes a jump: its nesting level, its
// stack, and the running function's frame cell (the stack index of its call
// frame), code block handle and local frame index.
struct jump_position_t {
    int level;
    const val_t* stack;
    uint32_t stack_capacity;
    int32_t frame_cell;
    uint32_t code_handle;
    int32_t frame_index;
};

// The records lie in a stack ordered by run level, then by frame cell: the
// frames of a run sit on its value stack in the order of their calls, so
// every record above the running frame's cell belongs to a frame that has
// returned. Arming drops those from the top before it pushes, a long jump
// drops those of the frames it leaves, and the end of a run drops its own:
// each record is pushed and dropped once, and a jump walks only the frames
// it leaves, whatever the depth of the recursion.
class jump_records_t {
public:
    // Keeps what a `__setjmp` at `at` wrote.
    void remember(const jump_position_t& at, const uint32_t* words);
    // The frame cell of the live frame that wrote `words` (a long jump from
    // `at` resumes in it), or false when no `__setjmp` of this run wrote
    // them or their frame has returned.
    bool find_live(const jump_position_t& at, const uint32_t* words, int32_t* frame_cell) const;
    // A long jump of the run at `level` resumed in the frame at
    // `frame_cell`: the records of the frames above it go.
    void leave_frames_above(int level, int32_t frame_cell);
    // A run at `level` ended: its jumps, and those of runs it held, go.
    void forget_from_level(int level);

    // For tests of the cost: the steps taken so far (frames walked, records
    // compared, pushed or dropped).
    uint64_t steps() const { return steps_; }

private:
    struct record_t {
        int level;
        int32_t frame_cell;
        uint32_t words[jump_buffer_words];
    };
    // Where the frame that holds a saved stack index stands on the chain.
    struct frame_found_t {
        int32_t cell;
        uint32_t code_handle;
        int32_t frame_index;
    };
    static bool before(const record_t& record, int level, int32_t frame_cell);
    bool find_frame_holding(const jump_position_t& at, uint32_t stack_index, frame_found_t* found) const;
    void drop_from_top_while_above(int level, int32_t frame_cell);

    std::vector<record_t> records_;
    mutable uint64_t steps_ = 0;
};

}  // namespace interp

#endif
