// Every base arithmetic, comparison, shift and conversion opcode of the
// virtual machine, per type, against a plain C++ model of the instruction
// set's rules, over every pair of a set of boundary values. The fused forms
// are compared with these base forms elsewhere, so a wrong base opcode would
// otherwise go unnoticed.
//
// The model: integer types (int, unsigned, long, unsigned long, long long)
// all work in 32 bits; unsigned types divide, compare and shift right
// unsigned, the others signed (division rounds toward zero); shifts take the
// count from top's low byte, a left shift of 32 or more gives 0, a right
// shift of 32 or more gives the sign (signed) or 0 (unsigned); a zero divisor
// reports "Illegal division by zero" and leaves below. Doubles follow IEEE.
// Pointers compare and add on their address word only.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "VmTestSupport.h"

namespace {

// Each division test looks for this text inside the run's messages to decide whether a zero
// divisor was reported; both the integer and the double division checks use it.
const char kDivisionMessage[] = "Illegal division by zero";

// Boundary values of a 32-bit cell.
const int32_t kIntegers[] = {0,  1,  -1, 2,  -2, 7,       -7,     31,         32,
                             33, 40, 255, 256, 257, INT_MAX, INT_MIN, INT_MIN + 1,
                             0x7FFF, 0x10000, int32_t(0x80000001u), int32_t(0xDEADBEEFu)};

// Holds both signed zeros, values on either side of 2^31 and 2^32 for the truncating conversions,
// ±9.3e18 just past TruncatedWord's 9.2e18 cutoff, values beyond the float range, both infinities
// and a NaN.
const double kDoubles[] = {0.0,     -0.0,     1.0,        -1.0,     2.5,     -3.75,    1e-300,
                           1e300,   -1e300,   DBL_MAX,    DBL_MIN,  4294967295.0, 2147483648.0,
                           -2147483649.0, 9.3e18, -9.3e18, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};

// Drives Widen, and through it how the model divides, compares and shifts right; it also chooses
// the signed or unsigned reading in the to-double check.
enum class Signedness { kSigned, kUnsigned };

// One row per integer type, naming its opcodes; BinaryRow reaches the binary fields through member
// pointers, so a single table of models serves all five types.
struct IntegerType {
    const char* name;
    Signedness sign;
    // Opcodes of the type; 0 where the type has none.
    unsigned add, sub, mul, div, mod, lt, le, eq, ne, gt, ge, lor, band, bor, bxor, shl, shr;
    // The unary opcodes; bool_ is 0 for the two unsigned types, and the unary test skips that
    // entry.
    unsigned neg, compl_, bool_, not_, to_double;
};

// Entries are positional and must follow IntegerType's field order; an opcode in the wrong slot
// would be checked against another operation's model.
const IntegerType kIntegerTypes[] = {
    {"int", Signedness::kSigned, op_add_int, op_sub_int, op_mul_int, op_div_int, op_mod_int,
     op_lt_int, op_le_int, op_eq_int, op_ne_int, op_gt_int, op_ge_int, op_lor_int, op_and_int,
     op_or_int, op_xor_int, op_shl_int, op_shr_int, op_neg_int, op_compl_int, op_bool_int,
     op_not_int, op_int_to_double},
    {"unsigned", Signedness::kUnsigned, op_add_uint, op_sub_uint, op_mul_uint, op_div_uint,
     op_mod_uint, op_lt_uint, op_le_uint, op_eq_uint, op_ne_uint, op_gt_uint, op_ge_uint,
     op_lor_uint, op_and_uint, op_or_uint, op_xor_uint, op_shl_uint, op_shr_uint, op_neg_uint,
     op_compl_uint, 0, op_not_uint, op_uint_to_double},
    {"long", Signedness::kSigned, op_add_long, op_sub_long, op_mul_long, op_div_long, op_mod_long,
     op_lt_long, op_le_long, op_eq_long, op_ne_long, op_gt_long, op_ge_long, op_lor_long,
     op_and_long, op_or_long, op_xor_long, op_shl_long, op_shr_long, op_neg_long, op_compl_long,
     op_bool_long, op_not_long, op_long_to_double},
    {"unsigned long", Signedness::kUnsigned, op_add_ulong, op_sub_ulong, op_mul_ulong,
     op_div_ulong, op_mod_ulong, op_lt_ulong, op_le_ulong, op_eq_ulong, op_ne_ulong, op_gt_ulong,
     op_ge_ulong, op_lor_ulong, op_and_ulong, op_or_ulong, op_xor_ulong, op_shl_ulong,
     op_shr_ulong, op_neg_ulong, op_compl_ulong, 0, op_not_ulong, op_ulong_to_double},
    {"long long", Signedness::kSigned, op_add_longlong, op_sub_longlong, op_mul_longlong,
     op_div_longlong, op_mod_longlong, op_lt_longlong, op_le_longlong, op_eq_longlong,
     op_ne_longlong, op_gt_longlong, op_ge_longlong, op_lor_longlong, op_and_longlong,
     op_or_longlong, op_xor_longlong, op_shl_longlong, op_shr_longlong, op_neg_longlong,
     op_compl_longlong, op_bool_longlong, op_not_longlong, op_longlong_to_double},
};

// What a binary integer opcode leaves: the value and whether it reported a
// zero divisor.
struct Outcome {
    // The expected cell; on a zero divisor the model expects below left as it was.
    int32_t value;
    // Compared with whether the run's messages contain kDivisionMessage.
    bool divisionReported;
};

// Keeps the low 32 bits of a 64-bit result: INT_MAX + 1 gives INT_MIN, and 4294967295 + 1 (an
// unsigned -1 plus 1) gives 0.
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

// The reference model of one binary integer operation, computed in 64 bits.
using IntegerModel = std::function<Outcome(int32_t below, int32_t top, Signedness sign)>;

// Sign-extends for signed types and zero-extends for unsigned ones, so -1 widens to -1 or to
// 4294967295, and unsigned -1 < 1 comes out false.
int64_t Widen(int32_t value, Signedness sign) {
    return sign == Signedness::kSigned ? int64_t(value) : int64_t(uint32_t(value));
}

// Wraps the value and marks no division report; comparison results arrive here as bool and become
// 0 or 1.
Outcome Value(int64_t value) { return Outcome{Wrap(value), false}; }

// In 64 bits INT_MIN / -1 is 2147483648, which Wrap turns back to INT_MIN, with no overflow in the
// model. C++ / and % truncate toward zero, as the model requires.
Outcome Divide(int32_t below, int32_t top, Signedness sign, bool remainder) {
    // A zero divisor reports and leaves below as the result.
    if (top == 0) return Outcome{below, true};
    const int64_t b = Widen(below, sign), t = Widen(top, sign);
    return Value(remainder ? b % t : b / t);
}

// Signedness is ignored: only the low byte counts, so a count of 256 shifts by 0 and 257 by 1.
Outcome ShiftLeft(int32_t below, int32_t top, Signedness) {
    const unsigned count = uint32_t(top) & 0xFF;
    if (count >= 32) return Value(0);
    // Shifting the zero-extended word in 64 bits and then wrapping drops the bits pushed past bit
    // 31.
    return Value(int64_t(uint64_t(uint32_t(below)) << count));
}

Outcome ShiftRight(int32_t below, int32_t top, Signedness sign) {
    unsigned count = uint32_t(top) & 0xFF;
    if (sign == Signedness::kUnsigned) {
        // Unsigned: a logical shift, and 0 once the count reaches 32.
        return Value(count >= 32 ? 0 : int64_t(uint32_t(below) >> count));
    }
    // Counts of 32 or more are clamped to 31, which leaves only the sign: 0 or -1.
    if (count >= 32) count = 31;
    // Division by a power of two rounding toward minus infinity.
    const int64_t divisor = int64_t(1) << count;
    int64_t b = below;
    int64_t q = b / divisor;
    // Floor division gives an arithmetic shift: -7 >> 1 yields q = -3 with a nonzero remainder, so
    // it becomes -4; INT_MIN >> 31 divides exactly to -1.
    if (b % divisor != 0 && b < 0) --q;
    return Value(q);
}

// opcode selects the field of IntegerType for this operation, and model receives the type's
// signedness, so one row covers all five types.
struct BinaryRow {
    const char* what;
    unsigned IntegerType::*opcode;
    IntegerModel model;
};

// Built once as a function-local static; its 17 rows are the 17 in the count of checked cases.
const std::vector<BinaryRow>& BinaryRows() {
    static const std::vector<BinaryRow> rows = {
        {"add", &IntegerType::add,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) + Widen(t, s)); }},
        {"sub", &IntegerType::sub,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) - Widen(t, s)); }},
        {"mul", &IntegerType::mul,
         [](int32_t b, int32_t t, Signedness) {
             // The low 32 bits of a product are the same whichever way the words are read, so the
             // zero-extended product serves both signednesses.
             return Value(int64_t(uint64_t(uint32_t(b)) * uint64_t(uint32_t(t))));
         }},
        {"div", &IntegerType::div,
         [](int32_t b, int32_t t, Signedness s) { return Divide(b, t, s, false); }},
        {"mod", &IntegerType::mod,
         [](int32_t b, int32_t t, Signedness s) { return Divide(b, t, s, true); }},
        {"lt", &IntegerType::lt,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) < Widen(t, s)); }},
        {"le", &IntegerType::le,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) <= Widen(t, s)); }},
        {"eq", &IntegerType::eq,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) == Widen(t, s)); }},
        {"ne", &IntegerType::ne,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) != Widen(t, s)); }},
        {"gt", &IntegerType::gt,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) > Widen(t, s)); }},
        {"ge", &IntegerType::ge,
         [](int32_t b, int32_t t, Signedness s) { return Value(Widen(b, s) >= Widen(t, s)); }},
        {"lor", &IntegerType::lor,
         [](int32_t b, int32_t t, Signedness) { return Value(b != 0 || t != 0); }},
        {"and", &IntegerType::band,
         [](int32_t b, int32_t t, Signedness) { return Value(uint32_t(b) & uint32_t(t)); }},
        {"or", &IntegerType::bor,
         [](int32_t b, int32_t t, Signedness) { return Value(uint32_t(b) | uint32_t(t)); }},
        {"xor", &IntegerType::bxor,
         [](int32_t b, int32_t t, Signedness) { return Value(uint32_t(b) ^ uint32_t(t)); }},
        {"shl", &IntegerType::shl, ShiftLeft},
        {"shr", &IntegerType::shr, ShiftRight},
    };
    return rows;
}

