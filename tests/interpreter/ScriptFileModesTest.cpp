// fopen and freopen keep the meaning the host's C library gives every mode:
// each mode opens, or refuses, the same files as the C library's fopen, and
// leaves them the same after the same reads and writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptLibTestSupport.h"
#include "foundation/GameFilePath.h"
#include "interpreter/script_lib_file.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ByteWriter.h"

using namespace interp;

// The host's C library keeps what a wide stream's character set and a failed
// freopen's stream took for the rest of the process: the oracle's calls of
// those are kept out of the leak check. The functions exist only under
// LeakSanitizer.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace {

struct HostLeaksIgnored {
    HostLeaksIgnored() {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~HostLeaksIgnored() {
        if (__lsan_enable)
            __lsan_enable();
    }
};

const char* const kModes[] = {
    "r",  "rb",  "r+",  "rb+",  "r+b",  "w",   "wb",  "w+",  "wb+", "w+b", "a",     "ab",    "a+",  "ab+",
    "a+b", "wx", "wbx", "w+x",  "wb+x", "w+bx", "ax", "a+x", "rx",  "r+x", "rbe",   "w+e",   "ae",  "",
    "x",  "+",   "b",   "q",    "+r",   "xw",  "br",  "R",   "W",   "rw",  "wr",    "aw+",   "wbbbbbbb+"};

// What each side sees of one mode on one file.
struct Seen {
    bool opened = false;
    int first = -2;  // the first character read (EOF: -1), -2 when not opened
    bool put = false;  // the write after it was taken
    int reread = -2;   // the first character read after the write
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
    // A mode with a zero inside it is cut there: the C library sees no more.
    Seen ThroughHost(const std::string& mode, Start start) { return ThroughHost(mode.c_str(), start); }
    Seen ThroughHost(const char* mode, Start start) {
        Prepare(host_folder_, start);
        Seen seen;
        FILE* file = fopen((host_folder_ + "/" + kName).c_str(), mode);
        seen.opened = file != nullptr;
        if (file) {
            seen.first = fgetc(file);
            fseek(file, 0, SEEK_SET);
            seen.put = fputs(kNewText, file) != EOF;
            fseek(file, 0, SEEK_SET);
            seen.reread = fgetc(file);
            fclose(file);
        }
        return FileAfter(host_folder_, seen);
    }

    // The same steps through the script's builtins; `reopened`: the file is
    // first opened under another name for writing, then freopened.
    // The script's mode is laid in script memory whole, zeros included.
    Seen ThroughScript(const std::string& mode, Start start, bool reopened) {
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
            seen.put = call_int("fputs", {arg_pointer(text_area(kNewText)), arg_pointer(file)}) != EOF;
            call_int("fseek", {arg_pointer(file), arg_int(0), arg_int(SEEK_SET)});
            seen.reread = call_int("fgetc", {arg_pointer(file)});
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
                EXPECT_EQ(host.put, script.put);
                EXPECT_EQ(host.reread, script.reread);
                EXPECT_EQ(host.exists, script.exists);
                EXPECT_EQ(host.after, script.after);
            }
        }
    }
}

// Modes over the letters the C library gives a meaning: every one of one to
// three letters, and a fixed sample of the longer ones up to seven letters
// (the most it reads).
std::vector<std::string> GeneratedModes() {
    const std::string letters = "rwa+bxemc";
    std::vector<std::string> modes;
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::string> longer;
        for (const std::string& start : shorter)
            for (char letter : letters) longer.push_back(start + letter);
        modes.insert(modes.end(), longer.begin(), longer.end());
        shorter = longer;
    }
    std::mt19937 random(89);
    for (int sample = 0; sample < 2400; ++sample) {
        int length = 4 + int(random() % 4);
        std::string mode;
        for (int i = 0; i < length; ++i) mode += letters[random() % letters.size()];
        // Most samples start as a mode the C library takes, so that the
        // letters after the first are what is tried.
        if (sample % 4 != 0) mode[0] = "rwa"[random() % 3];
        modes.push_back(mode);
    }
    return modes;
}

