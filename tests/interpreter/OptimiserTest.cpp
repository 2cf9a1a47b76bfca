// The peephole optimiser: its rewrites, and that every fused form computes
// what the instructions it replaces compute (each block runs unoptimised and
// optimised, and the two runs must agree).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VmTestSupport.h"

namespace {

class OptimiserTest : public VmFixture {
protected:
    struct Outcome {
        vm_status_t status;
        val_t result;
        std::string messages;
        val_t target;  // the global cell stores write to
    };

    Outcome run_block(CodeBuilder& builder) {
        messages().clear();
        memset(global(store_cell), 0, sizeof(val_t));
        Outcome outcome;
        outcome.status = run(builder);
        outcome.result = vm_run_result();
        outcome.messages = messages();
        outcome.target = *global(store_cell);
        return outcome;
    }

    // Runs the block as assembled and optimised; answers both outcomes.
    std::pair<Outcome, Outcome> run_both(CodeBuilder& plain) {
        CodeBuilder fused;
        plain.copy_into(fused);
        optimise_code(&fused.code());
        return {run_block(plain), run_block(fused)};
    }

    static const int32_t store_cell = 40;
};

TEST_F(OptimiserTest, EveryFusedOpcodeIsNamedAfterItsOperation) {
    int fusable = 0;
    for (unsigned opcode = first_opcode; opcode <= last_opcode; opcode++) {
        unsigned fused = fused_opcode_of(opcode);
        if (!fused)
            continue;
        fusable++;
        EXPECT_EQ(std::string(opcode_name(opcode)) + "_imm", opcode_name(fused));
        EXPECT_EQ(std::string(opcode_name(opcode)) + "_imm_pop", opcode_name(fused + window2_offset));
    }
    EXPECT_EQ(118, fusable);
    EXPECT_EQ(0u, fused_opcode_of(op_const_int));
    EXPECT_EQ(unsigned(op_add_int_imm), fused_opcode_of(op_add_int));
    EXPECT_EQ(unsigned(op_sub_pointer2_imm_pop), fused_opcode_of(op_sub_pointer2) + window2_offset);
}

TEST_F(OptimiserTest, BumpConstantAddBecomesOneInstruction) {
    CodeBuilder code;
    code.push_int(10).op(op_bump, 1).op(op_const_int, 3).op(op_add_int).halt();
    optimise_code(&code.code());
    EXPECT_EQ(unsigned(op_bump_const_int), code.at(0).opcode);
    EXPECT_EQ(unsigned(op_add_int_imm), code.at(2).opcode);
    EXPECT_EQ(3, code.at(2).operand.ival);
    EXPECT_EQ(0u, code.at(3).opcode);
    EXPECT_EQ(0u, code.at(4).opcode);
    EXPECT_EQ(unsigned(op_halt), code.at(5).opcode);
    EXPECT_EQ(6u, code.code().count);  // positions never move
    EXPECT_EQ(13, run_int(code));
}

TEST_F(OptimiserTest, ConstantDivisorZeroStillReportsInTheFusedForm) {
    CodeBuilder code;
    code.push_double(9.0).op(op_bump, 1).op(op_const_int, 0).op(op_const_double, double_value(0.0))
        .op(op_div_double).halt();
    optimise_code(&code.code());
    EXPECT_EQ(unsigned(op_div_double_imm_pop), code.at(4).opcode);
    EXPECT_EQ(0u, code.at(5).opcode);
    EXPECT_DOUBLE_EQ(9.0, run_double(code));
    EXPECT_EQ("Illegal division by zero\n", messages());
}

struct PairCase {
    const char* name;
    unsigned first;
    val_t first_operand;
    unsigned second;
    val_t second_operand;
    int second_ext;
    unsigned fused;
    uint32_t aux;
    int32_t value;
    int ext;
};

TEST_F(OptimiserTest, PairTableRewrites) {
    const PairCase cases[] = {
        {"bump, const long", op_bump, int_value(1), op_const_long, int_value(-6), 0, op_bump_const_long, 1, -6, 0},
        {"bump, const int", op_bump, int_value(2), op_const_int, int_value(8), 0, op_bump_const_int, 2, 8, 0},
        {"load int, bump", op_load_var_int, int_value(4), op_bump, int_value(3), 0, op_load_var_int_bump, 3, 4, 0},
        {"load unsafe, load long", op_load_var_unsafe_pointer, int_value(5), op_load_at_long, int_value(0), 0,
         op_load_var_unsafe_pointer_load_at_long, 0, 5, 0},
        {"load unsafe, bump", op_load_var_unsafe_pointer, int_value(5), op_bump, int_value(-1), 0,
         op_load_var_unsafe_pointer_bump, uint32_t(-1), 5, 0},
        {"load double, push", op_load_at_double, int_value(0), op_push_arg, int_value(0), 12,
         op_load_at_double_push_arg, 0, 0, 12},
        {"le long, jump false", op_le_long, int_value(0), op_jump_false_int, int_value(-9), 0,
         op_le_long_jump_false, 0, -9, 0},
    };
    for (const PairCase& c : cases) {
        CodeBuilder code;
        code.op(c.first, c.first_operand, 0).op(c.second, c.second_operand, c.second_ext).halt();
        optimise_code(&code.code());
        EXPECT_EQ(c.fused, code.at(0).opcode) << c.name;
        EXPECT_EQ(0u, code.at(1).opcode) << c.name;
        EXPECT_EQ(c.aux, code.at(0).operand.aux) << c.name;
        EXPECT_EQ(c.value, code.at(0).operand.ival) << c.name;
        EXPECT_EQ(c.ext, code.at(0).ext) << c.name;
    }
}

TEST_F(OptimiserTest, WindowThreeNeedsABumpOfOneAndAFusableOperation) {
    CodeBuilder code;
    code.op(op_bump, 2).op(op_const_int, 3).op(op_add_int)   // not a bump of 1
        .op(op_bump, 1).op(op_const_int, 3).op(op_halt);     // halt has no fused form
    optimise_code(&code.code());
    // The bump and the constant still make a window-2 pair; the addition
    // stays as written.
    EXPECT_EQ(unsigned(op_bump_const_int), code.at(0).opcode);
    EXPECT_EQ(2u, code.at(0).operand.aux);
    EXPECT_EQ(unsigned(op_add_int), code.at(2).opcode);
    EXPECT_EQ(unsigned(op_bump_const_int), code.at(3).opcode);
    EXPECT_EQ(unsigned(op_halt), code.at(5).opcode);
}

// A bump other than 1 in front of "constant, operation" puts the operation on
// another cell than the top: the optimised block must still compute it there.
TEST_F(OptimiserTest, BumpsOtherThanOneKeepTheCellTheOperationWorksOn) {
    struct BumpCase {
        int32_t bump;
        int32_t expected;  // worked by hand from the stack picture
    };
    // Cells: 0 = 0 (a run clears it), 1 = 10, 2 = 20; the top is put back on
    // cell 1 before the bump.
    //   bump 2: top 3 := 3, cell 2 := 20 + 3, top 2  -> 23
    //   bump 1: top 2 := 3, cell 1 := 10 + 3, top 1  -> 13
    //   bump 0: top 1 := 3, cell 0 := 0 + 3,  top 0  -> 3
    const BumpCase cases[] = {{2, 23}, {1, 13}, {0, 3}};
    for (const BumpCase& c : cases) {
        CodeBuilder plain;
        plain.push_int(10).push_int(20).op(op_bump, -1)
            .op(op_bump, c.bump).op(op_const_int, 3).op(op_add_int).halt();
        std::pair<Outcome, Outcome> both = run_both(plain);
        EXPECT_EQ(c.expected, both.first.result.ival) << "bump " << c.bump;
        EXPECT_EQ(c.expected, both.second.result.ival) << "bump " << c.bump;
        EXPECT_EQ(both.first.messages, both.second.messages) << "bump " << c.bump;
    }
}

// The kind of operands an operation takes, from its name.
enum class OperandKind { integer, floating, pointer_compare, pointer_arithmetic, store };

OperandKind kind_of(const std::string& name) {
    auto ends_with = [&](const char* suffix) {
        size_t length = strlen(suffix);
        return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
    };
    if (name.rfind("store_at_", 0) == 0)
        return OperandKind::store;
    if (ends_with("_double"))
        return OperandKind::floating;
    if (ends_with("_pointer") || ends_with("_pointer2"))
        return name.rfind("add", 0) == 0 || name.rfind("sub", 0) == 0 ? OperandKind::pointer_arithmetic
                                                                        : OperandKind::pointer_compare;
    return OperandKind::integer;
}

unsigned integer_constant_opcode(const std::string& name) {
    auto ends_with = [&](const char* suffix) {
        size_t length = strlen(suffix);
        return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
    };
    if (ends_with("_uint"))
        return op_const_uint;
    if (ends_with("_ulong"))
        return op_const_ulong;
    if (ends_with("_longlong"))
        return op_const_longlong;
    if (ends_with("_long"))
        return op_const_long;
    return op_const_int;
}

// The constant instruction (opcode and operand) used against an operation.
std::pair<unsigned, val_t> constant_for(const std::string& name, int variant) {
    switch (kind_of(name)) {
    case OperandKind::integer:
        return {integer_constant_opcode(name), int_value(variant == 0 ? 3 : variant == 1 ? 0 : -1)};
    case OperandKind::floating:
        return {op_const_double, double_value(variant == 0 ? 0.5 : variant == 1 ? 0.0 : -4.0)};
    case OperandKind::pointer_compare:
        return {variant == 2 ? op_const_pointer2 : op_const_pointer,
                pointer_value(variant == 0 ? 5000 : variant == 1 ? 0 : 7000, 1, 2)};
    case OperandKind::pointer_arithmetic:
        return {op_const_int, int_value(variant == 0 ? 8 : variant == 1 ? 0 : -12)};
    case OperandKind::store:
        if (name == "store_at_double" || name == "store_at_float")
            return {op_const_double, double_value(variant == 0 ? 1.5 : variant == 1 ? -0.0 : 3e39)};
        if (name == "store_at_pointer" || name == "store_at_unsafe_pointer")
            return {op_const_pointer, pointer_value(0x4321 + variant, 0x4000, 0x5000)};
        return {integer_constant_opcode(name), int_value(variant == 0 ? 0x12345 : variant == 1 ? -1 : 0)};
    }
    return {op_const_int, int_value(0)};
}

class FusedEquivalenceTest : public OptimiserTest {
protected:
    // Pushes the left operand (or, for stores, the target pointer).
    void push_left(CodeBuilder& code, const std::string& name) {
        switch (kind_of(name)) {
        case OperandKind::integer:
            code.push_int(-17);
            break;
        case OperandKind::floating:
            code.push_double(-2.5);
            break;
        case OperandKind::pointer_compare:
        case OperandKind::pointer_arithmetic:
            code.push_pointer(5000, 4000, 9000);
            break;
        case OperandKind::store:
            code.push_global_address(store_cell, 16);
            break;
        }
    }

