// The virtual machine on hand-assembled code: arithmetic and conversions per
// type, pointer checks at their boundaries, calls, builtins, nesting, jumps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "VmTestSupport.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

// VmTest adds nothing to VmFixture. It gives these tests their own suite name, and each test still
// gets the fixture's per-test SetUp and TearDown.
class VmTest : public VmFixture {};

// Malformed code is refused with the number of the instruction; with no
// support address set (the fixture's state) the sentence that would name one
// is left out.
std::string compilation_error(long long number) { return "Compilation error (" + std::to_string(number) + ").\n"; }
// Expected report when execution reaches the end of the code block without a halt. The
// jump-landing, pop-at-end and fall-off tests use it.
const char* const past_the_end = "Script ran past the end of its code\n";

// ---- Integer and double arithmetic ------------------------------------------

struct IntegerCase {
    // Binary opcode under test; it pops the top and combines it with the cell below.
    unsigned opcode;
    // Pushed first, so it is the left operand: the dividend, the shifted value or the left side of
    // a comparison.
    int32_t below;
    // Pushed second and left on top: the right operand, such as the divisor or the shift count.
    int32_t top;
    // Value of the single cell left after the operation, read back as int32.
    int32_t expected;
};

// The rows pin down 32-bit behaviour. INT_MAX + 1 wraps to INT_MIN, and 65536 * 65536 = 2^32 wraps
// to 0. Unsigned opcodes reread -2 as 4294967294, so dividing by 2 gives 0x7FFFFFFF. A shift count
// of 257 has low byte 1, so 1 << 1 gives 2. An arithmetic right shift of -8 by 40 is clamped to 31
// and gives -1.
const IntegerCase integer_cases[] = {
    {op_add_int, INT_MAX, 1, INT_MIN},  // wraps, no trap
    {op_sub_int, 5, 7, -2},
    {op_sub_long, INT_MIN, 1, INT_MAX},
    {op_mul_int, 65536, 65536, 0},
    {op_mul_longlong, -3, 7, -21},
    {op_div_int, -7, 2, -3},  // toward zero
    {op_mod_int, -7, 2, -1},
    {op_div_int, INT_MIN, -1, INT_MIN},
    {op_mod_int, INT_MIN, -1, 0},
    {op_div_long, INT_MIN, -1, INT_MIN},
    {op_div_longlong, 100, -7, -14},
    {op_div_uint, -2, 2, 0x7FFFFFFF},  // unsigned
    {op_mod_ulong, -1, 10, 5},         // 4294967295 % 10
    {op_lt_int, -1, 0, 1},
    {op_lt_uint, -1, 0, 0},
    {op_le_long, 3, 3, 1},
    {op_gt_ulong, -1, 1, 1},
    {op_ge_longlong, -5, 4, 0},
    {op_eq_int, 9, 9, 1},
    {op_ne_uint, 9, 9, 0},
    {op_lor_int, 0, 0, 0},
    {op_lor_long, 0, -4, 1},
    {op_and_int, 0x0F0F, 0x00FF, 0x000F},
    {op_or_uint, 0x0F00, 0x00F0, 0x0FF0},
    {op_xor_longlong, 0x0FF0, 0x00FF, 0x0F0F},
    {op_shl_int, 1, 40, 0},             // count of 32 or more
    {op_shl_uint, 1, 31, INT_MIN},
    {op_shl_long, 1, 257, 2},           // only the count's low byte counts
    {op_shr_int, -8, 40, -1},           // arithmetic, count clamped to 31
    {op_shr_int, -8, 1, -4},
    {op_shr_longlong, INT_MIN, 31, -1},
    {op_shr_uint, -8, 1, 0x7FFFFFFC},   // logical
    {op_shr_ulong, -8, 40, 0},
};

// Each case runs "push below, push top, opcode, halt" on its own builder. Failures print the
// opcode name and both operands, so a broken row of the table can be found.
TEST_F(VmTest, IntegerOperationsFollowTheirTypeRules) {
    for (const IntegerCase& c : integer_cases) {
        CodeBuilder code;
        code.push_int(c.below).push_int(c.top).op(c.opcode).halt();
        EXPECT_EQ(c.expected, run_int(code)) << opcode_name(c.opcode) << " " << c.below << ", " << c.top;
    }
    // Messages are not cleared inside the loop, so this checks every case at once. None of the
    // rows may report anything, including INT_MIN / -1 and INT_MIN % -1.
    EXPECT_EQ("", messages());
}

struct UnaryCase {
    // Unary opcode; it reads the top cell and replaces it.
    unsigned opcode;
    // Immediate operand carried by the instruction. The inc/dec rows use it as the step, 4 and 1;
    // the other rows pass 0.
    int32_t operand;
    // The only value pushed before the opcode runs.
    int32_t value;
    int32_t expected;
};

// Negating INT_MIN stays INT_MIN. INT_MAX + 4 wraps to INT_MIN + 3. Decrementing unsigned 0 sets
// every bit, which reads back as -1. Narrowing -3 to uchar keeps the low byte 0xFD = 253, and -1
// to ushort gives 65535.
const UnaryCase unary_cases[] = {
    {op_neg_int, 0, INT_MIN, INT_MIN},
    {op_neg_uint, 0, 1, -1},
    {op_compl_long, 0, 0, -1},
    {op_not_int, 0, 5, 0},
    {op_not_ulong, 0, 0, 1},
    {op_bool_longlong, 0, -9, 1},
    {op_inc_int, 4, INT_MAX, INT_MIN + 3},
    {op_dec_uint, 1, 0, -1},
    {op_int_to_uchar, 0, -3, 253},
    {op_int_to_ushort, 0, -1, 65535},
    {op_rsub_256, 0, 3, 253},
    {op_nop_497, 0, 77, 77},
};

// One push is enough because each opcode works on the top cell in place. The step travels as the
// instruction's operand, not as a second stack cell.
TEST_F(VmTest, UnaryIntegerOperationsWorkInPlace) {
    for (const UnaryCase& c : unary_cases) {
        CodeBuilder code;
        code.push_int(c.value).op(c.opcode, c.operand).halt();
        EXPECT_EQ(c.expected, run_int(code)) << opcode_name(c.opcode);
    }
}

// Same layout as IntegerCase but with double operands. Results are compared with EXPECT_DOUBLE_EQ,
// which allows a 4-ULP difference.
struct DoubleCase {
    unsigned opcode;
    double below;
    double top;
    double expected;
};

const DoubleCase double_cases[] = {
    {op_add_double, 1.25, 2.5, 3.75},
    {op_sub_double, 1.0, 3.5, -2.5},
    {op_mul_double, -1.5, 4.0, -6.0},
    {op_div_double, 7.0, 2.0, 3.5},
};

TEST_F(VmTest, DoubleArithmetic) {
    for (const DoubleCase& c : double_cases) {
        CodeBuilder code;
        code.push_double(c.below).push_double(c.top).op(c.opcode).halt();
        EXPECT_DOUBLE_EQ(c.expected, run_double(code)) << opcode_name(c.opcode);
    }
}

