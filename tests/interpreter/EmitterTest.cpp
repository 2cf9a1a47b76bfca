// The emitter, code appending and function-body capture.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "VmTestSupport.h"

namespace {

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture_function_code = 0;
        forget_captured_code();
        set_emit_line(0);
    }
    // Resets the capture globals again so the next test starts without one, then releases whatever
    // the two fixture blocks still hold.
    void TearDown() override {
        capture_function_code = 0;
        forget_captured_code();
        free_code_block(&first);
        free_code_block(&second);
    }
    typedef std::set<std::pair<std::string, int>> label_set_t;
    // A label or goto list as (name, position) pairs, in no order.
    static label_set_t entries_of(const code_label_t* list) {
        // A set ignores list order, and a repeated (name, position) pair would count only once.
        label_set_t entries;
        for (; list; list = list->next)
            entries.insert({list->name, list->position});
        return entries;
    }
    // Appends count op_const_int instructions whose operands run base, base+1, and so on, with ext
    // set to the index; fill(first, 4, 100) adds 100 to 103. A failing ASSERT_TRUE here returns
    // from fill only, not from the calling test.
    static void fill(code_t& code, uint32_t count, int32_t base) {
        for (uint32_t i = 0; i < count; i++)
            ASSERT_TRUE(emit_instruction(&code, op_const_int, int_value(base + int32_t(i)), int32_t(i)));
    }
    code_t first = {};
    code_t second = {};
};

// The first emit allocates room for five; the sixth grows the array to ten while keeping the
// earlier entries.
TEST_F(EmitterTest, StoresEveryFieldAndGrowsByFive) {
    set_emit_line(42);
    val_t operand = pointer_value(7, 8, 9);
    operand.aux = 0xDEADBEEF;  // not copied: only the value words are
    ASSERT_TRUE(emit_instruction(&first, op_const_pointer, operand, 3));
    EXPECT_EQ(1u, first.count);
    EXPECT_EQ(5u, first.capacity);
    const instr_t& instruction = first.instructions[0];
    EXPECT_EQ(unsigned(op_const_pointer), instruction.opcode);
    EXPECT_EQ(7u, instruction.operand.p.p);
    EXPECT_EQ(8u, instruction.operand.p.sp);
    EXPECT_EQ(9u, instruction.operand.p.ep);
    EXPECT_EQ(0u, instruction.operand.aux);
    EXPECT_EQ(3, instruction.ext);
    EXPECT_EQ(42, instruction.line);

    // Four more bring the count to exactly 5, so the capacity stays 5.
    fill(first, 4, 100);
    EXPECT_EQ(5u, first.capacity);
    fill(first, 1, 200);  // the sixth instruction
    EXPECT_EQ(6u, first.count);
    EXPECT_EQ(10u, first.capacity);
    EXPECT_EQ(200, first.instructions[5].operand.ival);
    EXPECT_EQ(103, first.instructions[4].operand.ival);  // kept through the move
}

// While capture is on, the first block to receive an instruction is recorded, and its pointer must
// be refreshed whenever that block's array moves or is freed.
TEST_F(EmitterTest, CapturedCopyFollowsTheArrayWhenItMoves) {
    capture_function_code = 1;
    fill(first, 1, 0);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    // Only the first block that receives an instruction is captured.
    fill(second, 1, 0);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    // The count goes from 1 to 6, past the capacity of 5, so the array is reallocated.
    fill(first, 5, 1);  // the sixth reallocates
    EXPECT_EQ(10u, first.capacity);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    free_code_block(&first);
    EXPECT_EQ(nullptr, captured_function_code.instructions);
}

TEST_F(EmitterTest, AppendingAnEmptyBlockChangesNothing) {
    fill(first, 3, 0);
    instr_t* array = first.instructions;
    ASSERT_TRUE(append_code(&first, &second));
    EXPECT_EQ(3u, first.count);
    EXPECT_EQ(5u, first.capacity);
    EXPECT_EQ(array, first.instructions);
}

// Entries from second move up by first's count of 3, so "again" goes from 2 to 5 and "out" from 6
// to 9. "start" keeps 0, and the total of 10 fits a capacity of exactly 10.
TEST_F(EmitterTest, AppendShiftsLabelsAndGotosBehindTheDestination) {
    fill(first, 3, 0);
    fill(second, 7, 10);
    ASSERT_TRUE(add_code_label(&second.labels, "again", 2));
    ASSERT_TRUE(add_code_label(&second.gotos, "out", 6));
    ASSERT_TRUE(add_code_label(&first.labels, "start", 0));
    ASSERT_TRUE(append_code(&first, &second));
    EXPECT_EQ(10u, first.count);
    EXPECT_EQ(10u, first.capacity);
    for (uint32_t i = 0; i < 7; i++)
        EXPECT_EQ(10 + int32_t(i), first.instructions[3 + i].operand.ival);
    const label_set_t labels = entries_of(first.labels), gotos = entries_of(first.gotos);
    EXPECT_EQ((label_set_t{{"start", 0}, {"again", 5}}), labels);
    EXPECT_EQ((label_set_t{{"out", 9}}), gotos);
    // The source keeps its own lists (copies were added).
    EXPECT_EQ(2, second.labels->position);
}

// Six instructions round up to a capacity of 10, in a new array that is not second's.
TEST_F(EmitterTest, AppendToAnEmptyBlockRoundsCapacityToFive) {
    fill(second, 6, 0);
    ASSERT_TRUE(append_code(&first, &second));
    EXPECT_EQ(6u, first.count);
    EXPECT_EQ(10u, first.capacity);
    EXPECT_NE(first.instructions, second.instructions);
}

