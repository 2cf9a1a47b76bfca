// What a program that fills script memory costs the machine: the runner's
// peak resident memory stays within the script memory's reservation (1 GiB)
// when the program fills it with blocks of one size, and when it fills it
// with small blocks, frees them all and fills it again with larger ones.
// Each program runs in a runner process of its own, whose peak the kernel
// reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/script_memory.h"
#include "tests/runner/test/RunnerTestFiles.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TVK_RESIDENT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_RESIDENT_UNDER_ASAN 1
#endif
#endif

struct peak_run_t {
    int status;        // exit status, -1 when a signal ended the runner
    std::string output;
    uint64_t peak_resident;  // bytes
};

peak_run_t run_for_peak(const std::string& text, const TempDir& dir) {
    std::string file = dir.path() + "/program.c";
    if (!write_text(file, text))
        return {-2, "", 0};
    pid_t child = fork();
    if (child == 0) {
        int out = open((dir.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        execl(TVK_SCRIPT_RUNNER, TVK_SCRIPT_RUNNER, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir.path() + "/out"),
            uint64_t(usage.ru_maxrss) * 1024};
}

// Blocks of the first size until malloc says no, every one freed, then
// blocks of the second size until it says no; prints both counts.
std::string fill_free_fill(int first, int second) {
    return "#include <stdio.h>\n#include <stdlib.h>\n"
           "int main(void) {\n"
           "    void **list = 0, **p;\n"
           "    unsigned n = 0, m = 0;\n"
           "    while ((p = malloc(" + std::to_string(first) + ")) != 0) { *p = list; list = p; n++; }\n"
           "    while (list) { p = *list; free(list); list = p; }\n"
           "    while ((p = malloc(" + std::to_string(second) + ")) != 0) { *p = list; list = p; m++; }\n"
           "    printf(\"%u %u\\n\", n, m);\n"
           "    return 0;\n"
           "}\n";
}

// The number of blocks the output names in second place.
unsigned long second_count(const std::string& output) {
    size_t space = output.find(' ');
    return space == std::string::npos ? 0 : strtoul(output.c_str() + space + 1, nullptr, 10);
}

TEST(ScriptMemoryResident, FillingScriptMemoryStaysWithinItsReservation) {
#ifdef TVK_RESIDENT_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory for itself";
#endif
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A fill of one size (two 1000-byte fills: the first is freed at once).
    peak_run_t fresh = run_for_peak(fill_free_fill(1000, 1000), dir);
    ASSERT_EQ(0, fresh.status);
    EXPECT_LE(fresh.peak_resident, uint64_t(script_default_reservation)) << fresh.output;
    // After 16-byte blocks filled it and went, their bookkeeping among them.
    peak_run_t after_small = run_for_peak(fill_free_fill(16, 1000), dir);
    ASSERT_EQ(0, after_small.status);
    EXPECT_LE(after_small.peak_resident, uint64_t(script_default_reservation)) << after_small.output;
    // And the larger blocks fit as they did in the fresh space.
    unsigned long fits = second_count(fresh.output);
    ASSERT_GT(fits, 500000u) << fresh.output;
    EXPECT_GE(second_count(after_small.output) * 100, fits * 95) << fresh.output << after_small.output;
}

}  // namespace
