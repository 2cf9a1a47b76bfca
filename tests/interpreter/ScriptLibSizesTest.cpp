// Every builtin of the scripts' C library that takes a size, count, length,
// width or offset, called with each value of the extreme set
// (tests/fixture/ExtremeSizes.h) on a small block at the top of script
// memory, between two guard blocks, the upper one ending where script memory
// ends. Whatever the numbers: no byte outside the block changes, a call that
// does not fit is reported and the script goes on, and the bytes, results
// and file positions are those of the host's C library on a host buffer of
// the block's size, given the call clipped to the block (the whole call when
// it fits).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptLibTestSupport.h"
#include "foundation/GameFilePath.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/tracked_memory.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ExtremeSizes.h"

using namespace interp;

namespace {

const uint32_t block_size = 64;
const uint32_t guard_size = 4096;
const unsigned char guard_byte = 0xEE;
const char* const beyond_message = "Access beyond array\n";

// The block's bytes before each call: letters, none of them a guard byte.
unsigned char block_byte(uint32_t index) { return static_cast<unsigned char>('A' + index % 26); }

// The file a read takes from: bytes unlike the block's and the guards', with
// a line end at 100 and another at 130.
std::string input_bytes() {
    std::string bytes;
    for (int index = 0; index < 200; index++)
        bytes += index == 100 || index == 130 ? '\n' : char('a' + index % 26);
    return bytes;
}

class ScriptLibSizesTest : public ScriptLibFixture {
protected:
    void SetUp() override {
        ScriptLibFixture::SetUp();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(directory_));
        SetGameStartDirectory(directory_.c_str());
        std::ofstream(directory_ + "/in.bin", std::ios::binary) << input_bytes();
    }
    void TearDown() override {
        close_all_script_files();
        SetGameStartDirectory(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        ScriptLibFixture::TearDown();
    }

    ptr_t open(const char* name, const char* mode) {
        ptr_t file = call("fopen", {arg_pointer(text_area(name)), arg_pointer(text_area(mode))}).p;
        EXPECT_NE(0u, file.p) << name;
        return file;
    }

    // Lays the guard below, the block and the guard above, touching, the
    // upper guard ending at the top of script memory. Blocks the allocator
    // hands out elsewhere (from what earlier tests freed) are held until it
    // gives fresh ones from the top. Call after every other allocation.
    void lay_out_at_top() {
        for (int attempt = 0; attempt < 10000; attempt++) {
            ptr_t below = area(guard_size);
            ptr_t block = area(block_size);
            ptr_t above = area(guard_size);
            if (block.p == below.ep && above.p == block.ep && above.ep == script_memory().limit()) {
                below_ = below;
                block_ = block;
                above_ = above;
                return;
            }
        }
        FAIL() << "no blocks from the top of script memory";
    }
    // Guards and block as before a call; the messages emptied.
    void reset_blocks() {
        memset(native(below_), guard_byte, guard_size);
        memset(native(above_), guard_byte, guard_size);
        for (uint32_t index = 0; index < block_size; index++)
            native(block_)[index] = block_byte(index);
        messages().clear();
    }
    void initial_block(unsigned char* host) {
        for (uint32_t index = 0; index < block_size; index++)
            host[index] = block_byte(index);
    }
    bool guards_intact() {
        const unsigned char* low = native(below_);
        const unsigned char* high = native(above_);
        for (uint32_t index = 0; index < guard_size; index++)
            if (low[index] != guard_byte || high[index] != guard_byte)
                return false;
        return true;
    }
    std::string block_bytes() { return std::string(reinterpret_cast<const char*>(native(block_)), block_size); }
    static std::string host_bytes(const unsigned char* host) {
        return std::string(reinterpret_cast<const char*>(host), block_size);
    }
    bool reported() { return messages().find(beyond_message) != std::string::npos; }
    std::string path(const char* name) { return directory_ + "/" + name; }
    static std::string file_bytes(FILE* stream) {
        fflush(stream);
        long end = (fseek(stream, 0, SEEK_END), ftell(stream));
        std::string bytes(size_t(end), '\0');
        rewind(stream);
        if (end > 0 && fread(&bytes[0], 1, size_t(end), stream) != size_t(end))
            bytes = "(unreadable)";
        return bytes;
    }
    // Empties a file opened for update and goes back to its start.
    static void empty_file(FILE* stream) {
        fflush(stream);
        EXPECT_EQ(0, ftruncate(fileno(stream), 0));
        rewind(stream);
    }

    const std::vector<uint32_t> sizes_ = fixture::ExtremeSizes(block_size);
    const std::string directory_ = fixture::TemporaryPath("script_sizes");
    ptr_t below_ = {}, block_ = {}, above_ = {};
};

// Whole elements of `size` bytes within the block: the count a clipped
// fread or fwrite moves.
uint32_t elements_in_block(uint32_t size, uint32_t count) {
    if (size == 0 || count == 0)
        return count;
    return uint64_t(size) * count <= block_size ? count : block_size / size;
}

std::string case_name(const char* call, uint32_t first, uint32_t second) {
    std::ostringstream name;
    name << call << "(block, " << first << ", " << second << ")";
    return name.str();
}

TEST_F(ScriptLibSizesTest, FreadAndFwriteMoveOnlyWholeElementsOfTheBlock) {
    ptr_t input = open("in.bin", "rb");
    ptr_t output = open("out.bin", "w+b");
    FILE* host_input = fopen(path("in.bin").c_str(), "rb");
    FILE* host_output = fopen(path("host.bin").c_str(), "w+b");
    ASSERT_TRUE(host_input && host_output);
    FILE* script_input = script_file_stream(input);
    FILE* script_output = script_file_stream(output);
    lay_out_at_top();
    uint32_t top = script_memory().limit();
    for (uint32_t size : sizes_) {
        for (uint32_t count : sizes_) {
            bool fits = uint64_t(size) * count <= block_size;
            uint32_t clipped = elements_in_block(size, count);
            unsigned char host[block_size];

            reset_blocks();
            rewind(script_input);
            rewind(host_input);
            val_t got = call("fread", {arg_pointer(block_), arg_int(int32_t(size)), arg_int(int32_t(count)),
                                       arg_pointer(input)});
            initial_block(host);
            size_t expected = fread(host, size, clipped, host_input);
            SCOPED_TRACE(case_name("fread", size, count));
            EXPECT_EQ(expected, got.uival);
            EXPECT_EQ(host_bytes(host), block_bytes());
            EXPECT_EQ(ftell(host_input), ftell(script_input));
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(!fits, reported()) << messages();

            reset_blocks();
            empty_file(script_output);
            empty_file(host_output);
            got = call("fwrite", {arg_pointer(block_), arg_int(int32_t(size)), arg_int(int32_t(count)),
                                  arg_pointer(output)});
            initial_block(host);
            expected = fwrite(host, size, clipped, host_output);
            SCOPED_TRACE(case_name("fwrite", size, count));
            EXPECT_EQ(expected, got.uival);
            std::string wanted = file_bytes(host_output);
            std::string written = file_bytes(script_output);
            // Sizes first: a write past the block may run to megabytes.
            EXPECT_EQ(wanted.size(), written.size());
            EXPECT_TRUE(wanted == written);
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(!fits, reported()) << messages();
        }
    }
    EXPECT_EQ(top, script_memory().limit()) << "the upper guard no longer ends script memory";
    fclose(host_input);
    fclose(host_output);
}

// fgets reads at most n - 1 characters and a terminator: n is clipped to the
// block; n below 1 reads nothing and answers null, as the host's does.
TEST_F(ScriptLibSizesTest, FgetsReadsWithinTheBlock) {
    ptr_t input = open("in.bin", "rb");
    FILE* host_input = fopen(path("in.bin").c_str(), "rb");
    ASSERT_TRUE(host_input);
    FILE* script_input = script_file_stream(input);
    lay_out_at_top();
    for (uint32_t n : sizes_) {
        int32_t count = int32_t(n);
        for (long start : {0L, 90L}) {  // a line longer than the block; one that ends inside it
            reset_blocks();
            fseek(script_input, start, SEEK_SET);
            fseek(host_input, start, SEEK_SET);
            val_t got = call("fgets", {arg_pointer(block_), arg_int(count), arg_pointer(input)});
            unsigned char host[block_size];
            initial_block(host);
            char* expected = fgets(reinterpret_cast<char*>(host), std::min<int32_t>(count, block_size), host_input);
            SCOPED_TRACE(case_name("fgets", n, uint32_t(start)));
            EXPECT_EQ(expected ? block_.p : 0u, got.p.p);
            EXPECT_EQ(host_bytes(host), block_bytes());
            EXPECT_EQ(ftell(host_input), ftell(script_input));
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(count > int32_t(block_size), reported()) << messages();
        }
    }
}

// memcpy, memmove and memset clip the count to the block, whether the block
// is written or read; memcmp compares no byte beyond it.
TEST_F(ScriptLibSizesTest, MemoryFunctionsKeepToTheBlock) {
    const uint32_t roomy_size = 256;
    ptr_t source = area(roomy_size);
    ptr_t roomy = area(roomy_size);
    ptr_t same = area(roomy_size);       // the block's bytes, then bytes unlike the guards'
    ptr_t last_differs = area(roomy_size);  // the same but for the block's last byte
    for (uint32_t index = 0; index < roomy_size; index++)
        native(source)[index] = static_cast<unsigned char>(index);
    lay_out_at_top();
    for (uint32_t n : sizes_) {
        uint32_t clipped = std::min(n, block_size);
        unsigned char host[block_size];
        for (const char* name : {"memcpy", "memmove"}) {
            SCOPED_TRACE(case_name(name, n, 0));
            reset_blocks();
            call(name, {arg_pointer(block_), arg_pointer(source), arg_int(int32_t(n))});
            initial_block(host);
            memcpy(host, native(source), clipped);
            EXPECT_EQ(host_bytes(host), block_bytes());
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(n > block_size, reported()) << messages();

            reset_blocks();
            memset(native(roomy), 0, roomy_size);
            call(name, {arg_pointer(roomy), arg_pointer(block_), arg_int(int32_t(n))});
            std::string wanted(roomy_size, '\0');
            for (uint32_t index = 0; index < clipped; index++)
                wanted[index] = char(block_byte(index));
            EXPECT_EQ(wanted, std::string(reinterpret_cast<const char*>(native(roomy)), roomy_size));
            EXPECT_TRUE(guards_intact());
        }

        SCOPED_TRACE(case_name("memset", n, 0));
        reset_blocks();
        call("memset", {arg_pointer(block_), arg_int('x'), arg_int(int32_t(n))});
        initial_block(host);
        memset(host, 'x', clipped);
        EXPECT_EQ(host_bytes(host), block_bytes());
        EXPECT_TRUE(guards_intact());
        EXPECT_EQ(n > block_size, reported()) << messages();

        reset_blocks();
        unsigned char* same_bytes = native(same);
        unsigned char* differing_bytes = native(last_differs);
        ASSERT_TRUE(same_bytes && differing_bytes);
        memcpy(same_bytes, native(block_), block_size);
        std::fill(same_bytes + block_size, same_bytes + roomy_size, 0x11);
        memcpy(differing_bytes, same_bytes, roomy_size);
        differing_bytes[block_size - 1] ^= 1;
        initial_block(host);
        for (ptr_t other : {same, last_differs}) {
            int expected = memcmp(host, native(other), clipped);
            int got = call_int("memcmp", {arg_pointer(block_), arg_pointer(other), arg_int(int32_t(n))});
            EXPECT_EQ(expected < 0, got < 0) << expected << " " << got;
            EXPECT_EQ(expected > 0, got > 0) << expected << " " << got;
        }
    }
}

// strncpy pads with zeros up to n, within the block; strncat appends only
// when the whole result fits; strncmp reads no byte past either area.
TEST_F(ScriptLibSizesTest, CountedStringFunctionsKeepToTheBlock) {
    std::string long_text(100, 'q');
    ptr_t source = text_area(long_text, 256);
    ptr_t short_source = text_area("short", 256);
    ptr_t longer_copy = text_area(std::string(block_size, 'A') + "tail", 256);
    lay_out_at_top();
    for (uint32_t n : sizes_) {
        uint32_t clipped = std::min(n, block_size);
        unsigned char host[block_size];
        for (ptr_t from : {source, short_source}) {
            SCOPED_TRACE(case_name("strncpy", n, from.p));
            reset_blocks();
            call("strncpy", {arg_pointer(block_), arg_pointer(from), arg_int(int32_t(n))});
            initial_block(host);
            strncpy(reinterpret_cast<char*>(host), reinterpret_cast<const char*>(native(from)), clipped);
            EXPECT_EQ(host_bytes(host), block_bytes());
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(n > block_size, reported()) << messages();
        }

        for (ptr_t tail : {source, short_source}) {
            SCOPED_TRACE(case_name("strncat", n, tail.p));
            reset_blocks();
            memcpy(native(block_), "head", 5);
            call("strncat", {arg_pointer(block_), arg_pointer(tail), arg_int(int32_t(n))});
            initial_block(host);
            memcpy(host, "head", 5);
            const char* tail_text = reinterpret_cast<const char*>(native(tail));
            bool fits = 4 + std::min<size_t>(n, strlen(tail_text)) + 1 <= block_size;
            if (fits)
                strncat(reinterpret_cast<char*>(host), tail_text, n);
            EXPECT_EQ(host_bytes(host), block_bytes());
            EXPECT_TRUE(guards_intact());
            EXPECT_EQ(!fits, reported()) << messages();
        }

        // The block unterminated: its text ends with its area, 64 letters,
        // so that it orders before the same letters followed by more.
        SCOPED_TRACE(case_name("strncmp", n, 0));
        reset_blocks();
        memset(native(block_), 'A', block_size);
        std::string host_text(block_size, 'A');
        int expected = strncmp(host_text.c_str(), reinterpret_cast<const char*>(native(longer_copy)), n);
        int got = call_int("strncmp", {arg_pointer(block_), arg_pointer(longer_copy), arg_int(int32_t(n))});
        EXPECT_EQ(expected < 0, got < 0) << expected << " " << got;
        EXPECT_EQ(expected > 0, got > 0) << expected << " " << got;
        EXPECT_TRUE(guards_intact());
    }
}

// The width and precision of sprintf cut nothing but the text: the block
// gets the first 63 characters and a terminator, as the host's snprintf
// writes them into a buffer of the block's size.
TEST_F(ScriptLibSizesTest, SprintfWidthsAndPrecisionsFillAtMostTheBlock) {
    ptr_t width_format = text_area("%*d");
    ptr_t precision_format = text_area("%.*s");
    ptr_t long_text = text_area(std::string(100, 'w'));
    lay_out_at_top();
    for (uint32_t n : sizes_) {
        int32_t value = int32_t(n);
        SCOPED_TRACE(case_name("sprintf", n, 0));
        // C leaves widths and precisions from INT32_MAX on to the library:
        // there the text is worked out by hand (a negative width
        // left-justifies; INT32_MIN is the largest).
        bool host_knows = value > -int32_t(block_size) * 2 && value < int32_t(block_size) * 2;
        char host[block_size];

        reset_blocks();
        int got = call_int("sprintf", {arg_pointer(block_), arg_pointer(width_format), arg_int(value), arg_int(7)});
        if (host_knows) {
            snprintf(host, sizeof host, "%*d", value, 7);
        } else {
            memset(host, ' ', block_size - 1);
            if (value < 0)
                host[0] = '7';
            host[block_size - 1] = 0;
        }
        EXPECT_EQ(std::string(host), std::string(reinterpret_cast<const char*>(native(block_))));
        EXPECT_EQ(int(strlen(host)), got);
        EXPECT_TRUE(guards_intact());

        reset_blocks();
        got = call_int("sprintf", {arg_pointer(block_), arg_pointer(precision_format), arg_int(value),
                                   arg_pointer(long_text)});
        // A negative precision is no precision: the whole text, cut to the block.
        snprintf(host, sizeof host, "%.*s", value, reinterpret_cast<const char*>(native(long_text)));
        EXPECT_EQ(std::string(host), std::string(reinterpret_cast<const char*>(native(block_))));
        EXPECT_EQ(int(strlen(host)), got);
        EXPECT_TRUE(guards_intact());
    }
}

// fseek takes any offset from every origin as the host's fseek takes it;
// ftell answers -1 for a position beyond INT32_MAX.
TEST_F(ScriptLibSizesTest, FseekTakesAnyOffsetAsTheHostDoes) {
    ptr_t input = open("in.bin", "rb");
    FILE* host_input = fopen(path("in.bin").c_str(), "rb");
    ASSERT_TRUE(host_input);
    for (uint32_t offset : sizes_) {
        for (int origin : {SEEK_SET, SEEK_CUR, SEEK_END}) {
            SCOPED_TRACE(case_name("fseek", offset, uint32_t(origin)));
            fseek(script_file_stream(input), 10, SEEK_SET);
            fseek(host_input, 10, SEEK_SET);
            int got = call_int("fseek", {arg_pointer(input), arg_int(int32_t(offset)), arg_int(origin)});
            EXPECT_EQ(fseek(host_input, long(int32_t(offset)), origin), got);
            long position = ftell(host_input);
            EXPECT_EQ(position > INT32_MAX ? -1 : position, call_int("ftell", {arg_pointer(input)}));
        }
    }
    fclose(host_input);
}

// A block made or resized with any size either is not made (null) or has
// an area of exactly the bytes asked for, all of them live; a product of
// calloc's two sizes past 2^32 never wraps to a small block.
TEST_F(ScriptLibSizesTest, AllocationsGiveTheWholeSizeOrNothing) {
    auto check = [&](val_t result, uint64_t wanted, const std::string& what) {
        if (!result.p.p)
            return;
        ptr_t block = result.p;
        EXPECT_EQ(block.p, block.sp) << what;
        EXPECT_EQ(wanted, uint64_t(block.ep - block.sp)) << what;
        if (wanted) {
            EXPECT_EQ(wanted, script_memory().live_extent(block.p, uint32_t(wanted))) << what;
        }
        EXPECT_TRUE(tracked_script_free("", __LINE__, native(block))) << what;
    };
    for (uint32_t size : sizes_) {
        check(call("malloc", {arg_int(int32_t(size))}), size, case_name("malloc", size, 0));
        for (uint32_t count : sizes_)
            check(call("calloc", {arg_int(int32_t(count)), arg_int(int32_t(size))}), uint64_t(count) * size,
                  case_name("calloc", count, size));
        ptr_t old = call("malloc", {arg_int(16)}).p;
        ASSERT_NE(0u, old.p);
        val_t moved = call("realloc", {arg_pointer(old), arg_int(int32_t(size))});
        if (!moved.p.p && size != 0) {
            EXPECT_TRUE(tracked_script_free("", __LINE__, native(old)));
        }
        check(moved, size, case_name("realloc", 16, size));
    }
}

}  // namespace
