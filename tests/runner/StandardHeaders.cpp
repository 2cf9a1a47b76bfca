#include "tests/runner/StandardHeaders.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "interpreter/preprocessor.h"

using namespace interp;

namespace {

// The headers whose functions the scripts' C library offers.
const char* const kHeaders[] = {"stdio.h", "stdlib.h", "string.h", "math.h"};

std::string HeaderPath(const std::string& directory, const char* name) { return directory + "/" + name; }

}  // namespace

StandardHeaders::~StandardHeaders() {
    if (directory_.empty())
        return;
    for (const char* name : kHeaders)
        std::remove(HeaderPath(directory_, name).c_str());
    rmdir(directory_.c_str());
}

bool StandardHeaders::Install() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tvk-headers-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return false;
    directory_ = name.data();
    for (const char* header : kHeaders) {
        FILE* file = std::fopen(HeaderPath(directory_, header).c_str(), "w");
        if (!file)
            return false;
        std::fputs("/* Declared by the interpreter's own C library. */\n", file);
        if (std::fclose(file) != 0)
            return false;
    }
    return add_include_path(directory_.c_str()) != 0;
}
