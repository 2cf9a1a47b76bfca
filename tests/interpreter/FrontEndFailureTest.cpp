// Every allocation of the front end goes through tracked memory and may
// fail: for each text of a small corpus, each allocation the text makes is
// failed in turn, and whatever the text then did (failed and was rolled
// back, or got through), once its own definitions are removed nothing is
// left behind: live blocks, symbols, macros, source names and strings are
// back where they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "tests/interpreter/FrontEndTestSupport.h"

using namespace interp;

namespace {

struct Baseline {
    uint32_t blocks;
    uint32_t symbols;
    int macros;
    int sources;
    uint32_t strings;
    int depth;

    static Baseline now() {
        return {tracked_live_blocks(), symbol_count(), macro_count(), source_name_count(),
                strings_count(), input_depth()};
    }
    bool operator==(const Baseline& other) const {
        return blocks == other.blocks && symbols == other.symbols && macros == other.macros &&
               sources == other.sources && strings == other.strings && depth == other.depth;
    }
};

std::string describe(const Baseline& b) {
    char text[160];
    snprintf(text, sizeof text, "blocks %u symbols %u macros %d sources %d strings %u depth %d",
             b.blocks, b.symbols, b.macros, b.sources, b.strings, b.depth);
    return text;
}

const char* const source = "corpus.c";

class FrontEndFailureTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        char pattern[] = "/tmp/tvk_corpus_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        FILE* file = fopen((dir_ + "/inc.h").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("#define INC(x) (x + 1)\nint included = INC(2);\n", file);
        fclose(file);
        add_include_path(dir_.c_str());
    }
    void TearDown() override {
        set_tracked_failure_countdown(0);
        remove_include_path(dir_.c_str());
        std::string command = "rm -rf " + dir_;
        EXPECT_EQ(system(command.c_str()), 0);
        FrontEndFixture::TearDown();
    }

    // Runs the text and removes what it defined if it got through.
    static int run_and_clean(const char* text) {
        int result = run_named_script_text(text, source);
        // A text that ran keeps its stack for the next run; a failed one
        // releases it: both leave without one here.
        release_vm_stacks();
        remove_symbols_of_source(source);
        remove_macros_of_source(source);
        remove_source_name(source);
        return result;
    }

    std::string dir_;
};

TEST_F(FrontEndFailureTest, EveryFailedAllocationIsRolledBack) {
    const char* corpus[] = {
        "#define CAT(a,b) a##b + #a\nint CAT(x, y) = \"s\" \"t\";\n"
        "#if defined(CAT) && (8/4/2 == 4)\nyes\n#elif 2\nno\n#else\nnever\n#endif\n",
        "#define A 1\n#undef A\n#pragma push_unsafeptr\n#pragma pop_ptr\nchar *p = \"abc\\n\";\n"
        "#define LONG_NAME_FOR_A_MACRO(first, second, third) first second third\n"
        "LONG_NAME_FOR_A_MACRO(alpha, beta,\n gamma) __LINE__ __FILE__\n",
        "#include <inc.h>\nint x = INC(included);\n",
        "long v = 2147483648L; double d = 1e40f; char c = '\\x41';\n#error done\n",
        "#if 1\nunterminated \"string literal that is long enough to need more than one chunk of "
        "the literal's block, which grows by one hundred and twenty-eight characters at a time\"\n",
        "'\\q' 0x100000000 identifier_of_exactly_sixty_five_characters_which_is_one_too_many_x\n",
        // An array read through `*` decays to a pointer type first.
        "char s[5]; char c; c = *s;\n",
    };
    for (const char* text : corpus) {
        run_and_clean(text);  // buffers reach their size, state settles
        Baseline before = Baseline::now();
        uint32_t first = tracked_request_count();
        int normal = run_and_clean(text);
        uint32_t requests = tracked_request_count() - first;
        ASSERT_GT(requests, 0u) << text;
        ASSERT_EQ(Baseline::now(), before) << text << "\nnormal run left " << describe(Baseline::now());
        int failed_runs = 0;
        for (uint32_t n = 1; n <= requests + 1; ++n) {
            messages().clear();
            set_tracked_failure_countdown(n);
            int result = run_and_clean(text);
            set_tracked_failure_countdown(0);
            if (result != normal)
                ++failed_runs;
            Baseline after = Baseline::now();
            ASSERT_EQ(after, before) << text << "\nallocation " << n << " of " << requests
                                     << " failing left " << describe(after) << " instead of "
                                     << describe(before) << "\n" << messages();
        }
        // A text that compiles fails when memory is short somewhere.
        if (normal == 0) {
            EXPECT_GT(failed_runs, 0) << text;
        }
    }
}

// The string table keeps texts up to their zero, so a literal of top-level
// code with a zero inside keeps its own block; that block goes when the
// strings of its text are taken back, however many allocations failed.
TEST_F(FrontEndFailureTest, ALiteralWithAZeroInsideGoesWithTheStringsOfItsText) {
    const char* texts[] = {
        "char *s = \"a\\0b\";\n",
        // An escape \x with no digit is a zero too.
        "char *s = \"\\xpa\";\n",
        // Equal literals are two blocks; a text up to the zero is interned
        // beside them.
        "char *s = \"ab\\0c\"; char *t = \"ab\\0c\"; char *u = \"ab\"; char *v = \"ab\";\n",
        "#define S(x) #x\nchar *s = S(z) \"\\0\" \"tail\";\n",
    };
    for (const char* text : texts) {
        // A first run lets the tables reach their size, as in the test above.
        uint32_t strings_at_start = Baseline::now().strings;
        ASSERT_EQ(0, run_and_clean(text)) << text << "\n" << messages();
        strings_pop_to(strings_at_start);
        Baseline before = Baseline::now();
        uint32_t first = tracked_request_count();
        ASSERT_EQ(0, run_and_clean(text)) << text << "\n" << messages();
        uint32_t requests = tracked_request_count() - first;
        strings_pop_to(before.strings);
        ASSERT_EQ(Baseline::now(), before) << text << "\nleft " << describe(Baseline::now());
        for (uint32_t n = 1; n <= requests + 1; ++n) {
            set_tracked_failure_countdown(n);
            int result = run_and_clean(text);
            set_tracked_failure_countdown(0);
            if (result == 0)
                strings_pop_to(before.strings);
            clear_script_failed();
            Baseline after = Baseline::now();
            ASSERT_EQ(after, before) << text << "\nallocation " << n << " of " << requests
                                     << " failing left " << describe(after);
        }
    }
}

}  // namespace