// The comparisons leave an int 0 or 1, so results are read with run_int. 0.0 == -0.0 holds under
// IEEE rules. lor on doubles gives 1 as soon as either side is nonzero, even 0.1.
TEST_F(VmTest, DoubleComparisonsGiveZeroOrOne) {
    const struct {
        unsigned opcode;
        double below, top;
        int32_t expected;
    } cases[] = {
        {op_lt_double, -0.5, 0.0, 1}, {op_le_double, 2.0, 2.0, 1}, {op_eq_double, 0.0, -0.0, 1},
        {op_ne_double, 1.0, 1.0, 0},  {op_gt_double, 3.0, 2.0, 1}, {op_ge_double, 1.0, 2.0, 0},
        {op_lor_double, 0.0, 0.0, 0}, {op_lor_double, 0.0, 0.1, 1},
    };
    for (const auto& c : cases) {
        CodeBuilder code;
        code.push_double(c.below).push_double(c.top).op(c.opcode).halt();
        EXPECT_EQ(c.expected, run_int(code)) << opcode_name(c.opcode);
    }
}

TEST_F(VmTest, ConversionsBetweenDoublesAndIntegers) {
    CodeBuilder to_int;
    // Truncation goes toward zero, so -3.7 becomes -3, not -4.
    to_int.push_double(-3.7).op(op_double_to_int).halt();
    EXPECT_EQ(-3, run_int(to_int));

    CodeBuilder to_uchar;
    // Conversions chain on the same cell: -3 becomes its low byte 0xFD, which is 253 as uchar.
    to_uchar.push_double(-3.7).op(op_double_to_int).op(op_int_to_uchar).halt();
    EXPECT_EQ(253, run_int(to_uchar));

    CodeBuilder to_unsigned;  // unsigned targets keep their full range
    // 3e9 exceeds INT_MAX, but op_double_to_long keeps the unsigned 32-bit bits. The test
    // therefore reinterprets the int result as uint32.
    to_unsigned.push_double(3000000000.0).op(op_double_to_long).halt();
    EXPECT_EQ(3000000000u, uint32_t(run_int(to_unsigned)));

    CodeBuilder from_uint;
    // The cell's bits 0xFFFFFFFF are read as unsigned, giving 4294967295.0 rather than -1.0.
    from_uint.push_int(-1).op(op_uint_to_double).halt();
    EXPECT_DOUBLE_EQ(4294967295.0, run_double(from_uint));

    CodeBuilder from_int;
    from_int.push_int(-5).op(op_int_to_double).halt();
    EXPECT_DOUBLE_EQ(-5.0, run_double(from_int));

    CodeBuilder to_float;
    to_float.push_double(0.1).op(op_double_to_float).halt();
    // The float's 32 bits come back in the int cell. memcpy reinterprets them without breaking
    // aliasing rules, and 0.1 rounded to float must equal 0.1f.
    float narrowed;
    int32_t bits = run_int(to_float);
    memcpy(&narrowed, &bits, 4);
    EXPECT_EQ(0.1f, narrowed);

    CodeBuilder negate;
    negate.push_double(0.0).op(op_neg_double).halt();
    // -0.0 compares equal to 0.0, so only the sign bit shows that negation flipped it.
    EXPECT_TRUE(std::signbit(run_double(negate)));
}

// NaN, both infinities and 1e300 have no int value. The VM must give 0 for each instead of the
// undefined native conversion.
TEST_F(VmTest, OutOfRangeDoublesConvertWithoutTrapping) {
    for (double value : {double(NAN), double(INFINITY), -double(INFINITY), 1e300}) {
        CodeBuilder code;
        code.push_double(value).op(op_double_to_int).halt();
        EXPECT_EQ(0, run_int(code)) << value;
    }
    CodeBuilder huge_float;
    // Narrowing 1e300 to float must saturate to infinity rather than fail.
    huge_float.push_double(1e300).op(op_double_to_float).halt();
    int32_t bits = run_int(huge_float);
    float narrowed;
    memcpy(&narrowed, &bits, 4);
    EXPECT_TRUE(std::isinf(narrowed));
}

// Messages are cleared per opcode, so each run must report exactly once. A result of 7 shows the
// dividend is left on the stack in place of a quotient or remainder.
TEST_F(VmTest, DivisionByZeroReportsAndKeepsTheDividend) {
    for (unsigned opcode : {op_div_int, op_mod_int, op_div_uint, op_mod_longlong}) {
        messages().clear();
        CodeBuilder code;
        code.push_int(7).push_int(0).op(opcode).halt();
        EXPECT_EQ(7, run_int(code)) << opcode_name(opcode);
        EXPECT_EQ("Illegal division by zero\n", messages());
    }
    messages().clear();
    CodeBuilder doubles;
    // Doubles are checked too: 7.5 / 0.0 reports and keeps 7.5 instead of giving infinity.
    doubles.push_double(7.5).push_double(0.0).op(op_div_double).halt();
    EXPECT_DOUBLE_EQ(7.5, run_double(doubles));
    EXPECT_EQ("Illegal division by zero\n", messages());
}

// ---- Pointer checks -------------------------------------------------------------

class VmAccessTest : public VmTest {
protected:
    // Allocates a 32-byte script block and gives pointers an area covering only its first 16
    // bytes. Byte i holds i + 1, so a load shows which bytes it read, and bytes 16..31 act as a
    // canary for writes past the area.
    void SetUp() override {
        VmTest::SetUp();
        block = static_cast<unsigned char*>(tracked_script_malloc("", 0, 32));
        ASSERT_NE(nullptr, block);
        start = script_address_of(block);
        end = start + 16;  // the area is the first half of the block
        for (int i = 0; i < 32; i++)
            block[i] = uint8_t(i + 1);
    }
    // The block is freed before the fixture tears down, so it is never left live after the test.
    void TearDown() override {
        tracked_free("", 0, block);
        VmTest::TearDown();
    }
    // Pushes a pointer at address with area [start, end), applies the load opcode and halts. The
    // status distinguishes vm_finished from vm_ended_early.
    vm_status_t load(unsigned opcode, uint32_t address) {
        CodeBuilder code;
        code.push_pointer(address, start, end).op(opcode).halt();
        return run(code);
    }
    // The pointer is pushed first and 0x55 second, so the store opcode finds the value on top and
    // the pointer below it.
    vm_status_t store(unsigned opcode, uint32_t address) {
        CodeBuilder code;
        code.push_pointer(address, start, end).push_int(0x55).op(opcode).halt();
        return run(code);
    }
    // Host view of the block; tests read and write its bytes directly to check what the VM did.
    unsigned char* block = nullptr;
    // Script address of block[0] and first byte of the area.
    uint32_t start = 0;
    // Exclusive end of the area, start + 16; an access must finish at or before it.
    uint32_t end = 0;
};

// For each load width, an access ending exactly at the area end passes, one byte later fails as
// "beyond", and one byte before start fails as "before". For example, an int at end - 4 covers
// bytes 12..15, while end - 3 would need byte 16.
TEST_F(VmAccessTest, AccessEndingAtTheAreaEndPassesOneByteFurtherFails) {
    const struct {
        unsigned opcode;
        uint32_t size;
    } loads[] = {{op_load_at_int, 4},   {op_load_at_double, 8}, {op_load_at_pointer, 12},
                 {op_load_at_char, 1},  {op_load_at_short, 2},  {op_load_at_float, 4},
                 {op_load_at_unsafe_pointer, 4}, {op_load_at_longlong, 4}};
    for (const auto& c : loads) {
        messages().clear();
        EXPECT_EQ(vm_finished, load(c.opcode, end - c.size)) << opcode_name(c.opcode);
        EXPECT_EQ("", messages());
        EXPECT_EQ(vm_ended_early, load(c.opcode, end - c.size + 1)) << opcode_name(c.opcode);
        EXPECT_EQ("READ attempted beyond allowed access area\n", messages()) << opcode_name(c.opcode);
        messages().clear();
        EXPECT_EQ(vm_ended_early, load(c.opcode, start - 1));
        EXPECT_EQ("READ attempted before allowed access area\n", messages());
    }
}