// Each check builds a tiny program, runs it through VmFixture's run and reads the cell the run
// leaves as its result.
class VmOpcodeTableTest : public VmFixture {
 protected:
    // Runs "push below, push top, opcode, halt" and answers the result cell.
    val_t RunBinary(unsigned opcode, const val_t& below, const val_t& top) {
        CodeBuilder code;
        // Each operand is reserved with op_bump and then loaded with the constant opcode chosen by
        // Constants, so the same runner serves ints, doubles and pointers.
        code.op(op_bump, 1).op(below_const_, below).op(op_bump, 1).op(top_const_, top).op(opcode).halt();
        // Cleared after the program is built and before it runs, so a division report found later
        // belongs to this run alone.
        messages().clear();
        // A zero divisor is expected to finish too: the model reports the error and leaves below.
        EXPECT_EQ(vm_finished, run(code)) << opcode_name(opcode);
        return vm_run_result();
    }
    // operand goes to the opcode itself; the increment and decrement checks pass the step this
    // way.
    val_t RunUnary(unsigned opcode, const val_t& value, unsigned constOpcode, val_t operand = val_t{}) {
        CodeBuilder code;
        code.op(op_bump, 1).op(constOpcode, value).op(opcode, operand).halt();
        messages().clear();
        EXPECT_EQ(vm_finished, run(code)) << opcode_name(opcode);
        return vm_run_result();
    }
    // Sets the constant opcodes for every RunBinary call that follows in the same test.
    void Constants(unsigned below, unsigned top) {
        below_const_ = below;
        top_const_ = top;
    }