    // The words of the result that the operation defines.
    static void expect_same_result(const std::string& name, const val_t& plain, const val_t& fused) {
        switch (kind_of(name)) {
        case OperandKind::integer:
        case OperandKind::pointer_compare:
            EXPECT_EQ(plain.ival, fused.ival) << name;
            break;
        case OperandKind::floating:
            if (name.rfind("add", 0) == 0 || name.rfind("sub", 0) == 0 || name.rfind("mul", 0) == 0 ||
                name.rfind("div", 0) == 0)
                EXPECT_EQ(0, memcmp(&plain.dval, &fused.dval, 8)) << name;
            else
                EXPECT_EQ(plain.ival, fused.ival) << name;
            break;
        case OperandKind::pointer_arithmetic:
            EXPECT_EQ(0, memcmp(&plain, &fused, sizeof(ptr_t))) << name;
            break;
        case OperandKind::store:
            // A store leaves the stored value: as many words as its type has.
            if (name == "store_at_pointer")
                EXPECT_EQ(0, memcmp(&plain, &fused, sizeof(ptr_t))) << name;
            else if (name == "store_at_double" || name == "store_at_float")
                EXPECT_EQ(0, memcmp(&plain.dval, &fused.dval, 8)) << name;
            else
                EXPECT_EQ(plain.ival, fused.ival) << name;
            break;
        }
    }