// Bytes 12..15 hold 0x0D, 0x0E, 0x0F and 0x10. Read little-endian that is 0x100F0E0D.
TEST_F(VmAccessTest, LoadsReadLittleEndianWordsAndExtend) {
    CodeBuilder word;
    word.push_pointer(end - 4, start, end).op(op_load_at_int).halt();
    EXPECT_EQ(0x100F0E0D, run_int(word));
    // 0xF0 sign-extends to -16 as char and zero-extends to 240 as uchar.
    block[0] = 0xF0;
    CodeBuilder sign;
    sign.push_pointer(start, start, end).op(op_load_at_char).halt();
    EXPECT_EQ(-16, run_int(sign));
    CodeBuilder zero;
    zero.push_pointer(start, start, end).op(op_load_at_uchar).halt();
    EXPECT_EQ(0xF0, run_int(zero));
}

// A successful store leaves the stored value on top, so halt returns 0x55. The low byte lands
// first, at block[16 - size], which is the address end - size.
TEST_F(VmAccessTest, StoresCheckTheirSizeAndLeaveTheValue) {
    const struct {
        unsigned opcode;
        uint32_t size;
    } stores[] = {{op_store_at_int, 4}, {op_store_at_char, 1}, {op_store_at_short, 2},
                  {op_store_at_unsafe_pointer, 4}, {op_store_at_pointer, 12}};
    for (const auto& c : stores) {
        messages().clear();
        EXPECT_EQ(vm_finished, store(c.opcode, end - c.size)) << opcode_name(c.opcode);
        EXPECT_EQ(0x55, vm_run_result().ival);
        EXPECT_EQ(0x55, block[16 - c.size]);
        EXPECT_EQ(vm_ended_early, store(c.opcode, end - c.size + 1));
        EXPECT_EQ("WRITE attempted beyond allowed access area\n", messages());
    }
    // block[16] was set to 17 in SetUp. It must still hold 17 after every failing store.
    EXPECT_EQ(17, block[16]);  // nothing was written past the area
}

// The area is empty because its end equals the address, so even a one-byte read is beyond it.
TEST_F(VmAccessTest, PointerWhoseEndIsItsAddressFailsEveryAccess) {
    CodeBuilder code;
    code.push_pointer(start + 4, start, start + 4).op(op_load_at_char).halt();
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ("READ attempted beyond allowed access area\n", messages());
}

// 0xFFFFFFFE + 4 overflows 32 bits. The check must not let the sum wrap to a small number that
// looks inside the area.
TEST_F(VmAccessTest, AreaWrappingPastFourGigabytesIsBeyondTheArea) {
    CodeBuilder code;
    code.push_pointer(0xFFFFFFFEu, 0, 0xFFFFFFFFu).op(op_load_at_int).halt();
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ("READ attempted beyond allowed access area\n", messages());
}

TEST_F(VmAccessTest, UnsafePointersReachOnlyScriptMemory) {
    // The area of an unsafe pointer is the whole space, but outside script
    // memory there is nothing to reach.
    for (uint32_t address : {0u, 16u, 0x7FFFFFF0u}) {
        messages().clear();
        CodeBuilder code;
        // unsafe_pointer_end stands for the whole address space. The bounds pass, but the memory
        // lookup fails for addresses outside script memory.
        code.push_pointer(address, 0, unsafe_pointer_end).op(op_load_at_int).halt();
        EXPECT_EQ(vm_ended_early, run(code)) << address;
        EXPECT_EQ("READ error in invalid memory area\n", messages());
    }
    CodeBuilder inside;
    inside.push_pointer(start, 0, unsafe_pointer_end).op(op_load_at_int).halt();
    // Bytes 1, 2, 3 and 4 at start read little-endian as 0x04030201.
    EXPECT_EQ(0x04030201, run_int(inside));
}

// check_access returns 1 or 0 and reports on failure without running any code. checked_native maps
// a checked script pointer to the host address, here block itself for all 16 bytes.
TEST_F(VmAccessTest, CheckAccessAnswersWithoutRunning) {
    EXPECT_EQ(1, check_access(end - 4, start, end, "READ", 4));
    EXPECT_EQ(0, check_access(end - 3, start, end, "WRITE", 4));
    EXPECT_EQ("WRITE attempted beyond allowed access area\n", messages());
    ptr_t pointer = {start, start, end};
    EXPECT_EQ(block, checked_native(pointer, "READ", 16));
}

// ---- Variables ------------------------------------------------------------------

TEST_F(VmTest, VariablesLoadAndStoreByWidth) {
    // The second operand 0 addresses globals; the tests that use 1 address locals. 0x1FF stored as
    // char writes only 0xFF, which reads back as -1 or 255. 0x18000 stored as short keeps 0x8000 =
    // -32768. 1.5 survives float storage exactly and is widened back to double.
    CodeBuilder code;
    code.push_int(0x1FF).op(op_store_var_char, 3, 0)
        .op(op_load_var_char, 3, 0).op(op_store_var_int, 4, 0)
        .op(op_load_var_uchar, 3, 0).op(op_store_var_int, 5, 0)
        .push_int(0x18000).op(op_store_var_short, 6, 0)
        .op(op_load_var_short, 6, 0).op(op_store_var_int, 7, 0)
        .push_double(1.5).op(op_store_var_float, 8, 0)
        .op(op_load_var_float, 8, 0).op(op_store_var_double, 9, 0)
        .halt();
    // The preset upper bytes show that a char store touches only the first byte of the cell.
    global(3)->uival = 0xAAAAAA00;
    EXPECT_EQ(vm_finished, run(code));
    EXPECT_EQ(0xAAAAAAFFu, global(3)->uival);  // only the first byte changed
    EXPECT_EQ(-1, global(4)->ival);
    EXPECT_EQ(255, global(5)->ival);
    EXPECT_EQ(-32768, global(7)->ival);
    EXPECT_DOUBLE_EQ(1.5, global(9)->dval);
}

// push_global_address(10, 4) makes a pointer to global 10 with a 4-byte area. Storing an int
// through it fills that global.
TEST_F(VmTest, AddressOfAVariableIsACheckedPointerIntoScriptMemory) {
    CodeBuilder code;
    code.push_global_address(10, 4).push_int(1234).op(op_store_at_int).halt();
    EXPECT_EQ(1234, run_int(code));
    EXPECT_EQ(1234, global(10)->ival);

    CodeBuilder too_wide;  // a double does not fit the 4-byte area
    too_wide.push_global_address(10, 4).op(op_load_at_double).halt();
    EXPECT_EQ(vm_ended_early, run(too_wide));
    EXPECT_EQ("READ attempted beyond allowed access area\n", messages());
}

TEST_F(VmTest, VariableIndexOutsideItsAreaEndsTheRun) {
    CodeBuilder global_beyond;
    // Index cell_capacity is one past the last global, so the write is beyond the area.
    global_beyond.push_int(1).op(op_store_var_int, int32_t(env.cell_capacity), 0).halt();
    EXPECT_EQ(vm_ended_early, run(global_beyond));
    EXPECT_EQ("WRITE attempted beyond allowed access area\n", messages());
    messages().clear();
    CodeBuilder local_below;  // the frame starts at local cell 0
    local_below.push_int(1).op(op_load_var_int, -1, 1).halt();
    EXPECT_EQ(vm_ended_early, run(local_below));
    EXPECT_EQ("READ attempted beyond allowed access area\n", messages());
}

