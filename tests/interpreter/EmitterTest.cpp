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
    void TearDown() override {
        capture_function_code = 0;
        forget_captured_code();
        free_code_block(&first);
        free_code_block(&second);
    }
    static void fill(code_t& code, uint32_t count, int32_t base) {
        for (uint32_t i = 0; i < count; i++)
            ASSERT_TRUE(emit_instruction(&code, op_const_int, int_value(base + int32_t(i)), int32_t(i)));
    }
    code_t first = {};
    code_t second = {};
};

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

    fill(first, 4, 100);
    EXPECT_EQ(5u, first.capacity);
    fill(first, 1, 200);  // the sixth instruction
    EXPECT_EQ(6u, first.count);
    EXPECT_EQ(10u, first.capacity);
    EXPECT_EQ(200, first.instructions[5].operand.ival);
    EXPECT_EQ(103, first.instructions[4].operand.ival);  // kept through the move
}

TEST_F(EmitterTest, CapturedCopyFollowsTheArrayWhenItMoves) {
    capture_function_code = 1;
    fill(first, 1, 0);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
    // Only the first block that receives an instruction is captured.
    fill(second, 1, 0);
    EXPECT_EQ(first.instructions, captured_function_code.instructions);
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
    std::set<std::pair<std::string, int>> labels, gotos;
    for (code_label_t* label = first.labels; label; label = label->next)
        labels.insert({label->name, label->position});
    for (code_label_t* label = first.gotos; label; label = label->next)
        gotos.insert({label->name, label->position});
    EXPECT_EQ((std::set<std::pair<std::string, int>>{{"start", 0}, {"again", 5}}), labels);
    EXPECT_EQ((std::set<std::pair<std::string, int>>{{"out", 9}}), gotos);
    // The source keeps its own lists (copies were added).
    EXPECT_EQ(2, second.labels->position);
}

TEST_F(EmitterTest, AppendToAnEmptyBlockRoundsCapacityToFive) {
    fill(second, 6, 0);
    ASSERT_TRUE(append_code(&first, &second));
    EXPECT_EQ(6u, first.count);
    EXPECT_EQ(10u, first.capacity);
    EXPECT_NE(first.instructions, second.instructions);
}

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

}  // namespace
