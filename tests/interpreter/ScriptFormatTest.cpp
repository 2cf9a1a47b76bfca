// Formatted output: the library's own flags and layout rules, and number
// texts checked against hand-worked values and against the C library where
// both must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptLibTestSupport.h"
#include "interpreter/script_format.h"
#include "interpreter/script_scan.h"
#include "interpreter/type_model.h"
#include "platform/tvkLog.h"

using namespace interp;

namespace {

// Argument cells laid out as the machine lays them out: argument i at
// end[-(i + 1)].
class ArgumentCells {
public:
    // The constructor stores the first argument in the last cell, the second in the one before,
    // and so on. With {a, b}, cells_ becomes {b, a}, so end[-1] is a and end[-2] is b.
    ArgumentCells(std::initializer_list<val_t> arguments) : cells_(arguments.size()) {
        size_t index = 0;
        for (const val_t& argument : arguments)
            cells_[cells_.size() - 1 - index++] = argument;
    }
    // The pointer is one past the last cell and the callee indexes backwards from it. The count
    // tells it where the arguments run out. The vector must outlive the returned value, since the
    // value points into it.
    script_args_t args() const { return script_args_t{cells_.data() + cells_.size(), int(cells_.size())}; }

private:
    std::vector<val_t> cells_;
};

// This sink appends each character to the std::string given as state and returns 1 to accept it. A
// sink that returns 0 stops the output, as OutputStopsAtTheFirstRefusedCharacter shows.
int string_put(void* state, char c) {
    static_cast<std::string*>(state)->push_back(c);
    return 1;
}

// Runs format_output into a string and checks that the returned count equals the characters the
// sink took. When count is given it also receives that number, so a caller can assert on it
// directly.
std::string format(const std::string& text, std::initializer_list<val_t> arguments, int* count = nullptr) {
    ArgumentCells cells(arguments);
    std::string out;
    format_sink_t sink = {string_put, &out};
    int delivered = format_output(sink, text.data(), uint32_t(text.size()), cells.args(), 0);
    EXPECT_EQ(out.size(), size_t(delivered));
    if (count)
        *count = delivered;
    return out;
}

class ScriptFormatTest : public ScriptLibFixture {};

// Besides the C conversions, the table covers the library's own layout rules. '|' centres, putting
// the odd space on the right ("ab" in 7 gives two left, three right). In both '!' cases the point
// sits at index 4 of the 9-wide field. "%-05d" pads zeros on the right. Integer precision cuts
// digits ("%.2d" of 12345 gives "12"). "%8.5d" zero-fills to the width. An unknown letter such as
// 'q' is written and the rest, "%d" included, is copied as text. A lone trailing '%' is dropped.
TEST_F(ScriptFormatTest, ConversionsOfTheLibrary) {
    ptr_t ab = text_area("ab");
    ptr_t abc = text_area("abc");
    // Where the number rules part from C, the table shows it. "%.0f" of 2.5 gives "3" because ties
    // round away from zero. NaN under "%G" prints "NAN". A null pointer under "%s" prints nothing.
    // The 'l', 'h' and 'L' length letters change nothing.
    struct {
        const char* format;
        std::vector<val_t> arguments;
        const char* expected;
    } cases[] = {
        {"%5.1f|%-4d|%03d", {arg_double(3.14159), arg_int(7), arg_int(5)}, "  3.1|7   |005"},
        {"%|7s", {arg_pointer(ab)}, "  ab   "},
        {"%b", {arg_int(5)}, "101"},
        {"%o", {arg_int(-8)}, "37777777770"},
        {"%g", {arg_double(0.0001)}, "0.0001"},
        {"%g", {arg_double(1234567.0)}, "1.23457e+06"},  // six significant digits, as in C
        {"%e", {arg_double(0.05)}, "5.000000e-02"},
        {"%q%d", {arg_int(1)}, "q%d"},
        {"%.2d", {arg_int(12345)}, "12"},
        {"%.2s", {arg_pointer(abc)}, "ab"},
        {"%8.5d", {arg_int(42)}, "00000042"},
        {"%05d", {arg_int(-42)}, "-0042"},
        {"%+d|%+05d|%+d", {arg_int(5), arg_int(5), arg_int(-5)}, "+5|+0005|-5"},
        {"%x %X %#x %#X %#o", {arg_int(255), arg_int(255), arg_int(255), arg_int(255), arg_int(8)},
         "ff FF 0xff 0XFF 010"},
        {"%u", {arg_int(-1)}, "4294967295"},
        {"|%|8.2f|", {arg_double(3.14159)}, "|  3.14  |"},
        {"%!9.2f|", {arg_double(3.14159)}, "   3.14  |"},
        {"%!9.3f|", {arg_double(-12.5)}, " -12.500 |"},
        {"%-05d|", {arg_int(42)}, "42000|"},
        {"%*d|%-*d|", {arg_int(5), arg_int(42), arg_int(4), arg_int(1)}, "   42|1   |"},
        {"%.*f", {arg_int(2), arg_double(3.14159)}, "3.14"},
        {"%c%c%%", {arg_int('o'), arg_int('k')}, "ok%"},
        {"%s|%3s|", {arg_pointer(ptr_t{0, 0, 0}), arg_pointer(ab)}, "| ab|"},
        {"%ld %hd %Lf", {arg_int(-3), arg_int(4), arg_double(0.5)}, "-3 4 0.500000"},
        {"%.0f %.0f %.3f", {arg_double(2.5), arg_double(0.4), arg_double(0.0005)}, "3 0 0.001"},
        {"%.2f %.1e", {arg_double(0.999), arg_double(9.96)}, "1.00 1.0e+01"},
        {"%e %g %g", {arg_double(0.0), arg_double(0.0), arg_double(100000.0)}, "0.000000e+00 0 100000"},
        {"%G %g", {arg_double(0.00001), arg_double(1e-5)}, "1E-05 1e-05"},
        {"%f %f %e", {arg_double(-1.5), arg_double(1e20), arg_double(-123.456)},
         "-1.500000 100000000000000000000.000000 -1.234560e+02"},
        {"%#.0f %#g", {arg_double(3.0), arg_double(2.0)}, "3.0 2.00000"},
        {"%f %e %G", {arg_double(HUGE_VAL), arg_double(-HUGE_VAL), arg_double(NAN)}, "inf -inf NAN"},
        {"%12.4e|", {arg_double(1234.5)}, "  1.2345e+03|"},
        {"trailing %", {}, "trailing "},
    };
    for (const auto& c : cases) {
        // Reversing puts the first argument last, the same layout ArgumentCells builds, because
        // format_output reads argument i at end[-(i + 1)].
        std::vector<val_t> reversed(c.arguments.rbegin(), c.arguments.rend());
        script_args_t args = {reversed.data() + reversed.size(), int(reversed.size())};
        std::string out;
        format_sink_t sink = {string_put, &out};
        std::string text = c.format;
        int count = format_output(sink, text.data(), uint32_t(text.size()), args, 0);
        EXPECT_EQ(c.expected, out) << c.format;
        // The count must match the characters produced even where arguments go unused, as in
        // "%q%d".
        EXPECT_EQ(int(out.size()), count) << c.format;
    }
}

// "g" counts significant digits as C does: the host's printf is the oracle,
// over values that round across a decade and the e/f boundaries (no exact
// ties: the library rounds them away from zero, the host to even).
TEST_F(ScriptFormatTest, GeneralFormMatchesTheCLibrary) {
    // The values sit next to rounding points: a decade crossing at 9.9999996, the e/f switch near
    // 1e-4 and 1e6, and 999.9995. The list also includes the smallest subnormal and the largest
    // double.
    const double values[] = {0.0,      1.0,       -2.25,    1234567.0, 123456.0, 999999.5, 9.9999996,
                             0.0001,   0.00009999, 1e-5,    3.14159265, 1e15,    -0.000123456, 100000.0,
                             999.9995, 5e-324,    1.7976931348623157e308};
    // "%12.4g|" and "%-10g|" add right and left alignment to the comparison, and the trailing '|'
    // shows the padding.
    const char* formats[] = {"%g", "%G", "%.3g", "%.0g", "%.1g", "%.10g", "%12.4g|", "%-10g|"};
    for (const char* format : formats) {
        for (double value : values) {
            char expected[512];
            snprintf(expected, sizeof expected, format, value);
            val_t argument = arg_double(value);
            // One cell is passed, with the pointer one past it and a count of 1, matching the
            // end[-(i + 1)] layout.
            script_args_t args = {&argument + 1, 1};
            std::string out;
            format_sink_t sink = {string_put, &out};
            // This loop checks only the text against the host, not the returned count.
            format_output(sink, format, uint32_t(strlen(format)), args, 0);
            EXPECT_EQ(expected, out) << format << " of " << value;
        }
    }
    // "#" keeps the trailing zeros of the significant digits.
    EXPECT_EQ("2.00000 0.500 1.00e+03", format("%#g %#.3g %#.3g", {arg_double(2.0), arg_double(0.5),
                                                                   arg_double(999.9995)}));
}

// "%n" stores the number of characters written so far, 3 for "abc", as a 4-byte integer in the
// pointed area.
TEST_F(ScriptFormatTest, PercentNStoresTheCountInsideItsArea) {
    ptr_t counter = area(4);
    EXPECT_EQ("abc", format("abc%n", {arg_pointer(counter)}));
    int32_t stored;
    memcpy(&stored, native(counter), 4);
    EXPECT_EQ(3, stored);

    ptr_t block = area(8);
    memset(native(block), 0x77, 8);
    // This pointer has the block's address but an area that ends two bytes in, too small for the
    // 4-byte count. The store is refused, all 8 bytes keep 0x77, and one "Access beyond array"
    // message is recorded.
    ptr_t small = {block.p, block.p, block.p + 2};
    EXPECT_EQ("xy", format("xy%nz", {arg_pointer(small)}).substr(0, 2));
    for (int index = 0; index < 8; index++)
        ASSERT_EQ(0x77, native(block)[index]);
    EXPECT_EQ("Access beyond array\n", messages());
}

// With one argument for two "%d", output stops at the second conversion, so "1 " is produced, "
// tail" is lost and one SCRIPT warning is logged. "%*d" with no arguments produces nothing,
// because the star itself needs an argument.
TEST_F(ScriptFormatTest, AConversionWithoutArgumentEndsTheOutput) {
    tvkLogCapture capture;
    EXPECT_EQ("1 ", format("%d %d tail", {arg_int(1)}));
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
    EXPECT_EQ("", format("%*d", {}));
}

TEST_F(ScriptFormatTest, OutputStopsAtTheFirstRefusedCharacter) {
    struct limited_t {
        std::string text;
        size_t limit;
    } state = {"", 4};
    // This sink accepts four characters and refuses every one after. "%10d" of 7 would give nine
    // spaces then '7', so only four spaces arrive and the return is 4.
    auto put = [](void* raw, char c) {
        limited_t* limited = static_cast<limited_t*>(raw);
        if (limited->text.size() >= limited->limit)
            return 0;
        limited->text.push_back(c);
        return 1;
    };
    format_sink_t sink = {put, &state};
    std::string text = "%10d";
    ArgumentCells cells({arg_int(7)});
    EXPECT_EQ(4, format_output(sink, text.data(), uint32_t(text.size()), cells.args(), 0));
    EXPECT_EQ("    ", state.text);
}

// The loop goes from -20 to 2000 in steps of 0.007. At precisions 3 and 5 none of these values is
// a halfway case, so the two tie rules cannot make the texts differ.
TEST_F(ScriptFormatTest, FixedTextsAgreeWithCWhereNoRoundingTieArises) {
    char ours[number_text_size];
    char theirs[number_text_size];
    for (int thousandths = -20000; thousandths <= 2000000; thousandths += 7) {
        double value = thousandths / 1000.0;
        for (int precision : {3, 5}) {
            double_to_text(value, ours, precision, 'f', 0);
            snprintf(theirs, sizeof theirs, "%.*f", precision, value);
            ASSERT_STREQ(theirs, ours) << value << " " << precision;
        }
    }
}

// Mantissas up to 99999 are scaled by 1e-30 up to 1e28 in steps of seven decades. Because pow
// makes inexact values, the digits come from the binary value, and both sides must round it the
// same way.
TEST_F(ScriptFormatTest, ExponentTextsAgreeWithC) {
    char ours[number_text_size];
    char theirs[number_text_size];
    for (int mantissa = 1; mantissa < 100000; mantissa += 13) {
        for (int exponent = -30; exponent <= 30; exponent += 7) {
            double value = mantissa * pow(10.0, exponent);
            double_to_text(value, ours, 6, 'e', 0);
            snprintf(theirs, sizeof theirs, "%.6e", value);
            ASSERT_STREQ(theirs, ours) << mantissa << "e" << exponent;
        }
    }
}

// int_to_text returns the text's length. A negative value in base 10 keeps its sign, while other
// bases show the 32-bit pattern: -1 in base 16 gives "ffffffff" and -8 in base 8 gives
// "37777777770". The minimum is written as -2147483647 - 1 because the literal 2147483648 does not
// fit in int.
TEST_F(ScriptFormatTest, IntegerTextsInEveryBase) {
    char text[64];
    struct {
        int32_t value;
        int base;
        const char* expected;
    } cases[] = {{0, 10, "0"},          {-2147483647 - 1, 10, "-2147483648"}, {-1, 16, "ffffffff"},
                 {255, 2, "11111111"}, {35, 36, "z"},                      {-8, 8, "37777777770"}};
    for (const auto& c : cases) {
        EXPECT_EQ(int(strlen(c.expected)), int_to_text(c.value, text, c.base));
        EXPECT_STREQ(c.expected, text);
    }
    uint_to_text(4294967295u, text, 10);
    EXPECT_STREQ("4294967295", text);
}

// A precision of 1000 is capped at max_float_precision. The largest double has 309 integer digits,
// so its 'f' text is 309 digits, the point and the capped digits, all still below
// number_text_size. The smallest subnormal in 'e' form ends with a three-digit exponent.
TEST_F(ScriptFormatTest, HugeNumbersAndPrecisionsStayInTheBuffer) {
    char text[number_text_size];
    int length = double_to_text(1.7976931348623157e308, text, 1000, 'f', 0);
    EXPECT_LT(length, number_text_size);
    EXPECT_EQ(309 + 1 + max_float_precision, length);
    EXPECT_EQ('1', text[0]);
    length = double_to_text(-4.9e-324, text, 1000, 'e', 0);
    EXPECT_LT(length, number_text_size);
    EXPECT_STREQ("e-324", text + length - 5);
}

}  // namespace

