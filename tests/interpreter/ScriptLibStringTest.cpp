// String and memory builtins: copies stay inside the destination's area,
// texts are read inside their own, null pointers are answered, not followed.
#include <gtest/gtest.h>

#include "ScriptLibTestSupport.h"

namespace {

// The report that string and memory builtins give when an access would pass the end of the
// pointer's area. Each check below compares messages() with one or more copies of it.
const char* const beyond = "Access beyond array\n";

class ScriptLibStringTest : public ScriptLibFixture {};

TEST_F(ScriptLibStringTest, StrcpyOf300CharactersIntoChar256IsRefusedAndTheTargetUnchanged) {
    // A 256-byte area holding "keep" and its terminator, with the rest zeroed.
    ptr_t target = text_area("keep", 256);
    ptr_t source = text_area(std::string(300, 'x'));
    // 300 characters plus a terminator need 301 bytes, more than 256. The copy is refused whole
    // rather than cut, but the target pointer is still answered with its area.
    val_t result = call("strcpy", {arg_pointer(target), arg_pointer(source)});
    EXPECT_EQ(target.p, result.p.p);
    EXPECT_EQ(target.ep, result.p.ep);
    EXPECT_EQ("keep", text_at(target));
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, StrcpyFillsChar256WithAText255Long) {
    ptr_t target = area(256);
    // 255 characters plus the terminator fill the 256 bytes exactly, so nothing is reported.
    ptr_t source = text_area(std::string(255, 'y'));
    call("strcpy", {arg_pointer(target), arg_pointer(source)});
    EXPECT_EQ(std::string(255, 'y'), text_at(target));
    EXPECT_EQ("", messages());
}

TEST_F(ScriptLibStringTest, StrcpyThroughAPointerWithoutAreaStopsAt255Characters) {
    ptr_t target = area(1024);
    ptr_t source = text_area(std::string(256, 'z'));
    // A pointer without an area has start and end 0, leaving only the 255-character script-string
    // limit. 256 characters break it, so nothing is copied and the zeroed target reads empty.
    call("strcpy", {arg_pointer(without_area(target)), arg_pointer(source)});
    EXPECT_EQ("", text_at(target));
    EXPECT_EQ("Too big string in strcpy. Max string length is 255.\n", messages());

    messages().clear();
    ptr_t fitting = text_area(std::string(255, 'z'));
    call("strcpy", {arg_pointer(without_area(target)), arg_pointer(fitting)});
    EXPECT_EQ(std::string(255, 'z'), text_at(target));
    EXPECT_EQ("", messages());
}

TEST_F(ScriptLibStringTest, CopiesIntoAreasLargerThan256AreCheckedToo) {
    ptr_t large = area(600);
    // When the pointer has an area, the area decides rather than the 255-character limit: 400 + 1
    // bytes fit in 600.
    call("strcpy", {arg_pointer(large), arg_pointer(text_area(std::string(400, 'a')))});
    EXPECT_EQ(std::string(400, 'a'), text_at(large));  // fits: not shortened
    EXPECT_EQ("", messages());

    ptr_t block = area(700);
    // This pointer covers only the first 500 bytes of a 700-byte block. The 0xAA bytes from 500 to
    // 699 show that a refused 601-byte copy wrote nothing past the area, not even into memory the
    // block still owns.
    ptr_t shorter = {block.p, block.p, block.p + 500};
    memset(native(block) + 500, 0xAA, 200);
    call("strcpy", {arg_pointer(shorter), arg_pointer(text_area(std::string(600, 'b')))});
    EXPECT_EQ("", text_at(shorter));
    for (int index = 500; index < 700; index++)
        ASSERT_EQ(0xAA, native(block)[index]) << index;
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, StrcatOfTwo200CharacterTextsLeavesChar256Unchanged) {
    ptr_t target = text_area(std::string(200, 'a'), 256);
    // 200 + 200 + 1 = 401 bytes exceed 256, so the target keeps its 200 'a'. The append of 55
    // below needs 200 + 55 + 1 = 256 bytes and fits exactly.
    call("strcat", {arg_pointer(target), arg_pointer(text_area(std::string(200, 'b')))});
    EXPECT_EQ(std::string(200, 'a'), text_at(target));
    EXPECT_EQ(beyond, messages());

    messages().clear();
    call("strcat", {arg_pointer(target), arg_pointer(text_area(std::string(55, 'c')))});
    EXPECT_EQ(std::string(200, 'a') + std::string(55, 'c'), text_at(target));
    EXPECT_EQ("", messages());
}

TEST_F(ScriptLibStringTest, StrncatAppendsAtMostNCharacters) {
    ptr_t target = text_area("ab", 8);
    // Three characters of "cdefgh" after "ab" give "abcde", which takes 6 of the 8 bytes.
    call("strncat", {arg_pointer(target), arg_pointer(text_area("cdefgh")), arg_int(3)});
    EXPECT_EQ("abcde", text_at(target));
    call("strncat", {arg_pointer(target), arg_pointer(text_area("xyz")), arg_int(3)});
    EXPECT_EQ("abcde", text_at(target));  // 8 bytes cannot hold 9
    EXPECT_EQ(beyond, messages());

    messages().clear();
    ptr_t wide = area(1024);
    memcpy(native(wide), std::string(250, 'q').c_str(), 251);
    // Without an area the 255-character limit applies: 250 + 9 = 259 characters are refused, and
    // the 250 'q' stay as they were.
    call("strncat", {arg_pointer(without_area(wide)), arg_pointer(text_area("123456789")), arg_int(9)});
    EXPECT_EQ("Too big string in strncat. Max string length is 255.\n", messages());
    EXPECT_EQ(std::string(250, 'q'), text_at(wide));
}

TEST_F(ScriptLibStringTest, MemcpyOf300BytesIntoChar256CopiesTheFirst256) {
    ptr_t block = area(272);
    // Unlike strcpy, memcpy copies as much as fits: the first 256 of the 300 bytes, then reports.
    // The 16 bytes of 0xAA after the area must stay unchanged.
    ptr_t target = {block.p, block.p, block.p + 256};
    memset(native(block) + 256, 0xAA, 16);
    ptr_t source = area(300);
    for (int index = 0; index < 300; index++)
        native(source)[index] = static_cast<unsigned char>(index);
    val_t result = call("memcpy", {arg_pointer(target), arg_pointer(source), arg_int(300)});
    EXPECT_EQ(target.p, result.p.p);
    for (int index = 0; index < 256; index++)
        ASSERT_EQ(static_cast<unsigned char>(index), native(block)[index]);
    for (int index = 256; index < 272; index++)
        ASSERT_EQ(0xAA, native(block)[index]);
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, MemmoveHandlesOverlap) {
    ptr_t buffer = text_area("abcdef");
    // This pointer starts one byte into the same area. Copying "abcd" onto "bcde" therefore
    // overlaps, and it must read the source before writing over it.
    ptr_t shifted = {buffer.p + 1, buffer.sp, buffer.ep};
    call("memmove", {arg_pointer(shifted), arg_pointer(buffer), arg_int(4)});
    EXPECT_EQ("aabcdf", text_at(buffer));
}

TEST_F(ScriptLibStringTest, MemsetSetsExactlyCountBytes) {
    ptr_t buffer = text_area("xxxxxxxx");
    call("memset", {arg_pointer(buffer), arg_int(0), arg_int(3)});
    EXPECT_EQ(0, memcmp(native(buffer), "\0\0\0xxxxx", 9));
    call("memset", {arg_pointer(buffer), arg_int('y'), arg_int(0)});
    EXPECT_EQ(0, memcmp(native(buffer), "\0\0\0xxxxx", 9));
    // A count of 20 passes the 9-byte area ("xxxxxxxx" and its terminator). All 9 bytes become 'y'
    // and the write is reported.
    call("memset", {arg_pointer(buffer), arg_int('y'), arg_int(20)});
    EXPECT_EQ(std::string(9, 'y'), std::string(reinterpret_cast<char*>(native(buffer)), 9));
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, NullPointersAreAnsweredNotFollowed) {
    ptr_t null = {0, 0, 0};
    ptr_t a = text_area("a");
    // The reads answer without following the pointer: strcmp orders null before any text and equal
    // to null, and the other reads answer 0 or null. Only the writes through null below produce
    // the uninitialised-variable report.
    EXPECT_EQ(-1, call_int("strcmp", {arg_pointer(null), arg_pointer(a)}));
    EXPECT_EQ(1, call_int("strcmp", {arg_pointer(a), arg_pointer(null)}));
    EXPECT_EQ(0, call_int("strcmp", {arg_pointer(null), arg_pointer(null)}));
    EXPECT_EQ(0, call_int("strlen", {arg_pointer(null)}));
    EXPECT_EQ(0, call_int("strncmp", {arg_pointer(null), arg_pointer(a), arg_int(1)}));
    EXPECT_EQ(0, call_int("memcmp", {arg_pointer(null), arg_pointer(a), arg_int(1)}));
    EXPECT_EQ(0u, call("strchr", {arg_pointer(null), arg_int('a')}).p.p);
    EXPECT_EQ(0, call_int("strcspn", {arg_pointer(a), arg_pointer(null)}));
    call("strcpy", {arg_pointer(null), arg_pointer(a)});
    call("memset", {arg_pointer(null), arg_int(1), arg_int(4)});
    EXPECT_EQ("Invalid value. Please, make sure initialize the variable.\n", messages());
}

TEST_F(ScriptLibStringTest, ComparisonsAndSearchesFollowC) {
    struct {
        const char* first;
        const char* second;
        int length;
    } cases[] = {{"abc", "abd", 3}, {"abc", "abc", 3}, {"b", "abc", 3}, {"ab", "abc", 3}, {"abX", "abY", 2}};
    for (const auto& c : cases) {
        ptr_t first = text_area(c.first);
        ptr_t second = text_area(c.second);
        int expected = strcmp(c.first, c.second);
        int got = call_int("strcmp", {arg_pointer(first), arg_pointer(second)});
        // Only the signs are compared, because C fixes only the sign of strcmp. The {"abX", "abY",
        // 2} case shows that strncmp stops after the given length.
        EXPECT_EQ(expected < 0, got < 0) << c.first << " " << c.second;
        EXPECT_EQ(expected > 0, got > 0) << c.first << " " << c.second;
        int expected_n = strncmp(c.first, c.second, size_t(c.length));
        int got_n = call_int("strncmp", {arg_pointer(first), arg_pointer(second), arg_int(c.length)});
        EXPECT_EQ(expected_n < 0, got_n < 0);
        EXPECT_EQ(expected_n == 0, got_n == 0);
    }
    ptr_t text = text_area("hello", 16);
    EXPECT_EQ(5, call_int("strlen", {arg_pointer(text)}));
    val_t found = call("strchr", {arg_pointer(text), arg_int('l')});
    // The pointer strchr answers lies inside the same area and keeps its start and end.
    EXPECT_EQ(text.p + 2, found.p.p);
    EXPECT_EQ(text.sp, found.p.sp);
    EXPECT_EQ(text.ep, found.p.ep);
    // Searching for 0 finds the terminator at index 5, as in C.
    EXPECT_EQ(text.p + 5, call("strchr", {arg_pointer(text), arg_int(0)}).p.p);
    EXPECT_EQ(0u, call("strchr", {arg_pointer(text), arg_int('z')}).p.p);
    // "he" comes before the first character found in "lo", so the count is 2.
    EXPECT_EQ(2, call_int("strcspn", {arg_pointer(text), arg_pointer(text_area("lo"))}));
    EXPECT_GT(0, call_int("memcmp", {arg_pointer(text_area("ab")), arg_pointer(text_area("ac")), arg_int(2)}));
}

TEST_F(ScriptLibStringTest, UnterminatedTextsAreReadOnlyToTheirAreasEnd) {
    ptr_t block = area(32);
    memset(native(block), 'k', 32);
    // The block holds 32 'k' with no terminator, but this area ends after 8 bytes. strlen stops
    // there, answers 8 and reports, instead of reading on.
    ptr_t text = {block.p, block.p, block.p + 8};
    EXPECT_EQ(8, call_int("strlen", {arg_pointer(text)}));
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, StrncpyPadsWithZerosAndStaysInTheArea) {
    ptr_t target = text_area("zzzzzzzz");
    // With "ab" and 5, strncpy writes "ab" and pads three zeros, leaving the last "zzz" and the
    // terminator untouched.
    call("strncpy", {arg_pointer(target), arg_pointer(text_area("ab")), arg_int(5)});
    EXPECT_EQ(0, memcmp(native(target), "ab\0\0\0zzz", 9));
    // A count of 20 is held to the 9-byte area: nine digits are written, with no room for a
    // terminator, and the write is reported.
    call("strncpy", {arg_pointer(target), arg_pointer(text_area("0123456789")), arg_int(20)});
    EXPECT_EQ(0, memcmp(native(target), "012345678", 9));
    EXPECT_EQ(beyond, messages());
}

TEST_F(ScriptLibStringTest, UnsafePointersReachOnlyScriptMemory) {
    ptr_t target = area(64);
    // An unsafe pointer has start 0 and end unsafe_pointer_end, so it is bounded only by script
    // memory itself.
    call("strcpy", {arg_pointer(unsafe(target)), arg_pointer(text_area("through"))});
    EXPECT_EQ("through", text_at(target));
    // Sixteen bytes from two below the end of script memory would pass that end, so the memset is
    // refused.
    ptr_t outside = {script_memory().limit() - 2, 0, unsafe_pointer_end};
    call("memset", {arg_pointer(outside), arg_int(1), arg_int(16)});
    EXPECT_EQ(beyond, messages());
}

}  // namespace

