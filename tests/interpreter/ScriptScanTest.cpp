// Formatted input: conversions, their counts, and stores that stay inside
// the areas the script passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLibTestSupport.h"
#include "interpreter/script_scan.h"
#include "platform/tvkLog.h"

using namespace interp;

namespace {

// In-memory input for scan_input: the text and the index of the next character to hand out;
// string_get moves the index forward and string_unget moves it back.
struct string_source_t {
    std::string text;
    size_t position = 0;
};

// Bytes are returned as unsigned char values from 0 to 255, so a byte above 0x7F never looks like
// the -1 that marks the end of the text.
int string_get(void* state) {
    string_source_t* source = static_cast<string_source_t*>(state);
    return source->position < source->text.size() ? static_cast<unsigned char>(source->text[source->position++])
                                                   : -1;
}

// The character argument is ignored: stepping the index back re-exposes the same byte, and the
// index never goes below zero.
void string_unget(void* state, int) {
    string_source_t* source = static_cast<string_source_t*>(state);
    if (source->position > 0)
        source->position--;
}

class ScriptScanTest : public ScriptLibFixture {
protected:
    // Scans the input with the format, storing through the pointers given.
    int scan(const std::string& input, const std::string& format, std::vector<ptr_t> pointers,
             size_t* consumed = nullptr) {
        // The pointers are pushed last first, and args starts at the end of cells with their
        // count; in that layout the first conversion gets the first pointer, as the two-conversion
        // tests below show.
        std::vector<val_t> cells;
        for (size_t index = pointers.size(); index-- > 0;)
            cells.push_back(arg_pointer(pointers[index]));
        script_args_t args = {cells.data() + cells.size(), int(cells.size())};
        string_source_t source{input};
        scan_source_t from = {string_get, string_unget, &source};
        int result = scan_input(from, format.data(), uint32_t(format.size()), args, 0);
        // Characters pushed back have already been taken off position, so consumed counts only
        // what the scan kept.
        if (consumed)
            *consumed = source.position;
        return result;
    }
    int32_t int_at(const ptr_t& pointer) {
        int32_t value;
        // Read with memcpy, so the area needs no particular alignment.
        memcpy(&value, native(pointer), 4);
        return value;
    }
};

// "010" with %d gives 8, so %d here follows a leading zero as %i does. "4294967295" with %u stores
// the bit pattern of -1, and %3d stops after three digits, leaving 123.
TEST_F(ScriptScanTest, IntegersTakeTheirBaseFromTheLetterOrTheLeadingZero) {
    struct {
        const char* input;
        const char* format;
        int32_t expected;
    } cases[] = {{"010", "%d", 8},   {"-12", "%i", -12},   {"0x1F", "%x", 31}, {"17", "%o", 15},
                 {"101", "%b", 5},   {"4294967295", "%u", -1}, {"  +7", "%d", 7}, {"123456", "%3d", 123}};
    for (const auto& c : cases) {
        ptr_t value = area(4);
        EXPECT_EQ(1, scan(c.input, c.format, {value})) << c.input << " " << c.format;
        EXPECT_EQ(c.expected, int_at(value)) << c.input << " " << c.format;
    }
}

// -1 means the input ran out before any conversion (empty or blank input), and 0 means the first
// conversion or literal did not match. "%*s" is counted although it stores nothing. "5 x" stops at
// the second %d, giving 1, and an unknown conversion such as %q gives 0.
TEST_F(ScriptScanTest, CountsFollowTheLibrarysRules) {
    ptr_t number = area(4);
    ptr_t word = area(16);
    EXPECT_EQ(2, scan("12 ab", "%d %s", {number, word}));
    EXPECT_EQ(12, int_at(number));
    EXPECT_EQ("ab", text_at(word));
    EXPECT_EQ(1, scan("abc", "%*s", {}));  // suppressed, still counted
    EXPECT_EQ(-1, scan("", "%d", {number}));
    EXPECT_EQ(-1, scan("   ", "%s", {word}));
    EXPECT_EQ(1, scan("5 x", "%d %d", {number, number}));
    EXPECT_EQ(0, scan("abc", "%d", {number}));
    EXPECT_EQ(1, scan("7,8", "%d;%d", {number, number}));
    EXPECT_EQ(0, scan("x", "y%d", {number}));
    EXPECT_EQ(-1, scan("", "y%d", {number}));
    EXPECT_EQ(0, scan("5", "%q", {number}));
}

TEST_F(ScriptScanTest, SizesChooseWhatIsStored) {
    ptr_t block = area(16);
    memset(native(block), 0x11, 16);
    // %hd stores two bytes: -2 becomes 0xFE 0xFF in little-endian order, and the 0x11 fill in the
    // third byte shows nothing more was written.
    EXPECT_EQ(1, scan("-2", "%hd", {block}));
    EXPECT_EQ(0xFE, native(block)[0]);
    EXPECT_EQ(0xFF, native(block)[1]);
    EXPECT_EQ(0x11, native(block)[2]);

    ptr_t single = area(4);
    ptr_t twice = area(8);
    // %f stores a 4-byte float and %lf an 8-byte double.
    EXPECT_EQ(2, scan("1.5e2 -0.25", "%f %lf", {single, twice}));
    float narrow;
    double wide;
    memcpy(&narrow, native(single), 4);
    memcpy(&wide, native(twice), 8);
    EXPECT_EQ(150.0f, narrow);
    EXPECT_EQ(-0.25, wide);
}

TEST_F(ScriptScanTest, CharactersSetsAndCounts) {
    ptr_t letters = text_area("zzzzzz");
    // %c with a width stores exactly that many characters and adds no terminator, so "zzz" stays
    // after "abc".
    EXPECT_EQ(1, scan("abcd", "%3c", {letters}));
    EXPECT_EQ("abczzz", text_at(letters));

    ptr_t set = area(16);
    ptr_t rest = area(16);
    EXPECT_EQ(2, scan("aabbxcc,dd", "%[ab]x%[^,]", {set, rest}));
    EXPECT_EQ("aabb", text_at(set));
    EXPECT_EQ("cc", text_at(rest));
    // A ']' right after '[' belongs to the set and does not close it; a set left unclosed, as in
    // "%[", gives -1.
    EXPECT_EQ(1, scan("]]x", "%[]]", {set}));
    EXPECT_EQ("]]", text_at(set));
    EXPECT_EQ(-1, scan("abc", "%[", {set}));

    ptr_t count = area(4);
    ptr_t word = area(16);
    // %n stores the characters used so far, leading spaces included: 2 spaces plus "hello" makes
    // 7.
    EXPECT_EQ(1, scan("  hello world", "%s%n", {word, count}));
    EXPECT_EQ(7, int_at(count));
    EXPECT_EQ(1, scan("abcdef", "%3s", {word}));
    EXPECT_EQ("abc", text_at(word));
}

TEST_F(ScriptScanTest, TextsThatDoNotFitAreCutReportedAndEndScanning) {
    ptr_t block = area(16);
    memset(native(block), 0x33, 16);
    // A 4-byte area starting inside the 16-byte block, which leaves room for three characters and
    // a terminator.
    ptr_t word = {block.p, block.p, block.p + 4};
    ptr_t number = area(4);
    EXPECT_EQ(0, scan("abcdefgh 5", "%s %d", {word, number}));
    EXPECT_EQ("abc", text_at(word));
    for (int index = 4; index < 16; index++)
        ASSERT_EQ(0x33, native(block)[index]);
    EXPECT_EQ("Access beyond array\n", messages());

    messages().clear();
    // %c and %[ that would overrun the area are refused in the same way, and the block past the 4
    // bytes keeps its 0x33 fill.
    EXPECT_EQ(0, scan("abcdef", "%6c", {word}));
    EXPECT_EQ(0, scan("aaaaaa", "%[a]", {word}));
    for (int index = 4; index < 16; index++)
        ASSERT_EQ(0x33, native(block)[index]);
    // A null pointer is reported as an invalid value instead of being written through.
    EXPECT_EQ(0, scan("5", "%d", {ptr_t{0, 0, 0}}));
    EXPECT_NE(std::string::npos, messages().find("Invalid value"));
}

TEST_F(ScriptScanTest, AConversionWithoutArgumentEndsScanning) {
    tvkLogCapture capture;
    ptr_t number = area(4);
    // Three conversions but one pointer: scanning stops after the first, and a single warning is
    // logged under "SCRIPT".
    EXPECT_EQ(1, scan("1 2 3", "%d %d %d", {number}));
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
}

TEST_F(ScriptScanTest, SscanfReadsTheScriptString) {
    ptr_t number = area(4);
    ptr_t word = area(16);
    EXPECT_EQ(2, call_int("sscanf", {arg_pointer(text_area("42 go")), arg_pointer(text_area("%d %s")),
                                     arg_pointer(number), arg_pointer(word)}));
    EXPECT_EQ(42, int_at(number));
    EXPECT_EQ("go", text_at(word));
    // An unterminated input ends at its area's end.
    ptr_t block = area(16);
    memcpy(native(block), "12345678", 8);
    // The input area covers only "123", so the scan stops there although "45678" follows in
    // memory.
    ptr_t input = {block.p, block.p, block.p + 3};
    EXPECT_EQ(1, call_int("sscanf", {arg_pointer(input), arg_pointer(text_area("%d")), arg_pointer(number)}));
    EXPECT_EQ(123, int_at(number));
}

}  // namespace