// Global 2 holds a bare 32-bit address. Loading it as an unsafe pointer gives an area spanning the
// whole space. The address lies in script memory, so the int load returns 99. op_bump, 1 first
// makes the top cell that the load fills, the same pairing used in the callee bodies below.
TEST_F(VmTest, UnsafePointerVariablesCarryTheWholeArea) {
    global(2)->uival = global_address(11);
    global(11)->ival = 99;
    CodeBuilder code;
    code.op(op_bump, 1).op(op_load_var_unsafe_pointer, 2, 0).op(op_load_at_int).halt();
    EXPECT_EQ(99, run_int(code));
}

// ---- Control ----------------------------------------------------------------------

TEST_F(VmTest, ConditionalJumpsSetTopAndBranch) {
    // top_after shows that the jump leaves a normalized truth value on top: -2 and 0.5 both become
    // 1. The jump is taken or not according to the condition and the zero/nonzero value.
    const struct {
        unsigned opcode;
        double value;
        bool is_double;
        bool jumps;
        int32_t top_after;
    } cases[] = {
        {op_jump_false_int, 0, false, true, 0},    {op_jump_false_int, 7, false, false, 1},
        {op_jump_false_pointer, 0, false, true, 0}, {op_jump_true_long, 0, false, false, 0},
        {op_jump_true_int, -2, false, true, 1},    {op_jump_false_double, 0.0, true, true, 0},
        {op_jump_false_double, 0.5, true, false, 1}, {op_jump_true_double, 0.25, true, true, 1},
        {op_jump_true_double, 0.0, true, false, 0},
    };
    for (const auto& c : cases) {
        CodeBuilder code;
        if (c.is_double)
            code.push_double(c.value);
        else
            code.push_int(int32_t(c.value));
        code.op(c.opcode, 3)                       // position 2, target 5
            .op(op_store_var_int, 0, 0).halt()     // not jumped: global 0 := top
            .op(op_store_var_int, 1, 0).halt();    // jumped: global 1 := top
        // The sentinel -100 shows which of the two stores ran, and so whether the jump was taken.
        global(0)->ival = global(1)->ival = -100;
        EXPECT_EQ(vm_finished, run(code));
        EXPECT_EQ(c.top_after, vm_run_result().ival) << opcode_name(c.opcode) << c.value;
        EXPECT_EQ(c.jumps ? -100 : c.top_after, global(0)->ival) << opcode_name(c.opcode);
        EXPECT_EQ(c.jumps ? c.top_after : -100, global(1)->ival) << opcode_name(c.opcode);
    }
}

TEST_F(VmTest, SwitchJumpsToTheMatchingCaseOrTheDefault) {
    // The expected results fix the layout, with offsets relative to the switch at position 2. The
    // first entry, 4, is the default (6). Then come value/offset pairs: 5 with offset 2 lands on
    // 4, and 8 with offset 6 lands on 8.
    val_t entries[5] = {int_value(4), int_value(5), int_value(2), int_value(8), int_value(6)};
    switch_table_t table = {5, entries};
    uint32_t handle = register_switch_table(&table);
    for (const auto& c : std::vector<std::pair<int32_t, int32_t>>{{5, 50}, {8, 70}, {9, 60}}) {
        CodeBuilder code;
        code.push_int(c.first)                          // 0, 1
            .op(op_switch_jump, int32_t(handle))        // 2
            .op(op_const_int, 40).op(op_const_int, 50)  // 3, 4 (case 5 lands on 4)
            .halt()                                     // 5
            .op(op_const_int, 60).halt()                // 6, 7 (default)
            .op(op_const_int, 70).halt();               // 8, 9 (case 8)
        EXPECT_EQ(c.second, run_int(code)) << c.first;
    }
    // The table lives on this test's stack, so its handle is released before the test returns.
    release_handle(handle);
}

TEST_F(VmTest, JumpOutsideTheBlockEndsTheRun) {
    CodeBuilder code;
    // From position 2, -5 points before the block's first instruction. The refusal names the jump.
    code.push_int(1).op(op_jump, -5).halt();
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ(compilation_error(405), messages());
}