// Long modes (the C library reads seven letters and passes over the rest,
// however many) and modes with a zero inside, which ends them for the C
// library: what follows the zero is not read.
std::vector<std::string> LongAndCutModes() {
    std::vector<std::string> modes = {"w123456789012345", "r+23456789012345", "wbbbbb+", "rbbbbb+", "abbbbbx",
                                      "wbbbbbx", "rbbbb+", "wbbbb+", "abbbb+", "wbbbbbx+"};
    for (const char* start : {"r", "w", "a", "r+", "w+", "a+", "wx", "rbbbbb+", "wbbbbbx", "z"})
        for (size_t length : {15u, 16u, 17u, 300u, 5000u}) {
            std::string mode = start;
            while (mode.size() < length) mode += "b+x"[mode.size() % 3];
            modes.push_back(mode);
        }
    using namespace std::string_literals;
    for (const std::string& cut : {"w\0+"s, "r\0+"s, "a\0+"s, "wb\0x"s, "r+\0"s, "\0r"s, "rbbbb\0+"s, "wbbbbb\0x"s})
        modes.push_back(cut);
    return modes;
}

void ExpectSame(const Seen& host, const Seen& script) {
    EXPECT_EQ(host.opened, script.opened);
    EXPECT_EQ(host.first, script.first);
    EXPECT_EQ(host.put, script.put);
    EXPECT_EQ(host.reread, script.reread);
    EXPECT_EQ(host.exists, script.exists);
    EXPECT_EQ(host.after, script.after);
}

std::string Shown(const std::string& mode) {
    std::string shown;
    for (char c : mode) shown += c ? std::string(1, c) : std::string("\\0");
    return shown.size() > 40 ? shown.substr(0, 40) + "... (" + std::to_string(mode.size()) + " letters)" : shown;
}

// Every generated mode opens, reads and writes as the C library's fopen
// (freopen for every ninth mode, so that it meets every kind of mode
// without doubling the run).
TEST_F(ScriptFileModesTest, GeneratedLongAndCutModesAreReadAsTheCLibraryReadsThem) {
    std::vector<std::string> modes = GeneratedModes();
    std::vector<std::string> extra = LongAndCutModes();
    modes.insert(modes.end(), extra.begin(), extra.end());
    size_t opened = 0, refused = 0;
    for (size_t index = 0; index < modes.size(); ++index) {
        const std::string& mode = modes[index];
        for (bool reopened : {false, true}) {
            if (reopened && index % 9 != 0 && index < modes.size() - extra.size())
                continue;
            for (Start start : {Start::kMissing, Start::kExisting}) {
                SCOPED_TRACE(std::string(reopened ? "freopen" : "fopen") + " \"" + Shown(mode) + "\" on a " +
                             (start == Start::kMissing ? "missing" : "existing") + " file");
                Seen host = ThroughHost(mode, start);
                ExpectSame(host, ThroughScript(mode, start, reopened));
                (host.opened ? opened : refused)++;
                if (HasFailure())
                    return;
            }
        }
    }
    // The table is the several thousand modes it should be, of both kinds.
    EXPECT_GT(modes.size(), 3000u);
    EXPECT_GT(opened, 1000u);
    EXPECT_GT(refused, 1000u);
}

// A ",ccs=" mode makes a wide stream in the C library; scripts have no wide
// streams, so the script's file is the narrow stream of the same mode
// without that part. It opens, or is refused, as the C library's wide one,
// and makes the file, or finds it missing, as that one does.
TEST_F(ScriptFileModesTest, ACharacterSetModeOpensTheNarrowStreamOfItsLetters) {
    struct Case {
        const char* mode;
        const char* letters;
    };
    const Case cases[] = {{"r,ccs=UTF-8", "r"},          {"r+,ccs=UTF-8", "r+"},       {"w,ccs=UTF-8", "w"},
                          {"w+b,ccs=ISO-8859-1", "w+b"}, {"a+,ccs=UTF-8", "a+"},       {"wx,ccs=UTF-8", "wx"},
                          {"ab,ccs=latin1", "ab"},       {"rbbbbbbbbb,ccs=UTF-8", "r"}};
    for (const Case& c : cases)
        for (Start start : {Start::kMissing, Start::kExisting}) {
            SCOPED_TRACE(std::string(c.mode) + (start == Start::kMissing ? " on a missing file" : " on a file"));
            Seen narrow = ThroughHost(c.letters, start);
            Seen wide;
            {
                HostLeaksIgnored ignored;
                wide = ThroughHost(c.mode, start);
            }
            Seen script = ThroughScript(c.mode, start, false);
            ExpectSame(narrow, script);
            EXPECT_EQ(wide.opened, script.opened);
            EXPECT_EQ(wide.exists, script.exists);
        }
}

