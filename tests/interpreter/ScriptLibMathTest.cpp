// Maths builtins and the library's registration tables.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptLibTestSupport.h"

namespace {

// Empty fixture; every test reaches the builtins through the helpers that ScriptLibFixture
// supplies.
class ScriptLibMathTest : public ScriptLibFixture {};

// Four tables hold 23 + 17 + 9 + 13 = 62 entries. For each table the test checks its count and its
// first and last names, that every name resolves through find_script_builtin, and how many entries
// have no prototype.
TEST_F(ScriptLibMathTest, GroupsRegisterTheirNamesInOrderWithTheirPrototypes) {
    struct {
        // Each table function reports its length through the int pointer and returns the entry
        // array.
        const script_lib_entry_t* (*table)(int*);
        int count;
        const char* first;
        const char* last;
    } groups[] = {{math_builtin_table, 23, "div", "fmod"},
                  {stdio_builtin_table, 17, "feof", "fseek"},
                  {stdlib_builtin_table, 9, "malloc", "putenv"},
                  {string_builtin_table, 13, "memcpy", "strlen"}};
    int undeclared = 0;
    for (const auto& group : groups) {
        int count = 0;
        const script_lib_entry_t* table = group.table(&count);
        ASSERT_EQ(group.count, count);
        EXPECT_STREQ(group.first, table[0].name);
        EXPECT_STREQ(group.last, table[count - 1].name);
        for (int index = 0; index < count; index++) {
            EXPECT_NE(0u, find_script_builtin(table[index].name)) << table[index].name;
            // The comparison yields a bool, so this adds 1 for each entry whose prototype is null.
            undeclared += table[index].prototype == nullptr;
        }
    }
    EXPECT_EQ(5, undeclared);  // div, ldiv, getenv, putenv, strcspn: 57 of 62 declared
}

TEST_F(ScriptLibMathTest, FunctionsAnswerWhatTheCLibraryAnswers) {
    struct {
        const char* name;
        double (*function)(double);
    } unary[] = {{"acos", acos}, {"asin", asin}, {"atan", atan}, {"cos", cos},     {"sin", sin},
                 {"tan", tan},   {"cosh", cosh}, {"sinh", sinh}, {"tanh", tanh},   {"exp", exp},
                 {"log", log},   {"log10", log10}, {"sqrt", sqrt}, {"ceil", ceil}, {"floor", floor}};
    for (const auto& entry : unary) {
        for (double value : {0.25, 0.5, -0.75, 2.5}) {
            // Inputs outside a function's domain are skipped, such as acos(2.5) or log(-0.75). NaN
            // never compares equal, so EXPECT_DOUBLE_EQ would fail on them.
            if (std::isnan(entry.function(value)))
                continue;
            EXPECT_DOUBLE_EQ(entry.function(value), call_double(entry.name, {arg_double(value)})) << entry.name;
        }
    }
    EXPECT_DOUBLE_EQ(atan2(1.0, -2.0), call_double("atan2", {arg_double(1.0), arg_double(-2.0)}));
    EXPECT_DOUBLE_EQ(8.0, call_double("pow", {arg_double(2.0), arg_double(3.0)}));
    EXPECT_DOUBLE_EQ(1.5, call_double("fmod", {arg_double(7.5), arg_double(2.0)}));
    // ldexp takes an int exponent: 3 * 2^3 = 24.
    EXPECT_DOUBLE_EQ(24.0, call_double("ldexp", {arg_double(3.0), arg_int(3)}));
}

TEST_F(ScriptLibMathTest, FrexpAndModfWriteOnlyInsideTheirArea) {
    ptr_t exponent = area(4);
    // 6.0 = 0.75 * 2^3, so the 4-byte exponent area should hold 3.
    EXPECT_DOUBLE_EQ(0.75, call_double("frexp", {arg_double(6.0), arg_pointer(exponent)}));
    int32_t stored;
    memcpy(&stored, native(exponent), 4);
    EXPECT_EQ(3, stored);

    ptr_t integral = area(8);
    EXPECT_DOUBLE_EQ(0.25, call_double("modf", {arg_double(3.25), arg_pointer(integral)}));
    double whole;
    memcpy(&whole, native(integral), 8);
    EXPECT_DOUBLE_EQ(3.0, whole);

    ptr_t block = area(16);
    memset(native(block), 0x55, 16);
    // A pointer at the block whose area covers only 4 bytes, too few for modf's 8-byte double. The
    // fractional part still comes back, the 0x55 bytes stay untouched and the overrun is reported.
    ptr_t small = {block.p, block.p, block.p + 4};
    EXPECT_DOUBLE_EQ(0.25, call_double("modf", {arg_double(3.25), arg_pointer(small)}));
    for (int index = 0; index < 16; index++)
        ASSERT_EQ(0x55, native(block)[index]);
    EXPECT_EQ("Access beyond array\n", messages());

    messages().clear();
    // A null pointer is reported as an uninitialised value rather than written through.
    call_double("frexp", {arg_double(6.0), arg_pointer(ptr_t{0, 0, 0})});
    EXPECT_EQ("Invalid value. Please, make sure initialize the variable.\n", messages());
}

TEST_F(ScriptLibMathTest, DivKeepsTheRemainderNonNegativeWhenTheQuotientIsNegative) {
    struct {
        int numerator, denominator, quotient, remainder;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -2, 3}, {-7, -2, 3, -1}, {6, -3, -2, 0}};
    for (const char* name : {"div", "ldiv"}) {
        for (const auto& c : cases) {
            // The result points to an 8-byte area holding the quotient and then the remainder as
            // int32 values.
            val_t result = call(name, {arg_int(0), arg_int(c.numerator), arg_int(c.denominator)});
            ASSERT_EQ(8u, result.p.ep - result.p.sp);
            int32_t pair[2];
            memcpy(pair, script_translate(result.p.p, 8), 8);
            EXPECT_EQ(c.quotient, pair[0]) << name << " " << c.numerator << "/" << c.denominator;
            EXPECT_EQ(c.remainder, pair[1]) << name << " " << c.numerator << "/" << c.denominator;
        }
    }
    // Dividing by zero leaves quotient 0 and remainder equal to the numerator, and reports the
    // error.
    val_t result = call("div", {arg_int(0), arg_int(9), arg_int(0)});
    int32_t pair[2];
    memcpy(pair, script_translate(result.p.p, 8), 8);
    EXPECT_EQ(0, pair[0]);
    EXPECT_EQ(9, pair[1]);
    EXPECT_EQ("Illegal division by zero\n", messages());
}

TEST_F(ScriptLibMathTest, MissingArgumentsReadAsZero) {
    // With no arguments, cos receives 0 and returns 1. frexp without its pointer still returns the
    // mantissa of 0.
    EXPECT_DOUBLE_EQ(1.0, call_double("cos", {}));
    EXPECT_DOUBLE_EQ(0.0, call_double("frexp", {arg_double(0.0)}));
}

}  // namespace