namespace {

// Type chains in argument cells, as the compiled code records them for
// variable arguments.
class TypedArgumentTest : public ScriptLibFixture {
protected:
    void SetUp() override {
        ScriptLibFixture::SetUp();
        for (int code : {type_code_int, type_code_uint, type_code_double}) {
            chains_.push_back(make_type(code, nullptr));
            handles_.push_back(register_type_chain(chains_.back()));
        }
        chains_.push_back(make_type(type_code_pointer, make_type(type_code_char, nullptr)));
        handles_.push_back(register_type_chain(chains_.back()));
    }
    // The handles are released before the chains they were registered from are freed.
    void TearDown() override {
        for (uint32_t handle : handles_)
            release_handle(handle);
        for (type_node_t* chain : chains_)
            free_type_chain(chain);
        ScriptLibFixture::TearDown();
    }
    // Puts the registered type handle in the cell's aux field. The formatter then reads the cell
    // as that type instead of as the conversion asks.
    val_t typed(val_t cell, int which) {
        cell.aux = handles_[size_t(which)];
        return cell;
    }
    enum { int_type, uint_type, double_type, pointer_type };

    std::vector<type_node_t*> chains_;
    std::vector<uint32_t> handles_;
};

TEST_F(TypedArgumentTest, ConversionsReadArgumentsAsWhatTheyAre) {
    ptr_t text = text_area("txt");
    tvkLogCapture capture;
    std::string out = format("%d|%f|%f|%s|%s|%c", {typed(arg_double(-3.9), double_type), typed(arg_int(2), int_type),
                                                  typed(arg_int(-1), uint_type), typed(arg_int(int32_t(text.p)), int_type),
                                                  typed(arg_pointer(text), pointer_type), typed(arg_double(65.2), double_type)});
    // Each value is converted from its recorded type. Double -3.9 under "%d" gives -3, int 2 under
    // "%f" gives 2.000000, and unsigned -1 gives 4294967295.000000. Double 65.2 under "%c" gives
    // 'A'. An int holding an address prints nothing under "%s" and logs the one warning, while the
    // pointer-typed cell prints its text.
    EXPECT_EQ("-3|2.000000|4294967295.000000||txt|A", out);
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
    // Without a recorded type the cell is read as the conversion asks.
    EXPECT_EQ("2", format("%d", {arg_int(2)}));
}

// Under "%d", a destination cell typed as int is not stored through. The scan returns 0, logs one
// warning and leaves the area zero. Typed as a pointer, the same cell receives 12 and the scan
// returns 1.
TEST_F(TypedArgumentTest, ScanningStoresOnlyThroughPointers) {
    ptr_t number = area(4);
    std::vector<val_t> cells = {typed(arg_pointer(number), int_type)};
    script_args_t args = {cells.data() + 1, 1};
    std::string input = "12";
    struct state_t {
        std::string* text;
        size_t position;
    } state = {&input, 0};
    // The getter returns the next character, or -1 at the end of the input. The unget callback
    // steps the position back by one and ignores the character it is given.
    scan_source_t source = {[](void* raw) {
                                state_t* s = static_cast<state_t*>(raw);
                                return s->position < s->text->size() ? int((*s->text)[s->position++]) : -1;
                            },
                            [](void* raw, int) { static_cast<state_t*>(raw)->position--; }, &state};
    tvkLogCapture capture;
    std::string text = "%d";
    EXPECT_EQ(0, scan_input(source, text.data(), 2, args, 0));
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
    EXPECT_EQ(0, memcmp(native(number), "\0\0\0\0", 4));
    cells[0] = typed(arg_pointer(number), pointer_type);
    // Rewinding the input lets the second scan read "12" again.
    state.position = 0;
    EXPECT_EQ(1, scan_input(source, text.data(), 2, args, 0));
    int32_t value;
    memcpy(&value, native(number), 4);
    EXPECT_EQ(12, value);
}

}  // namespace