    void check(unsigned operation, int variant, bool window3) {
        std::string name = opcode_name(operation);
        std::pair<unsigned, val_t> constant = constant_for(name, variant);
        CodeBuilder code;
        push_left(code, name);
        uint32_t window_start;
        if (window3) {
            window_start = code.position();
            code.op(op_bump, 1).op(constant.first, constant.second);
        } else {
            code.op(op_bump, 1).op(op_const_int, 999);  // overwritten by the constant
            window_start = code.position();
            code.op(constant.first, constant.second);
        }
        code.op(operation).halt();

        CodeBuilder fused;
        code.copy_into(fused);
        optimise_code(&fused.code());
        unsigned expected = fused_opcode_of(operation) + (window3 ? 0 : window2_offset);
        ASSERT_EQ(expected, fused.at(window_start).opcode) << name;

        Outcome plain_run = run_block(code);
        Outcome fused_run = run_block(fused);
        SCOPED_TRACE(name + (window3 ? " window 3, variant " : " window 2, variant ") + std::to_string(variant));
        ASSERT_EQ(vm_finished, plain_run.status) << plain_run.messages;
        EXPECT_EQ(plain_run.status, fused_run.status);
        EXPECT_EQ(plain_run.messages, fused_run.messages);
        expect_same_result(name, plain_run.result, fused_run.result);
        EXPECT_EQ(0, memcmp(&plain_run.target, &fused_run.target, sizeof(val_t)));
    }
};

TEST_F(FusedEquivalenceTest, EveryFusedFormComputesWhatItReplaces) {
    int checked = 0;
    for (unsigned operation = first_opcode; operation <= last_opcode; operation++) {
        if (!fused_opcode_of(operation))
            continue;
        for (int variant = 0; variant < 3; variant++) {
            check(operation, variant, true);
            check(operation, variant, false);
        }
        checked++;
    }
    EXPECT_EQ(118, checked);
}

TEST_F(FusedEquivalenceTest, DivisionByZeroConstantMatchesInBothWindows) {
    check(op_div_int, 1, true);
    check(op_mod_ulong, 1, false);
    check(op_div_double, 1, true);
    // The messages are compared inside check; make sure the case reports.
    CodeBuilder code;
    code.push_int(5).op(op_bump, 1).op(op_const_int, 999).op(op_const_int, 0).op(op_div_int).halt();
    optimise_code(&code.code());
    ASSERT_EQ(unsigned(op_div_int_imm_pop), code.at(4).opcode);
    messages().clear();
    EXPECT_EQ(5, run_int(code));
    EXPECT_EQ("Illegal division by zero\n", messages());
}

TEST_F(OptimiserTest, FusedPairsKeepResults) {
    global(1)->ival = 40;
    global(2)->ival = 2;
    global(3)->uival = global_address(4);
    global(4)->ival = 0x0BADF00D;
    global(5)->dval = 6.25;
    global(10)->lval = 0;
    global(11)->lval = 25;

    CodeBuilder sums;  // load int + bump
    sums.op(op_bump, 1).op(op_load_var_int, 1, 0).op(op_bump, 1).op(op_load_var_int, 2, 0)
        .op(op_add_int).halt();
    CodeBuilder through_unsafe;  // load unsafe pointer + load long
    through_unsafe.op(op_bump, 1).op(op_load_var_unsafe_pointer, 3, 0).op(op_load_at_long).halt();
    CodeBuilder store_unsafe;  // load unsafe pointer + bump
    store_unsafe.op(op_bump, 1).op(op_load_var_unsafe_pointer, 3, 0).op(op_bump, 1)
        .op(op_load_var_int, 2, 0).op(op_store_at_long).halt();
    CodeBuilder constants;  // bump + const long
    constants.op(op_bump, 1).op(op_const_long, -77).halt();

    for (CodeBuilder* code : {&sums, &through_unsafe, &store_unsafe, &constants}) {
        auto outcomes = run_both(*code);
        EXPECT_EQ(vm_finished, outcomes.first.status);
        EXPECT_EQ(vm_finished, outcomes.second.status);
        EXPECT_EQ(outcomes.first.result.ival, outcomes.second.result.ival);
    }
    EXPECT_EQ(2, global(4)->ival);  // the store went through the unsafe pointer
}

TEST_F(OptimiserTest, FusedDoubleArgumentPushMatches) {
    global(5)->dval = 6.25;
    for (int ext : {12, 13}) {
        CodeBuilder code;
        code.push_global_address(5, 8).op(op_load_at_double).op(op_push_arg, 0, ext).halt();
        CodeBuilder fused;
        code.copy_into(fused);
        optimise_code(&fused.code());
        ASSERT_EQ(unsigned(op_load_at_double_push_arg), fused.at(2).opcode);
        val_t pushed[2];
        for (int i = 0; i < 2; i++) {
            env.local_top = 0;
            EXPECT_EQ(vm_finished, run(i == 0 ? code : fused));
            EXPECT_EQ(1u, env.local_top);
            pushed[i] = local_cells_of(&env)[0];
        }
        EXPECT_EQ(0, memcmp(&pushed[0], &pushed[1], sizeof(ptr_t))) << ext;
    }
}

TEST_F(OptimiserTest, CompareAndBranchLoopCountsTheSame) {
    // for (i = 0; i <= limit; i++) {}  with long compare and jump-if-false.
    CodeBuilder loop;
    loop.op(op_bump, 1).op(op_load_var_long, 10, 0)        // 0, 1
        .op(op_bump, 1).op(op_load_var_long, 11, 0)        // 2, 3
        .op(op_le_long).op(op_jump_false_int, 6)           // 4, 5 -> 11
        .op(op_load_var_long, 10, 0).op(op_inc_long, 1)    // 6, 7
        .op(op_store_var_long, 10, 0).op(op_bump, -1)      // 8, 9
        .op(op_jump, -10)                                  // 10 -> 0
        .halt();                                           // 11
    CodeBuilder fused;
    loop.copy_into(fused);
    optimise_code(&fused.code());
    ASSERT_EQ(unsigned(op_le_long_jump_false), fused.at(4).opcode);
    for (CodeBuilder* code : {&loop, &fused}) {
        global(10)->lval = 0;
        global(11)->lval = 25;
        EXPECT_EQ(0, run_int(*code));
        EXPECT_EQ(26, global(10)->lval);
    }
}

}  // namespace