    // Int constants by default; the integer tests never call Constants.
    unsigned below_const_ = op_const_int;
    unsigned top_const_ = op_const_int;
};

// Failures are many when one opcode is wrong; a few tell the story.
class FailureBudget {
 public:
    // Only the first 40 mismatches are reported, but by then the test has already failed, so the
    // mismatches that go unreported change no outcome.
    bool Spend() { return ++spent_ <= 40; }

 private:
    int spent_ = 0;
};

TEST_F(VmOpcodeTableTest, BinaryIntegerOpcodesMatchTheModelForEveryPair) {
    FailureBudget budget;
    int checked = 0;
    for (const IntegerType& type : kIntegerTypes) {
        for (const BinaryRow& row : BinaryRows()) {
            const unsigned opcode = type.*row.opcode;
            // Stops the test if a type lacks a binary opcode; every entry of kIntegerTypes fills
            // all seventeen.
            ASSERT_NE(0u, opcode) << type.name << " " << row.what;
            for (int32_t below : kIntegers) {
                for (int32_t top : kIntegers) {
                    const Outcome want = row.model(below, top, type.sign);
                    const int32_t got = RunBinary(opcode, int_value(below), int_value(top)).ival;
                    const bool reported = messages().find(kDivisionMessage) != std::string::npos;
                    ++checked;
                    // Spend is called only on a mismatch, so matching pairs use none of the
                    // budget.
                    if ((got != want.value || reported != want.divisionReported) && budget.Spend()) {
                        ADD_FAILURE() << opcode_name(opcode) << " (" << type.name << ") " << below
                                      << ", " << top << ": got " << got << ", want " << want.value
                                      << (want.divisionReported ? " with the division message" : "")
                                      << "; messages: " << messages();
                    }
                }
            }
        }
    }
    // 5 types × 17 rows × 21 × 21 values = 37485; a loop that was skipped or cut short would
    // change this count.
    EXPECT_EQ(5 * 17 * 21 * 21, checked);
}

