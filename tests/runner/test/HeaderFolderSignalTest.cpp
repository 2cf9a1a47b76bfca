// The folder of standard headers the runner writes into the temporary
// directory goes with the runner however it ends: here, by SIGTERM or SIGHUP
// while the program loops (the signal's default end, which runs no
// destructor). Each run has a temporary directory of its own, so that what
// is left there is this run's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/runner/test/RunnerLoopReported.h"
#include "tests/runner/test/RunnerTestFiles.h"

namespace {

// The names in the folder that start with the prefix.
std::vector<std::string> EntriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return found;
    while (dirent* entry = readdir(listing))
        if (std::string(entry->d_name).rfind(prefix, 0) == 0)
            found.push_back(entry->d_name);
    closedir(listing);
    return found;
}

pid_t StartRunner(const std::string& file, const std::string& temporary, const std::string& err) {
    pid_t child = fork();
    if (child == 0) {
        int out = open("/dev/null", O_WRONLY);
        int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(errors, 2);
        setenv("TMPDIR", temporary.c_str(), 1);
        execl(TVK_SCRIPT_RUNNER, TVK_SCRIPT_RUNNER, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The runner's end: the signal that ended it, 0 when it exited; -1 when it
// had to be killed after the time allowed.
int EndingSignal(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child)
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (got < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(HeaderFolderSignal, AnEndBySigtermOrSighupLeavesNoHeaderFolder) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/endless.c";
    // The division by zero is reported on the error stream: it tells the
    // test that the headers were read and the loop has begun.
    ASSERT_TRUE(write_text(file,
                           "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n"
                           "int main(void) { int zero = 0; int spin = 0;\n"
                           " spin = 1 / zero;\n"
                           " for (;;) spin++;\n"
                           " return 0; }\n"));
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        std::string temporary = dir.path() + "/tmp-" + std::to_string(signal_number);
        ASSERT_EQ(0, mkdir(temporary.c_str(), 0700));
        std::string err = dir.path() + "/err-" + std::to_string(signal_number);
        pid_t child = StartRunner(file, temporary, err);
        ASSERT_GT(child, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        if (!wait_until_loop_reported(err, deadline)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "the runner never said that its loop runs: " << read_text(err);
        }
        // While it runs, its one folder holds the four headers.
        std::vector<std::string> folders = EntriesStartingWith(temporary, "tvk-headers-");
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(EntriesStartingWith(temporary + "/" + folders[0], "").size(), 4u + 2u);  // and . and ..

        kill(child, signal_number);
        EXPECT_EQ(EndingSignal(child, deadline + std::chrono::seconds(30)), signal_number);
        EXPECT_TRUE(EntriesStartingWith(temporary, "tvk-headers-").empty());
    }
}

}  // namespace
