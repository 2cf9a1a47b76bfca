// Jump records on a chain of call frames laid out as the virtual machine lays
// them: what a recursion that arms a buffer at every level may jump to, and
// what that costs as the recursion deepens.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interpreter/vm.h"
#include "interpreter/vm_jump_records.h"

using namespace interp;

namespace {

const uint32_t top_level_code = 100;
const uint32_t function_code = 200;
// Cells between two frames: the call frame, the callee's first cell and a
// few cells of its own.
const int32_t frame_spacing = 8;

// Frame 0 is the run's top level; frame k (1 to depth) was called by frame
// k - 1, runs the function's code with local frame k and has its call frame
// at cell k * frame_spacing, linked to its caller's.
struct frame_chain_t {
    std::vector<val_t> stack;
    explicit frame_chain_t(int depth) : stack(size_t(depth + 2) * frame_spacing) {
        for (int k = 1; k <= depth; ++k) {
            val_t* frame = &stack[size_t(cell(k))];
            frame[frame_return_pc].aux = uint32_t(cell(k - 1));
            frame[frame_caller_code].uival = code(k - 1);
            frame[frame_caller_frame].ival = k - 1;
        }
    }
    static int32_t cell(int k) { return k == 0 ? no_frame_cell : k * frame_spacing; }
    static uint32_t code(int k) { return k == 0 ? top_level_code : function_code; }
    jump_position_t at(int k) const {
        return {0, stack.data(), uint32_t(stack.size()), cell(k), code(k), k};
    }
    // What a __setjmp of frame k writes: a stack index one above the
    // frame's first cell.
    static std::vector<uint32_t> buffer(int k) {
        uint32_t first = k == 0 ? 0 : uint32_t(cell(k) + frame_callee_base);
        return {4, first + 1, uint32_t(k + 1), uint32_t(k), code(k), code(k), uint32_t(k)};
    }
};

// Every level arms its buffer; then `jumps` is run from the deepest frame.
struct recursion_t {
    frame_chain_t chain;
    jump_records_t records;
    int depth;
    explicit recursion_t(int depth) : chain(depth), depth(depth) {
        for (int k = 0; k <= depth; ++k)
            records.remember(chain.at(k), frame_chain_t::buffer(k).data());
    }
    // The cell a jump from frame `from` through frame `to`'s buffer resumes
    // at, or -2 when it is refused; a jump taken leaves the frames above.
    int32_t jump(int from, int to) {
        int32_t cell = -2;
        if (!records.find_live(chain.at(from), frame_chain_t::buffer(to).data(), &cell))
            return -2;
        records.leave_frames_above(0, cell);
        return cell;
    }
};

TEST(VmJumpRecords, TheDeepestFrameJumpsToAnyFrameAndTheFramesItLeftAreGone) {
    const int depth = 50;
    for (int target : {0, 1, 25, 49, 50}) {
        SCOPED_TRACE(target);
        recursion_t run(depth);
        EXPECT_EQ(frame_chain_t::cell(target), run.jump(depth, target));
        // The jump came back to `target`: its own buffer holds, those of the
        // frames above it are refused from there.
        EXPECT_EQ(frame_chain_t::cell(target), run.jump(target, target));
        if (target < depth)
            EXPECT_EQ(-2, run.jump(target, target + 1));
        // A word changed in the buffer (its pc) is refused.
        std::vector<uint32_t> changed = frame_chain_t::buffer(target);
        changed[jump_pc] += 1;
        int32_t cell = -2;
        EXPECT_FALSE(run.records.find_live(run.chain.at(target), changed.data(), &cell));
    }
}

// The work of a recursion that arms a buffer at every level, counted in the
// records' steps, for two ways of jumping back: the deepest frame to the
// first, and every frame once to its own buffer on the way back up. Four
// times the depth is four times the work when arming, jumping and dropping
// cost a bounded amount per record and per frame left; a walk of every frame
// for every record makes it sixteen.
TEST(VmJumpRecords, ArmingAtEveryLevelCostsWorkInProportionToTheDepth) {
    struct pattern_t {
        const char* name;
        bool (*run)(recursion_t&);
    };
    const pattern_t patterns[] = {
        {"the deepest to the first",
         [](recursion_t& run) { return run.jump(run.depth, 0) == frame_chain_t::cell(0); }},
        {"every frame to its own",
         [](recursion_t& run) {
             for (int k = run.depth; k >= 0; --k)
                 if (run.jump(k, k) != frame_chain_t::cell(k))
                     return false;
             return true;
         }},
    };
    for (const pattern_t& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        uint64_t steps[2] = {};
        const int depths[2] = {1000, 4000};
        for (int i = 0; i < 2; ++i) {
            recursion_t run(depths[i]);
            ASSERT_TRUE(pattern.run(run));
            steps[i] = run.records.steps();
        }
        EXPECT_LE(steps[1], 8 * steps[0]) << steps[0] << " steps at 1,000 levels, " << steps[1] << " at 4,000";
    }
}

}  // namespace
