// For the runner's signal tests: their endless programs divide by zero just
// before the loop, and the report of it on the error stream is the runner's
// word that the loop runs, so that a signal is sent only then.
#ifndef TVK_TESTS_RUNNER_TEST_RUNNERLOOPREPORTED_H
#define TVK_TESTS_RUNNER_TEST_RUNNERLOOPREPORTED_H

#include <chrono>
#include <string>
#include <thread>

#include "tests/runner/test/RunnerTestFiles.h"

// Waits until the error file holds the whole line reporting the division by
// zero; false when the deadline passes first.
inline bool wait_until_loop_reported(const std::string& err_path, std::chrono::steady_clock::time_point deadline) {
    auto looping = [&err_path] {
        std::string said = read_text(err_path);
        size_t at = said.find("Illegal division by zero");
        return at != std::string::npos && said.find('\n', at) != std::string::npos;
    };
    while (!looping() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return looping();
}

#endif