TEST_F(VmOpcodeTableTest, UnaryIntegerOpcodesMatchTheModel) {
    FailureBudget budget;
    for (const IntegerType& type : kIntegerTypes) {
        for (int32_t value : kIntegers) {
            struct {
                unsigned opcode;
                int64_t want;
            } rows[] = {
                {type.neg, -int64_t(value)},
                {type.compl_, int64_t(~uint32_t(value))},
                {type.bool_, value != 0},
                {type.not_, value == 0},
            };
            for (const auto& row : rows) {
                // The zero entries are the bool_ slots of the unsigned types.
                if (!row.opcode) continue;  // unsigned types have no bool opcode
                const int32_t got = RunUnary(row.opcode, int_value(value), op_const_int).ival;
                if (got != Wrap(row.want) && budget.Spend()) {
                    ADD_FAILURE() << opcode_name(row.opcode) << " (" << type.name << ") " << value
                                  << ": got " << got << ", want " << Wrap(row.want);
                }
            }
            // To double: signed or unsigned reading of the word.
            const double wantDouble = type.sign == Signedness::kSigned ? double(value) : double(uint32_t(value));
            // An unsigned reading of -1 expects 4294967295.0.
            const double gotDouble = RunUnary(type.to_double, int_value(value), op_const_int).dval;
            if (gotDouble != wantDouble && budget.Spend()) {
                ADD_FAILURE() << opcode_name(type.to_double) << " " << value << ": got " << gotDouble
                              << ", want " << wantDouble;
            }
        }
    }
}