// A mode the script's pointer does not reach whole is refused and said,
// unless its first seven letters are all there: those are all the C
// library reads.
TEST_F(ScriptFileModesTest, AModeIsReadOnlyAsFarAsItsSeventhLetter) {
    struct Case {
        const char* what;
        ptr_t mode;
        bool opens;
    };
    const Case cases[] = {
        {"null", ptr_t{}, false},
        {"\"w+\" without its zero", text_area("w+", 2), false},
        {"six letters without their zero", text_area("w+bbbb", 6), false},
        {"seven letters without their zero", text_area("w+bbbbb", 7), true},
        {"eight letters without their zero", text_area("w+bbbbbb", 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvkLogCapture log;
        ptr_t file = call("fopen", {arg_pointer(text_area(kName)), arg_pointer(c.mode)}).p;
        EXPECT_EQ(c.opens, file.p != 0);
        EXPECT_EQ(c.opens ? 0u : 1u, log.Count(TVK_LOG_WARNING, "SCRIPT"));
        if (!c.opens) {
            EXPECT_TRUE(log.Contains("SCRIPT", "fopen of \"file.txt\" refused: no mode text"));
        }
        if (file.p) {
            EXPECT_NE(EOF, call_int("fputc", {arg_int('Q'), arg_pointer(file)}));
            call_int("fclose", {arg_pointer(file)});
        }
    }
}

// A freopen that fails closes the stream it was given, as the C library's
// does (its file keeps what was written to it before), whatever failed: the
// mode, the name or the open. The script's FILE then names nothing.
TEST_F(ScriptFileModesTest, AFailedFreopenLeavesTheStreamClosed) {
    struct Case {
        const char* what;
        const char* name;   // for the script
        const char* mode;   // null: the mode pointer reaches no text
        const char* hostName;
        const char* hostMode;
    };
    const Case cases[] = {
        {"a mode the C library refuses", "new.txt", "z+", "new.txt", "z+"},
        {"a missing file for reading", "missing.txt", "r", "missing.txt", "r"},
        {"a name that names no file", "..", "w", "", "w"},
        {"no mode text", "new.txt", nullptr, "missing.txt", "r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The stream a failed freopen closed is never freed.
            HostLeaksIgnored ignored;
            FILE* host = fopen((host_folder_ + "/old.txt").c_str(), "w");
            ASSERT_NE(nullptr, host);
            fputs(kOldText, host);
            EXPECT_EQ(nullptr, freopen((host_folder_ + "/" + c.hostName).c_str(), c.hostMode, host));
        }

        ptr_t file = call("fopen", {arg_pointer(text_area("old.txt")), arg_pointer(text_area("w"))}).p;
        ASSERT_NE(0u, file.p);
        call_int("fputs", {arg_pointer(text_area(kOldText)), arg_pointer(file)});
        ptr_t mode = c.mode ? text_area(c.mode) : ptr_t{};
        ptr_t reopened = call("freopen", {arg_pointer(text_area(c.name)), arg_pointer(mode), arg_pointer(file)}).p;
        EXPECT_EQ(0u, reopened.p);
        EXPECT_EQ(EOF, call_int("fputc", {arg_int('Q'), arg_pointer(file)}));
        EXPECT_EQ(-1, call_int("fclose", {arg_pointer(file)}));
        std::ifstream hostFile(host_folder_ + "/old.txt"), scriptFile(script_folder_ + "/old.txt");
        std::stringstream hostText, scriptText;
        hostText << hostFile.rdbuf();
        scriptText << scriptFile.rdbuf();
        EXPECT_EQ(hostText.str(), scriptText.str());
        EXPECT_EQ(kOldText, scriptText.str());
        // The slot is free again: a new open of the name makes a new file.
        ptr_t again = call("fopen", {arg_pointer(text_area("old.txt")), arg_pointer(text_area("r"))}).p;
        EXPECT_NE(0u, again.p);
        call_int("fclose", {arg_pointer(again)});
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