namespace {

// The loop forms: hand-laid blocks of the sequences the compiler emits for
// steps, variable operands and compare-and-jump. Each runs as written and
// optimised; both must give the hand-worked result, and the optimised block
// must hold the expected form at its first slot.
class LoopFormTest : public OptimiserTest {};

TEST_F(LoopFormTest, EachFormComputesWhatItReplaces) {
    struct form_case_t {
        const char* name;
        void (*build)(CodeBuilder&);
        uint32_t slot;       // where the fused form goes
        unsigned form;       // expected there once optimised
        int32_t result;      // the halt's integer, worked by hand
        int32_t cell1;       // global 1 afterwards
    };
    const form_case_t cases[] = {
        // g1 = 41; g1++ leaves 41 on top and 42 in g1.
        {"postfix step", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_dup, 1).op(op_inc_int, 1).op(op_store_var_int, 1).op(op_bump, -1).halt(); },
         0, op_post_inc_var_int, 41, 42},
        // --g1: 40 on top and in g1.
        {"prefix step down", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_dec_int, 1).op(op_store_var_int, 1).halt(); },
         0, op_pre_inc_var_int, 40, 40},
        // 5 * g1 (41) = 205.
        {"variable operand", [](CodeBuilder& c) {
             c.push_int(5).op(op_bump, 1).op(op_load_var_int, 1).op(op_mul_int).halt(); },
         2, op_mul_int_var, 205, 41},
        // g1 < 50 holds: the jump skips pushing 7 and lands on the halt with 1.
        {"compare and jump taken", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_bump, 1).op(op_const_int, 50).op(op_lt_int)
                 .op(op_jump_true_int, 3).push_int(7).halt(); },
         0, op_lt_var_int_imm_jump, 1, 41},
        // g1 > 50 fails: jump_true falls through to pushing 7.
        {"compare and jump not taken", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_bump, 1).op(op_const_int, 50).op(op_gt_int)
                 .op(op_jump_true_int, 3).push_int(7).halt(); },
         0, op_gt_var_int_imm_jump, 7, 41},
        // jump_false on g1 == 41 (holds): no jump, the top keeps 1.
        {"jump false not taken", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_bump, 1).op(op_const_int, 41).op(op_eq_int)
                 .op(op_jump_false_int, 4).halt().push_int(7).halt(); },
         0, op_eq_var_int_imm_jump, 1, 41},
        // g1 - 3 = 38.
        {"variable minus constant", [](CodeBuilder& c) {
             c.op(op_load_var_int, 1).op(op_bump, 1).op(op_const_int, 3).op(op_sub_int).halt(); },
         0, op_load_var_int_add_imm, 38, 41},
        // A jump lands on the store: the step must stay as written (the
        // jump stores the top's 0).
        {"jump into the step", [](CodeBuilder& c) {
             c.op(op_jump, 3).op(op_load_var_int, 1).op(op_inc_int, 1).op(op_store_var_int, 1).halt(); },
         0, op_jump, 0, 0},
    };
    for (const form_case_t& c : cases) {
        CodeBuilder plain;
        c.build(plain);
        CodeBuilder fused;
        plain.copy_into(fused);
        optimise_code(&fused.code());
        global(1)->ival = 41;
        int32_t plain_result = run_int(plain);
        int32_t plain_cell = global(1)->ival;
        global(1)->ival = 41;
        int32_t fused_result = run_int(fused);
        int32_t fused_cell = global(1)->ival;
        EXPECT_EQ(c.form, fused.at(c.slot).opcode) << c.name;
        if (c.form == op_jump) {
            // Nothing fused: every slot keeps its opcode, and both runs agree.
            for (uint32_t i = 0; i < plain.code().count; ++i)
                EXPECT_EQ(plain.at(i).opcode, fused.at(i).opcode) << c.name << " slot " << i;
            EXPECT_EQ(plain_result, fused_result) << c.name;
            EXPECT_EQ(plain_cell, fused_cell) << c.name;
            continue;
        }
        EXPECT_EQ(c.result, plain_result) << c.name;
        EXPECT_EQ(c.result, fused_result) << c.name;
        EXPECT_EQ(c.cell1, plain_cell) << c.name;
        EXPECT_EQ(c.cell1, fused_cell) << c.name;
    }
}

// A fused step on a variable outside its area ends the run with the load's
// message, as the plain sequence does.
TEST_F(LoopFormTest, AStepOutsideTheVariablesReportsAsTheLoadDoes) {
    CodeBuilder plain;
    plain.op(op_load_var_int, 1 << 20).op(op_inc_int, 1).op(op_store_var_int, 1 << 20).op(op_dec_int, 1).halt();
    auto outcomes = run_both(plain);
    EXPECT_EQ(vm_ended_early, outcomes.first.status);
    EXPECT_EQ(vm_ended_early, outcomes.second.status);
    EXPECT_EQ("READ attempted beyond allowed access area\n", outcomes.first.messages);
    EXPECT_EQ(outcomes.first.messages, outcomes.second.messages);
}

}  // namespace