// The step is the opcode's operand, and all five types share the same wrap-around model: INT_MAX
// incremented by 1 expects INT_MIN.
TEST_F(VmOpcodeTableTest, IncrementDecrementAndNarrowingMatchTheModel) {
    FailureBudget budget;
    const unsigned incs[] = {op_inc_int, op_inc_uint, op_inc_long, op_inc_ulong, op_inc_longlong};
    const unsigned decs[] = {op_dec_int, op_dec_uint, op_dec_long, op_dec_ulong, op_dec_longlong};
    for (int32_t value : kIntegers) {
        // A step of INT_MIN is subtracted in 64 bits before wrapping, so 0 decremented by INT_MIN
        // expects INT_MIN.
        for (int32_t step : {1, 4, -1, INT_MAX, INT_MIN}) {
            for (unsigned inc : incs) {
                const int32_t got = RunUnary(inc, int_value(value), op_const_int, int_value(step)).ival;
                if (got != Wrap(int64_t(value) + step) && budget.Spend())
                    ADD_FAILURE() << opcode_name(inc) << " " << value << " by " << step << ": " << got;
            }
            for (unsigned dec : decs) {
                const int32_t got = RunUnary(dec, int_value(value), op_const_int, int_value(step)).ival;
                if (got != Wrap(int64_t(value) - step) && budget.Spend())
                    ADD_FAILURE() << opcode_name(dec) << " " << value << " by " << step << ": " << got;
            }
        }
        // Keeps the low 8 bits: -1 gives 255 and 256 gives 0.
        const int32_t uchar = RunUnary(op_int_to_uchar, int_value(value), op_const_int).ival;
        EXPECT_EQ(int32_t(uint32_t(value) % 256u), uchar) << value;
        // Keeps the low 16 bits: 0x10000 gives 0.
        const int32_t ushort = RunUnary(op_int_to_ushort, int_value(value), op_const_int).ival;
        EXPECT_EQ(int32_t(uint32_t(value) % 65536u), ushort) << value;
        // INT_MIN gives 2^31 + 256, which wraps to INT_MIN + 256.
        const int32_t rsub = RunUnary(op_rsub_256, int_value(value), op_const_int).ival;
        EXPECT_EQ(Wrap(256 - int64_t(value)), rsub) << value;
    }
}

// Any NaN matches any NaN, whatever its bits; every other pair must match bit for bit.
bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // 0.0 and -0.0 differ
}

TEST_F(VmOpcodeTableTest, DoubleOpcodesMatchIeeeArithmeticForEveryPair) {
    FailureBudget budget;
    Constants(op_const_double, op_const_double);
    struct Arithmetic {
        unsigned opcode;
        double (*model)(double, double);
    };
    // A zero divisor, including -0.0 since -0.0 == 0.0, expects below to come back unchanged, as
    // in the integer rule.
    const Arithmetic arithmetic[] = {
        {op_add_double, [](double b, double t) { return b + t; }},
        {op_sub_double, [](double b, double t) { return b - t; }},
        {op_mul_double, [](double b, double t) { return b * t; }},
        {op_div_double, [](double b, double t) { return t == 0.0 ? b : b / t; }},
    };
    struct Comparison {
        unsigned opcode;
        bool (*model)(double, double);
    };
    const Comparison comparisons[] = {
        {op_lt_double, [](double b, double t) { return b < t; }},
        {op_le_double, [](double b, double t) { return b <= t; }},
        {op_eq_double, [](double b, double t) { return b == t; }},
        {op_ne_double, [](double b, double t) { return b != t; }},
        {op_gt_double, [](double b, double t) { return b > t; }},
        {op_ge_double, [](double b, double t) { return b >= t; }},
        {op_lor_double, [](double b, double t) { return b != 0.0 || t != 0.0; }},
    };
    for (double below : kDoubles) {
        for (double top : kDoubles) {
            for (const Arithmetic& row : arithmetic) {
                const double got = RunBinary(row.opcode, double_value(below), double_value(top)).dval;
                const bool reported = messages().find(kDivisionMessage) != std::string::npos;
                // Both signed zeros count as a zero divisor, and only the division row expects the
                // report.
                const bool wantReport = row.opcode == op_div_double && top == 0.0;
                if ((!SameDouble(got, row.model(below, top)) || reported != wantReport) &&
                    budget.Spend()) {
                    ADD_FAILURE() << opcode_name(row.opcode) << " " << below << ", " << top
                                  << ": got " << got << ", want " << row.model(below, top);
                }
            }
            for (const Comparison& row : comparisons) {
                // Comparisons involving NaN are false except ne; lor counts NaN as nonzero.
                const int32_t got = RunBinary(row.opcode, double_value(below), double_value(top)).ival;
                if (got != int32_t(row.model(below, top)) && budget.Spend()) {
                    ADD_FAILURE() << opcode_name(row.opcode) << " " << below << ", " << top
                                  << ": got " << got;
                }
            }
        }
    }
}