// bump, const 7, jump by the distance, halt: the jump may land on any
// instruction or on the block's end (where the run ends, saying it ran past
// the end); anywhere else, near or far, is refused and reported as the jump.
TEST_F(VmTest, JumpsLandInsideTheBlockOrOnItsEnd) {
    struct Case {
        int32_t distance;
        vm_status_t status;
        std::string message;
    };
    // Distance 1 lands on halt, 2 lands on the block's end, and 3 or -3 fall outside. INT32_MAX
    // and INT32_MIN check that adding the distance cannot overflow into a valid target.
    const std::string refusal = compilation_error(op_jump);
    const Case cases[] = {
        {1, vm_finished, ""},          {2, vm_ended_early, past_the_end},    {3, vm_ended_early, refusal},
        {-3, vm_ended_early, refusal}, {INT32_MAX, vm_ended_early, refusal}, {INT32_MIN, vm_ended_early, refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        messages().clear();
        CodeBuilder code;
        code.push_int(7).op(op_jump, c.distance).halt();
        EXPECT_EQ(c.status, run(code));
        EXPECT_EQ(c.message, messages());
        if (c.status == vm_finished) {
            // Only a finished run has a result; 7 shows the jump skipped nothing that changed the
            // stack.
            EXPECT_EQ(7, vm_run_result().ival);
        }
    }
}

// tuck turns (7, 9) into (9, 7, 9): sub then gives 7 - 9 under the 9, and
// mul 9 * -2. Without a cell below the top it is malformed code.
TEST_F(VmTest, TuckCopiesTheTopUnderTheCellBelowIt) {
    CodeBuilder code;
    code.push_int(7).push_int(9).op(op_tuck).op(op_sub_int).op(op_mul_int).halt();
    EXPECT_EQ(-18, run_int(code));

    messages().clear();
    CodeBuilder alone;
    // A single cell has nothing below it to tuck under.
    alone.op(op_const_int, 3).op(op_tuck).halt();
    EXPECT_EQ(vm_ended_early, run(alone));
    EXPECT_EQ(compilation_error(op_tuck), messages());
}

TEST_F(VmTest, UnusedOpcodesAreReportedAndSkipped) {
    CodeBuilder code;
    // Each unused opcode is reported once, in order, and execution carries on to push 5. 1u << 31
    // is printed through the long long parameter, so it appears as 2147483648.
    code.op(417).op(0).op(999).op(1u << 31).push_int(5).halt();
    EXPECT_EQ(5, run_int(code));
    EXPECT_EQ(compilation_error(417) + compilation_error(0) + compilation_error(999) + compilation_error(2147483648LL),
              messages());
}

// With a support address the refusal ends by naming it; without one it ends
// after its first sentence, not on "contact ".
TEST_F(VmTest, TheSupportSentenceNamesTheAddressOrIsLeftOut) {
    const struct {
        const char* contact;
        const char* message;
    } cases[] = {
        {"help desk", "Compilation error (417). Please, contact help desk\n"},
        {"", "Compilation error (417).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contact);
        // The support contact is process-wide. It is reset to "" after the loop so later tests see
        // the fixture's state again.
        set_support_contact(c.contact);
        messages().clear();
        CodeBuilder code;
        code.op(417).push_int(5).halt();
        EXPECT_EQ(5, run_int(code));
        EXPECT_EQ(c.message, messages());
    }
    set_support_contact("");
}

// bump 1000 forces the stack to grow and the run must still finish. bump -1 on an empty stack, or
// an add with nothing to pop, must end the run instead.
TEST_F(VmTest, StackGrowsForLargeBumpsAndRefusesUnderflow) {
    CodeBuilder deep;
    deep.op(op_bump, 1000).op(op_const_int, 31).halt();
    EXPECT_EQ(31, run_int(deep));
    CodeBuilder underflow;
    underflow.op(op_bump, -1).halt();
    EXPECT_EQ(vm_ended_early, run(underflow));
    CodeBuilder pop_below_zero;
    pop_below_zero.op(op_add_int).halt();
    EXPECT_EQ(vm_ended_early, run(pop_below_zero));
}

// A pop from stack index 0 ends the run at the next dispatch, reporting the
// instruction it would have run; a run of such pops never walks past the
// guard cells below the stack (and into other memory).
TEST_F(VmTest, EveryKindOfPopBelowTheFirstCellEndsTheRun) {
    struct Case {
        // Label for SCOPED_TRACE.
        const char* name;
        unsigned opcode;
        // Operand given to each repetition of the opcode.
        int32_t operand;
        bool fused_pair;  // a second slot holds the absorbed instruction
        bool set_top;     // the jump's comparison needs a known top cell
        // Value pushed first when set_top is true; it is the left side of the fused comparison.
        int32_t top;
    };
    const Case cases[] = {
        {"plain binary", op_add_int, 0, false, false, 0},
        {"fused with its operand", op_add_int_imm_pop, 3, true, false, 0},
        {"pointer index", op_index_pointer, 4, false, false, 0},
        // below <= INT32_MAX holds: no jump; below <= INT32_MIN fails (the
        // guard cell is not INT32_MIN): jump by 1 past the absorbed slot.
        {"compare and jump, not taken", op_le_long_jump_false, 1, true, true, INT32_MAX},
        {"compare and jump, taken", op_le_long_jump_false, 1, true, true, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        CodeBuilder code;
        if (c.set_top)
            code.op(op_const_int, c.top);
        // Forty pops in a row would walk 40 cells downward if unchecked. The single expected
        // report shows the run stopped at the first dispatch after index 0.
        for (int i = 0; i < 40; i++) {
            code.op(c.opcode, c.operand);
            if (c.fused_pair)
                code.op(op_removed);
        }
        code.halt();
        EXPECT_EQ(vm_ended_early, run(code));
        EXPECT_EQ(compilation_error(c.opcode), messages());
    }
    // A pop as the last instruction: the run falls off the end and says so.
    messages().clear();
    CodeBuilder last;
    last.op(op_add_int);
    EXPECT_EQ(vm_ended_early, run(last));
    EXPECT_EQ(past_the_end, messages());
}

// halt's operand 77 comes back in the result's aux field beside the value 12.
TEST_F(VmTest, HaltReturnsTopWithItsTypeHandle) {
    CodeBuilder code;
    code.push_int(12).op(op_halt, 77);
    EXPECT_EQ(12, run_int(code));
    EXPECT_EQ(77u, vm_run_result().aux);
}

TEST_F(VmTest, FallingOffTheEndEndsTheRunWithItsReason) {
    CodeBuilder code;
    code.push_int(12);
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ(past_the_end, messages());
}

// On the first pass set_jump gives 0: global 30 := 0 and jump_false goes from 4 to 6. long_jump
// takes the buffer pointer on top and the value in the cell above it. With 7, set_jump returns 7,
// nothing jumps, and halt returns the normalized 1. With 0 it returns 1, as C longjmp does.
TEST_F(VmTest, SetJumpAndLongJumpReturnToTheSavedPoint) {
    for (int32_t value : {7, 0}) {
        CodeBuilder code;
        code.push_global_address(20, 32)             // 0, 1
            .op(op_set_jump)                         // 2
            .op(op_store_var_int, 30, 0)             // 3: global 30 := what set_jump gave
            .op(op_jump_false_int, 2)                // 4
            .halt()                                  // 5: second time through
            .push_global_address(20, 32)             // 6, 7
            .push_int(value).op(op_add_pointer)      // 8, 9, 10: address + value
            .push_int(value).op(op_bump, -1)         // 11, 12, 13: value above top
            .op(op_long_jump)                        // 14
            .op(op_const_int, -1).halt();            // never reached
        global(30)->ival = -5;
        EXPECT_EQ(1, run_int(code)) << value;
        EXPECT_EQ(value ? value : 1, global(30)->ival);
    }
}

// Global 20 is made to hold a pc and global 21 a nonexistent code handle. long_jump must refuse
// this buffer rather than resume at that place.
TEST_F(VmTest, ForgedJumpBufferIsRefused) {
    CodeBuilder code;
    code.push_global_address(20, 32).push_int(0).op(op_bump, -1).op(op_long_jump).halt();
    global(20)->uival = 3;        // pc
    global(21)->uival = 0x7FFF;   // a code handle that does not exist
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ("Invalid jump buffer in __longjmp\n", messages());
}

// State shared with jumping_builtin, since a builtin receives no parameters from the test. The
// test sets it before the outer run.
script_env_t* jumping_env = nullptr;
code_t jumping_code = {};
// Starts as vm_refused, so a different value afterwards proves the inner run actually executed.
vm_status_t jumping_status = vm_refused;

// Runs a script of its own from inside the outer run.
val_t jumping_builtin() {
    // Swaps in the inner code, runs it nested on the same env, then restores the outer code so the
    // outer run continues with its own block.
    code_t saved = jumping_env->code;
    jumping_env->code = jumping_code;
    jumping_status = vm_execute(jumping_env);
    jumping_env->code = saved;
    return int_value(0);
}

// A run nested in a builtin cannot jump back into the run that called the
// builtin (the builtin's own frame lies between them): the outer run's
// buffer, intact as it is, is refused there, and the outer run goes on.
TEST_F(VmTest, ANestedRunCannotJumpIntoTheRunAroundIt) {
    CodeBuilder inner;
    // The inner code long-jumps through the buffer at global 20, which the outer run filled. If
    // that were accepted, it would push -1 and halt.
    inner.push_global_address(20, 32).push_int(0).op(op_bump, -1).op(op_long_jump).push_int(-1).halt();
    jumping_env = &env;
    jumping_code = inner.code();
    jumping_status = vm_refused;
    uint32_t jumper = register_builtin(jumping_builtin);
    CodeBuilder code;
    code.push_global_address(20, 32)             // 0, 1
        .op(op_set_jump)                         // 2
        .op(op_store_var_int, 30, 0)             // 3: global 30 := what set_jump gave
        .op(op_jump_false_int, 2)                // 4
        .halt()                                  // 5: never: the jump back is refused
        .push_int(int32_t(jumper)).push_int(0)   // 6-9
        .op(op_call_builtin, 0, 0).op(op_bump, -1)
        .op(op_const_int, 9).halt();
    global(30)->ival = -5;
    EXPECT_EQ(9, run_int(code));
    // The inner run ended on the refused buffer and the builtin returned, so the outer run reached
    // const 9.
    EXPECT_EQ(vm_ended_early, jumping_status);
    // Global 30 holds the 0 from set_jump's first pass only; set_jump never returned a second
    // time.
    EXPECT_EQ(0, global(30)->ival);
    EXPECT_EQ("Invalid jump buffer in __longjmp\n", messages());
    // The inner builder is about to be destroyed, so its code is cleared from the global.
    jumping_code = code_t{};
    release_handle(jumper);
}

// A pending stop request ends even straight-line code. It must be reset to 0, or the next run
// would stop as well.
TEST_F(VmTest, StopRequestEndsTheRun) {
    set_vm_stop_request(1);
    CodeBuilder straight;
    straight.push_int(1).halt();
    EXPECT_EQ(vm_ended_early, run(straight));
    set_vm_stop_request(0);
    EXPECT_EQ(1, run_int(straight));
}

// ---- Builtins ------------------------------------------------------------------------

int builtin_calls = 0;
// Builtins take no parameters, so what each call sees is kept in these globals.
int seen_argument_count = -1;
int seen_line = -1;
val_t seen_arguments[3];

// getargs() points just above the arguments. The first argument is at [-1] and the second at [-2].
// The result is a * 100 + b, so (4, 9) gives 409.
val_t recording_builtin() {
    builtin_calls++;
    seen_argument_count = getargcount();
    seen_line = current_run_line();
    for (int i = 0; i < seen_argument_count && i < 3; i++)
        seen_arguments[i] = getargs()[-(i + 1)];
    return int_value(int32_t(seen_arguments[0].uival * 100u + seen_arguments[1].uival));
}

class VmBuiltinTest : public VmTest {
protected:
    // Recorded state is reset for each test. A nonzero handle shows registration succeeded.
    void SetUp() override {
        VmTest::SetUp();
        builtin_calls = 0;
        seen_argument_count = -1;
        memset(seen_arguments, 0, sizeof seen_arguments);
        handle = register_builtin(recording_builtin);
        ASSERT_NE(0u, handle);
    }
    // f(a, b): the last argument is pushed first.
    void call_with(CodeBuilder& code, int32_t a, int32_t b, int used, unsigned call_opcode = op_call_builtin) {
        // Pushes the function value, then b and a. Each goes through push_arg, and bump -1 drops
        // its stack copy. The count 2 is left on top for the call.
        code.push_int(int32_t(handle))
            .push_int(b).op(op_push_arg, 0, 6).op(op_bump, -1)
            .push_int(a).op(op_push_arg, 0, 6).op(op_bump, -1)
            .push_int(2);
        set_emit_line(33);
        code.op(call_opcode, 0, used);
        set_emit_line(0);
        code.halt();
    }
    uint32_t handle = 0;
};

// op_call and op_call_builtin both reach a builtin handle. Afterwards the arguments are released:
// local_top is 0 and getargs() is null. Outside any run the line is -1.
TEST_F(VmBuiltinTest, ArgumentsLieBelowTheArgumentPointer) {
    for (unsigned call_opcode : {op_call_builtin, op_call}) {
        builtin_calls = 0;
        CodeBuilder code;
        call_with(code, 4, 9, 1, call_opcode);
        EXPECT_EQ(409, run_int(code)) << opcode_name(call_opcode);
        EXPECT_EQ(1, builtin_calls);
        EXPECT_EQ(2, seen_argument_count);
        EXPECT_EQ(4, seen_arguments[0].ival);
        EXPECT_EQ(9, seen_arguments[1].ival);
        EXPECT_EQ(33, seen_line);
        EXPECT_EQ(0u, env.local_top);  // the arguments are released
        EXPECT_EQ(nullptr, getargs());
    }
    EXPECT_EQ(-1, current_run_line());
}

// With used 0 the result 102 is discarded, and the function value pushed first stays on top.
TEST_F(VmBuiltinTest, UnusedResultLeavesTheFunctionCellOnTop) {
    CodeBuilder code;
    call_with(code, 1, 2, 0);
    EXPECT_EQ(int32_t(handle), run_int(code));
    EXPECT_EQ(1, builtin_calls);
}

// push_arg with operand 12 delivers 2.5 as a float's bits in uival; 2.5 is exact in float.
// set_arg_type 55 puts 55 in the argument's aux.
TEST_F(VmBuiltinTest, ArgumentTypesAndFloatArguments) {
    CodeBuilder code;
    code.push_int(int32_t(handle))
        .push_double(2.5).op(op_push_arg, 0, 12).op(op_set_arg_type, 55).op(op_bump, -1)
        .push_int(1).op(op_call_builtin, 0, 0).halt();
    EXPECT_EQ(vm_finished, run(code));
    ASSERT_EQ(1, seen_argument_count);
    float value;
    memcpy(&value, &seen_arguments[0].uival, 4);
    EXPECT_EQ(2.5f, value);
    EXPECT_EQ(55u, seen_arguments[0].aux);
}

// The count says 1000, but no arguments were pushed, so the builtin sees 0.
TEST_F(VmBuiltinTest, ArgumentCountIsClampedToThePushedCells) {
    CodeBuilder code;
    code.push_int(int32_t(handle)).push_int(1000).op(op_call_builtin, 0, 0).halt();
    EXPECT_EQ(vm_finished, run(code));
    EXPECT_EQ(0, seen_argument_count);
}

// A guard hook that returns 0 refuses every builtin call.
int refuse_builtins(builtin_fn) { return 0; }

// A refused call ends the run with the crash report and never enters the builtin. The closing
// support line appears only when a contact is set.
TEST_F(VmBuiltinTest, GuardHookRefusalReportsTheCrash) {
    vm_hooks_t hooks = {};
    hooks.guard_builtin_call = refuse_builtins;
    set_vm_hooks(hooks);
    const std::string crash =
        "Crash in the code.\n   This error can causes unpredictable results in your game.\n"
        "   So, is better save your game now, restart Tavrik and try again.\n";
    // Without a support address the line that would name it is left out.
    const struct {
        const char* contact;
        std::string message;
    } cases[] = {
        {"help desk", crash + "   If the error persists, please contact: help desk\n"},
        {"", crash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contact);
        set_support_contact(c.contact);
        messages().clear();
        CodeBuilder code;
        call_with(code, 1, 2, 1);
        EXPECT_EQ(vm_ended_early, run(code));
        EXPECT_EQ(0, builtin_calls);
        EXPECT_EQ(c.message, messages());
    }
    set_support_contact("");
}

// A null value was never assigned; a forged one was assigned, with no
// function.
TEST_F(VmBuiltinTest, CallThroughNullOrForgedFunctionValueIsALinkError) {
    const struct {
        int32_t value;
        const char* message;
    } cases[] = {
        {0, "Link error: possible usage of a function pointer before assignment.\n"},
        {0x7FFFFFF, "Link error: the function pointer (0x7ffffff) names no function.\n"},
        {-1, "Link error: the function pointer (0xffffffff) names no function.\n"},
    };
    for (const auto& c : cases) {
        messages().clear();
        CodeBuilder code;
        // 8 is pushed as the argument, then the bad function value and count 1. local_top starts
        // at 3 to show that a failed call restores it.
        code.push_int(8).op(op_push_arg).push_int(c.value).push_int(1).op(op_call, 0, 1).halt();
        env.local_top = 3;
        EXPECT_EQ(vm_ended_early, run(code)) << c.value;
        EXPECT_EQ(c.message, messages());
        EXPECT_EQ(3u, env.local_top);  // back where the run began: the argument is gone
    }
}

// Environment and code for running_builtin, set by the test before the outer run.
script_env_t* inner_env = nullptr;
code_t inner_code = {};

// Runs a script that pushes an argument and returns at stack index 0, twice.
val_t running_builtin() {
    code_t saved = inner_env->code;
    inner_env->code = inner_code;
    for (int i = 0; i < 2; i++)
        vm_execute(inner_env);
    inner_env->code = saved;
    return int_value(0);
}

TEST_F(VmBuiltinTest, NestedRunsLeaveTheOuterRunsArgumentsAlone) {
    CodeBuilder inner;
    inner.push_int(-66).op(op_push_arg).op(op_return);
    inner_env = &env;
    inner_code = inner.code();
    uint32_t runner = register_builtin(running_builtin);
    // 4 is pushed as the second argument before runner is called. runner's result 0 then becomes
    // the first argument, so recording returns 0 * 100 + 4 = 4. The inner pushes must not disturb
    // the 4 already waiting.
    CodeBuilder code;  // recording(runner(), 4): 4 is pushed before runner runs
    code.push_int(int32_t(handle))
        .push_int(4).op(op_push_arg).op(op_bump, -1)
        .push_int(int32_t(runner)).push_int(0).op(op_call_builtin, 0, 1)
        .op(op_push_arg).op(op_bump, -1)
        .push_int(2).op(op_call_builtin, 0, 1).halt();
    EXPECT_EQ(4, run_int(code));
    EXPECT_EQ(0, seen_arguments[0].ival);
    EXPECT_EQ(4, seen_arguments[1].ival);
    EXPECT_EQ(0u, env.local_top);
    inner_code = code_t{};
}

int stopping_calls = 0;
// Counts calls and requests a stop on the third, leaving the loop to notice it.
val_t stop_on_third_call() {
    if (++stopping_calls == 3)
        set_vm_stop_request(1);
    return int_value(0);
}

// The loop calls the builtin at 0..4, drops its result at 5, and jumps from 6 back to 0. The run
// must end after the third call, and no nesting level may be left behind.
TEST_F(VmTest, StopRequestEndsALoopAtItsNextJump) {
    stopping_calls = 0;
    uint32_t stopper = register_builtin(stop_on_third_call);
    CodeBuilder loop;
    loop.push_int(int32_t(stopper)).push_int(0).op(op_call_builtin, 0, 0)  // 0-4
        .op(op_bump, -1).op(op_jump, -6);                                   // 5, 6
    EXPECT_EQ(vm_ended_early, run(loop));
    EXPECT_EQ(3, stopping_calls);
    EXPECT_EQ(0, vm_nesting_count());
}

val_t releasing_builtin() {
    release_vm_stacks();  // as a roll-back inside a builtin would
    return int_value(5);
}

// The builtin releases the VM stacks mid-run, but the active run's stack must survive: (30 + 5) *
// 7 = 245.
TEST_F(VmTest, ReleasingStacksDuringARunSparesActiveLevels) {
    uint32_t releaser = register_builtin(releasing_builtin);
    CodeBuilder code;
    code.push_int(30).push_int(int32_t(releaser)).push_int(0).op(op_call_builtin, 0, 1)
        .op(op_add_int).push_int(7).op(op_mul_int).halt();
    EXPECT_EQ(245, run_int(code));
}

// ---- Nesting ---------------------------------------------------------------------------

script_env_t* nesting_env = nullptr;
int nesting_depth = 0;
int deepest = 0;
int refused_runs = 0;

// Re-runs the same env, whose code calls this builtin again, so the runs nest until one is
// refused. Depth is tracked on the way in and restored on the way out.
val_t nesting_builtin() {
    nesting_depth++;
    if (nesting_depth > deepest)
        deepest = nesting_depth;
    if (vm_execute(nesting_env) == vm_refused)
        refused_runs++;
    nesting_depth--;
    return int_value(0);
}

TEST_F(VmTest, TwoHundredNestedRunsWorkTheNextIsRefused) {
    nesting_env = &env;
    nesting_depth = deepest = refused_runs = 0;
    uint32_t handle = register_builtin(nesting_builtin);
    CodeBuilder code;
    code.push_int(int32_t(handle)).push_int(0).op(op_call_builtin, 0, 1).halt();
    EXPECT_EQ(vm_finished, run(code));
    EXPECT_EQ(200, deepest);  // runs 1..200 each called the builtin
    EXPECT_EQ(1, refused_runs);
    EXPECT_EQ("Error line 0: Some thing in your code can be caused a loop and game can't execute right\n",
              messages());
    EXPECT_EQ(0, vm_nesting_count());
    EXPECT_EQ(1, script_failed());
}

// ---- Script functions -------------------------------------------------------------------

class VmCallTest : public VmTest {
protected:
    // The callee's arguments are at negative local indices: -1 is a and -2 is b, so the body
    // returns a - b. The code block's handle goes into global 5, and "minus" is registered as the
    // function named by global 5.
    void SetUp() override {
        VmTest::SetUp();
        // minus(a, b) = a - b: the callee's first stack cell is its top.
        body.op(op_load_var_int, -1, 1)
            .op(op_bump, 1).op(op_load_var_int, -2, 1)
            .op(op_sub_int)
            .op(op_return);
        body.code().source_name = "minus.c";
        code_handle = register_code_block(&body.code());
        global(5)->uival = code_handle;
        function = register_script_function("minus", 5);
    }
    // Both the code block and the function are registered per test, so both handles are released
    // here.
    void TearDown() override {
        release_handle(code_handle);
        release_handle(function);
        VmTest::TearDown();
    }
    // Same argument layout as call_with, then op_call with used 1, so the result stays on top.
    void call(CodeBuilder& code, uint32_t callee, int32_t a, int32_t b) {
        code.push_int(int32_t(callee))
            .push_int(b).op(op_push_arg, 0, 6).op(op_bump, -1)
            .push_int(a).op(op_push_arg, 0, 6).op(op_bump, -1)
            .push_int(2).op(op_call, 0, 1);
    }
    CodeBuilder body;
    uint32_t code_handle = 0;
    uint32_t function = 0;
};

// Filled by the enter/leave hooks, which show the VM announced each call exactly once.
std::vector<std::string> entered;
int left = 0;
void record_enter(const char* name) { entered.push_back(name); }
void record_leave() { left++; }

// minus(50, 8) = 42, and adding 1000 gives 1042. The enter hook sees "minus" once and the leave
// hook fires once.
TEST_F(VmCallTest, CallAndReturnPassArgumentsAndTheResult) {
    entered.clear();
    left = 0;
    vm_hooks_t hooks = {};
    hooks.enter_function = record_enter;
    hooks.leave_function = record_leave;
    set_vm_hooks(hooks);
    CodeBuilder code;
    call(code, function, 50, 8);
    code.op(op_bump, 1).op(op_const_int, 1000).op(op_add_int).halt();
    EXPECT_EQ(1042, run_int(code));
    EXPECT_EQ(std::vector<std::string>{"minus"}, entered);
    EXPECT_EQ(1, left);
    EXPECT_EQ(0u, env.local_top);
}

TEST_F(VmCallTest, RecursionThroughTheSameFunction) {
    // count(n) = n <= 0 ? 0 : n + count(n - 1)
    CodeBuilder counter;
    counter.op(op_load_var_int, -1, 1)                       // 0: n
        .op(op_bump, 1).op(op_const_int, 0).op(op_le_int)    // 1-3
        .op(op_jump_false_int, 3)                            // 4 -> 7
        .op(op_const_int, 0).op(op_return)                   // 5, 6
        .op(op_const_int, int32_t(0))                        // 7: placeholder, patched below
        .op(op_bump, 1).op(op_load_var_int, -1, 1)           // 8, 9: n - 1
        .op(op_bump, 1).op(op_const_int, 1).op(op_sub_int)   // 10-12
        .op(op_push_arg, 0, 6).op(op_bump, -1)               // 13, 14
        .op(op_bump, 1).op(op_const_int, 1)                  // 15, 16
        .op(op_call, 0, 1)                                   // 17
        .op(op_bump, 1).op(op_load_var_int, -1, 1)           // 18, 19
        .op(op_add_int).op(op_return);                       // 20, 21
    // The function handle only exists after the code is registered, so instruction 7 is patched
    // afterwards with count's own handle.
    uint32_t counter_code = register_code_block(&counter.code());
    global(6)->uival = counter_code;
    uint32_t counter_function = register_script_function("count", 6);
    counter.at(7).operand.ival = int32_t(counter_function);

    CodeBuilder code;
    code.push_int(int32_t(counter_function))
        .push_int(100).op(op_push_arg, 0, 6).op(op_bump, -1)
        .push_int(1).op(op_call, 0, 1).halt();
    // The sum 100 + 99 + ... + 1 = 5050 runs through 100 nested frames, all released by the end.
    EXPECT_EQ(5050, run_int(code));
    EXPECT_EQ(0u, env.local_top);
    release_handle(counter_function);
    release_handle(counter_code);
}

TEST_F(VmCallTest, UndefinedFunctionIsALinkErrorWithItsName) {
    // Global 7 never receives a code handle in this test. The call is therefore a link error
    // naming "ghost", and its arguments are released.
    uint32_t ghost = register_script_function("ghost", 7);
    CodeBuilder code;
    call(code, ghost, 1, 2);
    code.halt();
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ("Link error: undefined function :-> ghost\n", messages());
    EXPECT_EQ(0u, env.local_top);
    release_handle(ghost);
}

TEST_F(VmCallTest, ReturnWithForgedFrameIsRefused) {
    CodeBuilder code;
    // return with no call in progress finds junk where a frame should be. It must end the run
    // without leaving a nesting level behind.
    code.op(op_bump, 6).op(op_const_int, 5).op(op_return);  // frame cells hold junk
    EXPECT_EQ(vm_ended_early, run(code));
    EXPECT_EQ(0, vm_nesting_count());
}

// ---- Locals and aggregates ----------------------------------------------------------------

// Each aggregate's pointer covers its own bytes (the size in the operand's
// second word), not the padding after it nor what is placed after it; one
// claiming more than the area holds ends with the area.
TEST_F(VmTest, AggregateAreasBoundEachAggregateByItsOwnSize) {
    // Builds the aggregate operand: cell index in ival and byte size in p.sp.
    auto sized = [](int32_t cell, uint32_t size) {
        val_t operand = int_value(cell);
        operand.p.sp = size;
        return operand;
    };
    CodeBuilder code;
    CodeBuilder release;
    // Reserves the same four locals, frees the area held by local 0, and releases them again.
    release.op(op_reserve_locals, 4, 0).op(op_free_aggregate_area, 0, 1).op(op_release_locals, 4)
        .push_int(0).halt();
    // The area is 24 bytes. 6 bytes at offset 4 cover [area+4, area+10), and 4 at 12 cover [12,
    // 16). 40 at 16 would run past 24, so that pointer ends with the area.
    code.op(op_reserve_locals, 4, 0)                         // locals 0..3
        .push_int(24).op(op_alloc_aggregate_area, 0, 1)      // local 0 holds the area
        .op(op_aggregate_pointer, sized(0, 6), 4)            // 6 bytes at 4
        .op(op_store_var_pointer, 1, 1)                      // ... held by local 1
        .op(op_aggregate_pointer, sized(0, 4), 12)           // 4 bytes at 12
        .op(op_store_var_pointer, 2, 1)                      // ... held by local 2
        .op(op_aggregate_pointer, sized(0, 40), 16)          // 40 bytes at 16: more than is left
        .op(op_store_var_pointer, 3, 1)                      // ... held by local 3
        .halt();
    warm_up();
    size_t live_before = tracked_live_blocks();
    EXPECT_EQ(vm_finished, run(code));
    val_t* locals = local_cells_of(&env);
    uint32_t area = locals[0].p.sp;
    ASSERT_NE(0u, area);
    EXPECT_EQ(area + 24, locals[0].p.ep);
    EXPECT_EQ(area + 4, locals[1].p.p);
    EXPECT_EQ(area + 4, locals[1].p.sp);
    EXPECT_EQ(area + 10, locals[1].p.ep);
    EXPECT_EQ(area + 12, locals[2].p.p);
    EXPECT_EQ(area + 16, locals[2].p.ep);
    EXPECT_EQ(area + 16, locals[3].p.p);
    EXPECT_EQ(area + 24, locals[3].p.ep);
    // Exactly one tracked block was added by the run: the 24-byte area.
    EXPECT_EQ(live_before + 1, tracked_live_blocks());
    EXPECT_EQ(4u, env.local_top);

    // local_top goes back to 0 so the release code's reserve covers the same cells, where local 0
    // still holds the area.
    env.local_top = 0;
    EXPECT_EQ(vm_finished, run(release));
    EXPECT_EQ(0u, local_cells_of(&env)[0].p.sp);
    EXPECT_EQ(live_before, tracked_live_blocks());
    EXPECT_EQ(0u, env.local_top);
}

TEST_F(VmTest, FreeingAForgedAggregateAddressIsIgnored) {
    CodeBuilder code;
    code.op(op_reserve_locals, 1, 0).push_int(0).op(op_free_aggregate_area, 0, 1).halt();
    warm_up();
    size_t live_before = tracked_live_blocks();
    // The address lies inside a block, not at its start. Freeing it must change nothing: the live
    // count stays the same.
    local_cells_of(&env)[0].p.sp = env.cells + 8;  // inside a block, not its start
    EXPECT_EQ(vm_finished, run(code));
    EXPECT_EQ(live_before, tracked_live_blocks());
}

// 10000 locals fit and grow the local capacity. max_local_cells + 1 is refused with the
// stack-exhausted report.
TEST_F(VmTest, ReservingBeyondTheLocalAreaEndsTheRun) {
    CodeBuilder fits;
    fits.op(op_reserve_locals, 10000, 0).push_int(1).halt();
    EXPECT_EQ(vm_finished, run(fits));
    EXPECT_EQ(10000u, env.local_top);
    EXPECT_GE(env.local_capacity, 10000u);
    env.local_top = 0;
    CodeBuilder too_many;
    too_many.op(op_reserve_locals, int32_t(max_local_cells) + 1, 0).push_int(1).halt();
    EXPECT_EQ(vm_ended_early, run(too_many));
    EXPECT_EQ("Script stack exhausted: recursion too deep\n", messages());
}

// A recursion too deep for the value stack ends the run with what happened,
// not as malformed code.
TEST_F(VmTest, GrowingTheStackPastItsLimitEndsTheRun) {
    CodeBuilder too_deep;
    // A single bump of max_vm_stack_cells is enough to pass the limit.
    too_deep.op(op_bump, int32_t(max_vm_stack_cells)).push_int(1).halt();
    EXPECT_EQ(vm_ended_early, run(too_deep));
    EXPECT_EQ("Script stack exhausted: recursion too deep\n", messages());
}

TEST_F(VmTest, CopiesStayInsideScriptMemory) {
    global(40)->ival = 0x11223344;
    CodeBuilder copy;
    // The constant source points at global 40, and 4 bytes are copied into global 41.
    val_t source = pointer_value(global_address(40), 0, 0);
    copy.push_global_address(41, 16).op(op_copy_const_block, source, 4).halt();
    EXPECT_EQ(vm_finished, run(copy));
    EXPECT_EQ(0x11223344, global(41)->ival);

    CodeBuilder outside;
    // Script address 8 is outside script memory, so the copy's read fails.
    outside.push_global_address(41, 16).op(op_copy_const_block, pointer_value(8, 0, 0), 4).halt();
    EXPECT_EQ(vm_ended_early, run(outside));
    EXPECT_EQ("READ error in invalid memory area\n", messages());
}

}  // namespace