// Only first is captured, since capture is off while second is filled. Appending 9 onto 2 gives a
// count of 11 and a capacity of 15, and the captured copy must show both values.
TEST_F(EmitterTest, AppendAndFreeRefreshesTheCapturedBlock) {
    capture_function_code = 1;
    fill(first, 2, 0);
    capture_function_code = 0;
    fill(second, 9, 50);
    ASSERT_TRUE(append_code_and_free(&first, &second));
    EXPECT_EQ(11u, first.count);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    EXPECT_EQ(11u, captured_function_code.count);
    EXPECT_EQ(15u, captured_function_code.capacity);
    EXPECT_EQ(nullptr, second.instructions);
    EXPECT_EQ(0u, second.count);
    EXPECT_EQ(0u, second.capacity);
}

// A 3-instruction prefix fits in 7 of 10, so the suffix shifts within the same array. Its label
// and goto move up by 3 (2 to 5, 6 to 9), the prefix's "entry" keeps 1, and each ext moves along
// with its instruction.
TEST_F(EmitterTest, PrependPutsThePrefixInFrontWithoutCopyingAnArrayWithRoom) {
    fill(first, 7, 10);  // capacity 10: room for a prefix of 3
    fill(second, 3, 100);
    ASSERT_TRUE(add_code_label(&first.labels, "again", 2));
    ASSERT_TRUE(add_code_label(&first.gotos, "out", 6));
    ASSERT_TRUE(add_code_label(&second.labels, "entry", 1));
    instr_t* array = first.instructions;
    ASSERT_TRUE(prepend_code_and_free(&first, &second));
    EXPECT_EQ(array, first.instructions);
    EXPECT_EQ(10u, first.count);
    EXPECT_EQ(10u, first.capacity);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(100 + i, first.instructions[i].operand.ival);
    for (int32_t i = 0; i < 7; i++) {
        EXPECT_EQ(10 + i, first.instructions[3 + i].operand.ival);
        EXPECT_EQ(i, first.instructions[3 + i].ext);
    }
    const label_set_t labels = entries_of(first.labels), gotos = entries_of(first.gotos);
    EXPECT_EQ((label_set_t{{"again", 5}, {"entry", 1}}), labels);
    EXPECT_EQ((label_set_t{{"out", 9}}), gotos);
    // The prefix is freed.
    EXPECT_EQ(nullptr, second.instructions);
    EXPECT_EQ(nullptr, second.labels);
    EXPECT_EQ(0u, second.count);
}

TEST_F(EmitterTest, PrependGrowsAFullBlockToExactlyWhatItNeeds) {
    fill(first, 10, 0);  // full at 10
    fill(second, 2, 50);
    // 10 plus 2 needs 12 slots, which the full array lacks, so it is reallocated.
    ASSERT_TRUE(prepend_code_and_free(&first, &second));
    EXPECT_EQ(12u, first.count);
    EXPECT_EQ(15u, first.capacity);  // 12 rounded up to the step of 5, not by half again
    EXPECT_EQ(50, first.instructions[0].operand.ival);
    EXPECT_EQ(51, first.instructions[1].operand.ival);
    for (int32_t i = 0; i < 10; i++)
        EXPECT_EQ(i, first.instructions[2 + i].operand.ival);
}

// An empty prefix leaves the array in place, so the captured pointer still matches it.
TEST_F(EmitterTest, PrependingAnEmptyPrefixChangesNothingAndKeepsTheCapture) {
    capture_function_code = 1;
    fill(first, 3, 0);
    instr_t* array = first.instructions;
    ASSERT_TRUE(prepend_code_and_free(&first, &second));
    EXPECT_EQ(3u, first.count);
    EXPECT_EQ(array, first.instructions);
    EXPECT_EQ(array, captured_function_code.instructions);
}

TEST_F(EmitterTest, TheCapturedCopyFollowsAPrependAndAFit) {
    capture_function_code = 1;
    fill(first, 9, 0);
    capture_function_code = 0;
    fill(second, 4, 20);
    // The capture was taken while first held 9 in a capacity of 10; after the prepend, the
    // captured count and capacity must match the grown block.
    ASSERT_TRUE(prepend_code_and_free(&first, &second));  // 13 > 10: the array grows
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    EXPECT_EQ(13u, captured_function_code.count);
    EXPECT_EQ(15u, captured_function_code.capacity);
}

// Fitting rounds the capacity down to the count, rounded up to a multiple of five: 16 becomes 20,
// 41 becomes 45, 60 stays 60, and 61 becomes 65. Each case is checked against the capacity reached
// by single emits, listed in the comment below.
TEST_F(EmitterTest, FittingGivesBackTheRoomBeyondTheCountAndKeepsTheCode) {
    struct {
        uint32_t emitted;
        uint32_t capacity_after;
    } cases[] = {
        // Emitted one at a time, the capacity runs 5, 10, 15, 25, 40, 60, 90.
        {1, 5}, {16, 20}, {26, 30}, {41, 45}, {60, 60}, {61, 65}};
    for (const auto& c : cases) {
        // Labels any failure with the emitted count of the case being checked.
        SCOPED_TRACE(c.emitted);
        code_t block = {};
        fill(block, c.emitted, 7);
        fit_code_block(&block);
        EXPECT_EQ(c.emitted, block.count);
        EXPECT_EQ(c.capacity_after, block.capacity);
        for (uint32_t i = 0; i < c.emitted; i++)
            EXPECT_EQ(7 + int32_t(i), block.instructions[i].operand.ival);
        // A fitted block still takes instructions.
        fill(block, 1, 99);
        EXPECT_EQ(99, block.instructions[c.emitted].operand.ival);
        // The block is local to each round, so the fixture's TearDown would not free it.
        free_code_block(&block);
    }
}

}  // namespace