// Truncation toward zero kept to the low 32 bits of the 64-bit integer
// (so that unsigned targets receive values up to 4294967295); NaN and
// values no 64-bit integer holds give 0.
int32_t TruncatedWord(double value) {
    // The 9.2e18 cutoff lies just under 2^63, so ±9.3e18 and both infinities expect 0.
    if (std::isnan(value) || std::fabs(value) >= 9.2e18) return 0;
    // fmod keeps the dividend's sign, so negatives are lifted by 2^32: -3.7 truncates to -3,
    // becomes 4294967293 and reads back as -3.
    double word = std::fmod(std::trunc(value), 4294967296.0);
    if (word < 0) word += 4294967296.0;
    return int32_t(uint32_t(word));
}

TEST_F(VmOpcodeTableTest, UnaryDoubleOpcodesAndConversionsMatchTheModel) {
    for (double value : kDoubles) {
        SCOPED_TRACE(testing::Message() << value);
        const double negated = RunUnary(op_neg_double, double_value(value), op_const_double).dval;
        uint64_t bits, negatedBits;
        std::memcpy(&bits, &value, sizeof bits);
        std::memcpy(&negatedBits, &negated, sizeof negatedBits);
        // Negating 0.0 must give -0.0, and a NaN keeps its payload.
        EXPECT_EQ(bits ^ (uint64_t(1) << 63), negatedBits);  // only the sign bit flips
        // NaN compares unequal to 0.0, so bool expects 1 for it and not expects 0.
        EXPECT_EQ(int32_t(value != 0.0), RunUnary(op_bool_double, double_value(value), op_const_double).ival);
        EXPECT_EQ(int32_t(value == 0.0), RunUnary(op_not_double, double_value(value), op_const_double).ival);
        // All three conversions expect the same low word.
        for (unsigned opcode : {op_double_to_int, op_double_to_long, op_double_to_longlong}) {
            EXPECT_EQ(TruncatedWord(value), RunUnary(opcode, double_value(value), op_const_double).ival)
                << opcode_name(opcode);
        }
        // The model narrows in C++ only within the float range; DBL_MAX, ±1e300 and the infinities
        // take the other branch.
        if (!std::isnan(value) && std::fabs(value) <= FLT_MAX) {
            const float narrowed = float(value);
            uint32_t want;
            std::memcpy(&want, &narrowed, sizeof want);
            // The float opcode is compared on its 32-bit pattern; round_to_float must return that
            // float widened to double, so 1e-300 expects 0.0.
            EXPECT_EQ(want, RunUnary(op_double_to_float, double_value(value), op_const_double).uival);
            EXPECT_EQ(double(narrowed), RunUnary(op_round_to_float, double_value(value), op_const_double).dval);
        } else if (!std::isnan(value)) {
            // Beyond the float range: the infinity of its sign.
            EXPECT_EQ(value > 0 ? HUGE_VAL : -HUGE_VAL,
                      RunUnary(op_round_to_float, double_value(value), op_const_double).dval);
        }
    }
    // Hand-worked boundaries of the truncation.
    EXPECT_EQ(-3, TruncatedWord(-3.7));
    // 2^32 - 1 keeps all 32 bits set, which read as int is -1.
    EXPECT_EQ(-1, TruncatedWord(4294967295.0));
    // 2^31 does not fit an int; its low word 0x80000000 reads as INT_MIN.
    EXPECT_EQ(INT_MIN, TruncatedWord(2147483648.0));
    EXPECT_EQ(0, TruncatedWord(std::numeric_limits<double>::quiet_NaN()));
    // Beyond the cutoff, so the expected word is 0 rather than any low bits.
    EXPECT_EQ(0, TruncatedWord(1e300));
}

