// fopen and freopen keep the meaning the host's C library gives every mode:
// each mode opens, or refuses, the same files as the C library's fopen, and
// leaves them the same after the same reads and writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptLibTestSupport.h"
#include "foundation/GameFilePath.h"
#include "interpreter/script_lib_file.h"
#include "tests/fixture/ByteWriter.h"

using namespace interp;

namespace {

const char* const kModes[] = {
    "r",  "rb",  "r+",  "rb+",  "r+b",  "w",   "wb",  "w+",  "wb+", "w+b", "a",     "ab",    "a+",  "ab+",
    "a+b", "wx", "wbx", "w+x",  "wb+x", "w+bx", "ax", "a+x", "rx",  "r+x", "rbe",   "w+e",   "ae",  "",
    "x",  "+",   "b",   "q",    "+r",   "xw",  "br",  "R",   "W",   "rw",  "wr",    "aw+",   "wbbbbbbb+"};

// What each side sees of one mode on one file.
struct Seen {
    bool opened = false;
    int first = -2;  // the first character read (EOF: -1), -2 when not opened
    bool exists = false;
    std::string after;
};

enum class Start { kMissing, kExisting };

class ScriptFileModesTest : public ScriptLibFixture {
protected:
    void SetUp() override {
        ScriptLibFixture::SetUp();
        std::error_code ignored;
        std::filesystem::remove_all(tree_, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(script_folder_));
        ASSERT_TRUE(std::filesystem::create_directories(host_folder_));
        SetGameStartDirectory(script_folder_.c_str());
    }
    void TearDown() override {
        close_all_script_files();
        SetGameStartDirectory(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(tree_, ignored);
        ScriptLibFixture::TearDown();
    }

    void Prepare(const std::string& folder, Start start) {
        std::error_code ignored;
        std::filesystem::remove(folder + "/" + kName, ignored);
        if (start == Start::kExisting) std::ofstream(folder + "/" + kName, std::ios::binary) << kOldText;
    }
    Seen FileAfter(const std::string& folder, Seen seen) {
        std::ifstream file(folder + "/" + kName, std::ios::binary);
        seen.exists = bool(file);
        std::stringstream text;
        if (seen.exists) text << file.rdbuf();
        seen.after = text.str();
        return seen;
    }

    // The same steps through the host's C library: open, read a character,
    // go back to the start, write, close.
    Seen ThroughHost(const char* mode, Start start) {
        Prepare(host_folder_, start);
        Seen seen;
        FILE* file = fopen((host_folder_ + "/" + kName).c_str(), mode);
        seen.opened = file != nullptr;
        if (file) {
            seen.first = fgetc(file);
            fseek(file, 0, SEEK_SET);
            fputs(kNewText, file);
            fclose(file);
        }
        return FileAfter(host_folder_, seen);
    }

    // The same steps through the script's builtins; `reopened`: the file is
    // first opened under another name for writing, then freopened.
    Seen ThroughScript(const char* mode, Start start, bool reopened) {
        Prepare(script_folder_, start);
        Seen seen;
        ptr_t file;
        if (reopened) {
            ptr_t other = call("fopen", {arg_pointer(text_area("other.txt")), arg_pointer(text_area("w"))}).p;
            EXPECT_NE(0u, other.p);
            file = call("freopen", {arg_pointer(text_area(kName)), arg_pointer(text_area(mode)), arg_pointer(other)}).p;
        } else {
            file = call("fopen", {arg_pointer(text_area(kName)), arg_pointer(text_area(mode))}).p;
        }
        seen.opened = file.p != 0;
        if (seen.opened) {
            seen.first = call_int("fgetc", {arg_pointer(file)});
            call_int("fseek", {arg_pointer(file), arg_int(0), arg_int(SEEK_SET)});
            call_int("fputs", {arg_pointer(text_area(kNewText)), arg_pointer(file)});
            call_int("fclose", {arg_pointer(file)});
        }
        return FileAfter(script_folder_, seen);
    }

    static constexpr const char* kName = "file.txt";
    static constexpr const char* kOldText = "old text";
    static constexpr const char* kNewText = "NEW";
    const std::string tree_ = fixture::TemporaryPath("script_file_modes");
    const std::string script_folder_ = tree_ + "/script";
    const std::string host_folder_ = tree_ + "/host";
};

TEST_F(ScriptFileModesTest, EveryModeOpensAndLeavesTheFileAsTheCLibrarysFopen) {
    for (bool reopened : {false, true}) {
        for (const char* mode : kModes) {
            for (Start start : {Start::kMissing, Start::kExisting}) {
                SCOPED_TRACE(std::string(reopened ? "freopen" : "fopen") + " \"" + mode + "\" on a " +
                             (start == Start::kMissing ? "missing" : "existing") + " file");
                Seen host = ThroughHost(mode, start);
                Seen script = ThroughScript(mode, start, reopened);
                EXPECT_EQ(host.opened, script.opened);
                EXPECT_EQ(host.first, script.first);
                EXPECT_EQ(host.exists, script.exists);
                EXPECT_EQ(host.after, script.after);
            }
        }
    }
}

// The table's oracle itself: the host's C library refuses an existing file
// under "x" and leaves it whole, so the comparison above covers that case.
TEST_F(ScriptFileModesTest, TheHostRefusesAnExistingFileUnderX) {
    Seen host = ThroughHost("wx", Start::kExisting);
    EXPECT_FALSE(host.opened);
    EXPECT_EQ(kOldText, host.after);
}

}  // namespace