namespace {

class ScriptLibEmptyAreaTest : public ScriptLibFixture {};

// A block of 0 bytes has an empty area, which is not the same as no area:
// nothing may be written through it, whatever lies behind it.
TEST_F(ScriptLibEmptyAreaTest, AnEmptyAreaReachesNothing) {
    ptr_t neighbour = area(64);
    memset(native(neighbour), 0x66, 64);
    // Start equals end: a valid address with a 0-byte area.
    ptr_t empty = {neighbour.p, neighbour.p, neighbour.p};
    call("strcpy", {arg_pointer(empty), arg_pointer(text_area("abc"))});
    call("memset", {arg_pointer(empty), arg_int(0), arg_int(8)});
    // Here the area's start lies after its end, so it holds no bytes either.
    ptr_t inverted = {neighbour.p, neighbour.p + 8, neighbour.p};
    call("strcpy", {arg_pointer(inverted), arg_pointer(text_area("abc"))});
    for (int index = 0; index < 64; index++)
        ASSERT_EQ(0x66, native(neighbour)[index]);
    // One report for each of the three writes; the 64 bytes of 0x66 checked above show that none
    // of them landed.
    EXPECT_EQ("Access beyond array\nAccess beyond array\nAccess beyond array\n", messages());
}

}  // namespace