TEST_F(VmOpcodeTableTest, PointerOpcodesWorkOnTheAddressWord) {
    FailureBudget budget;
    // 0x7FFFFFFF against 0x80000000 shows whether comparisons read the address as unsigned.
    const uint32_t addresses[] = {0, 4, 0x1000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFCu};
    Constants(op_const_pointer, op_const_pointer);
    struct Comparison {
        unsigned opcode;
        bool (*model)(uint32_t, uint32_t);
    };
    const Comparison comparisons[] = {
        {op_lt_pointer, [](uint32_t b, uint32_t t) { return b < t; }},
        {op_le_pointer, [](uint32_t b, uint32_t t) { return b <= t; }},
        {op_eq_pointer, [](uint32_t b, uint32_t t) { return b == t; }},
        {op_ne_pointer, [](uint32_t b, uint32_t t) { return b != t; }},
        {op_gt_pointer, [](uint32_t b, uint32_t t) { return b > t; }},
        {op_ge_pointer, [](uint32_t b, uint32_t t) { return b >= t; }},
        {op_lor_pointer, [](uint32_t b, uint32_t t) { return b != 0 || t != 0; }},
    };
    for (uint32_t below : addresses) {
        for (uint32_t top : addresses) {
            // Start and end words differ between the two, so a comparison of
            // the wrong word shows.
            const val_t b = pointer_value(below, top, 0x11111111u);
            // Each value's start word is the other's address, and the end words differ, so
            // comparing the start or end word in place of the address gives a different answer for
            // some pair.
            const val_t t = pointer_value(top, below, 0x22222222u);
            for (const Comparison& row : comparisons) {
                const int32_t got = RunBinary(row.opcode, b, t).ival;
                if (got != int32_t(row.model(below, top)) && budget.Spend())
                    ADD_FAILURE() << opcode_name(row.opcode) << " " << below << ", " << top << ": " << got;
            }
        }
        // bool and not must depend on the address alone, whatever the start and end words.
        const val_t p = pointer_value(below, 8, 0x100);
        EXPECT_EQ(int32_t(below != 0), RunUnary(op_bool_pointer, p, op_const_pointer).ival);
        EXPECT_EQ(int32_t(below == 0), RunUnary(op_not_pointer, p, op_const_pointer).ival);
    }
    // From here the value on top is an int offset.
    Constants(op_const_pointer, op_const_int);
    for (uint32_t below : addresses) {
        for (int32_t offset : {0, 4, -4, INT_MAX, INT_MIN}) {
            const val_t p = pointer_value(below, 8, 0x100);
            for (unsigned opcode : {op_add_pointer, op_add_pointer2, op_sub_pointer, op_sub_pointer2}) {
                const bool adds = opcode == op_add_pointer || opcode == op_add_pointer2;
                // The offset is added as it is, without scaling, and wraps mod 2^32: 0xFFFFFFFC +
                // 4 expects 0.
                const uint32_t want = adds ? below + uint32_t(offset) : below - uint32_t(offset);
                const ptr_t got = RunBinary(opcode, p, int_value(offset)).p;
                EXPECT_EQ(want, got.p) << opcode_name(opcode) << " " << below << ", " << offset;
                // Arithmetic moves the address only; the start and end words must come back
                // unchanged.
                EXPECT_EQ(8u, got.sp) << opcode_name(opcode);
                EXPECT_EQ(0x100u, got.ep) << opcode_name(opcode);
            }
        }
    }
}

}  // namespace
