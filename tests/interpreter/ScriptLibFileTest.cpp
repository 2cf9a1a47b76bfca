// The stdio builtins: the file table with its handles in script memory, the
// game-directory confinement, and reads and writes kept inside the script's
// areas.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ScriptLibTestSupport.h"
#include "tests/fixture/ByteWriter.h"
#include "foundation/GameFilePath.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_services.h"
#include "interpreter/tracked_memory.h"
#include "platform/tvkLog.h"

using namespace interp;

namespace {

// SetUp wipes the whole tree and creates the game directory, then sets it as the game start
// directory so script file names resolve there. create_directories returns true only when it made
// the directory, so a leftover tree fails the assertion.
class ScriptLibFileTest : public ScriptLibFixture {
protected:
    void SetUp() override {
        ScriptLibFixture::SetUp();
        std::error_code ignored;
        std::filesystem::remove_all(tree_, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(directory_));
        SetGameStartDirectory(directory_.c_str());
    }
    void TearDown() override {
        close_all_script_files();
        // Some tests switch to handheld settings, so TearDown restores the desktop ones. This
        // comes after close_all_script_files because set_script_stdio_settings is refused while
        // files are open.
        set_script_stdio_settings(desktop_stdio_settings);
        SetGameStartDirectory(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(tree_, ignored);
        ScriptLibFixture::TearDown();
    }

    // Both strings are copied into script areas before the script's fopen is called. The returned
    // pointer's p is 0 when the open fails.
    ptr_t open(const std::string& name, const char* mode) {
        return call("fopen", {arg_pointer(text_area(name)), arg_pointer(text_area(mode))}).p;
    }
    // Reads the real file, bypassing the builtins. A missing file gives an empty string.
    std::string contents(const std::string& name) {
        std::ifstream file(directory_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void write_file(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next call reads it.
        std::ofstream(directory_ + "/" + name, std::ios::binary) << text;
    }
    bool exists(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    // Lists only one directory level, which is enough to show whether a name climbed out of the
    // game directory.
    std::set<std::string> entries(const std::string& path) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The game's directory lies one level down, so that a name that climbed
    // out of it would show in the tree's top.
    const std::string tree_ = fixture::TemporaryPath("script_files");
    // directory_ is declared after tree_, so it is initialised after it and can build on its
    // value.
    const std::string directory_ = tree_ + "/game";
};

// The directory part "data/" is dropped: the file lands as save.txt in the game directory and no
// data directory appears.
TEST_F(ScriptLibFileTest, DataSaveTxtLandsInTheGameDirectory) {
    ptr_t file = open("data/save.txt", "w");
    ASSERT_NE(0u, file.p);
    EXPECT_EQ(1, call_int("fputs", {arg_pointer(text_area("saved")), arg_pointer(file)}));
    EXPECT_EQ(0, call_int("fclose", {arg_pointer(file)}));
    EXPECT_EQ("saved", contents("save.txt"));
    EXPECT_FALSE(exists(directory_ + "/data"));
}

// Whatever directory part a name has (absolute, a drive letter, "..", mixed
// separators), only its file part counts, in the game's directory; a name
// whose file part is empty, "." or ".." is refused, once in the log.
TEST_F(ScriptLibFileTest, NamesOpenTheirFilePartInTheGameDirectory) {
    // "C:drive.txt" keeps its colon, because only separators split off a directory part. "C:\\"
    // and "dir\\" leave an empty file part and are refused.
    struct {
        std::string name;
        const char* lands_as;  // null: refused
    } cases[] = {{"../up.txt", "up.txt"},
                 {"../../two_up.txt", "two_up.txt"},
                 {tree_ + "/absolute.txt", "absolute.txt"},
                 {"/saves/x.txt", "x.txt"},
                 {"C:\\games\\save.txt", "save.txt"},
                 {"C:drive.txt", "C:drive.txt"},
                 {"..\\back.txt", "back.txt"},
                 {"sub/..\\mixed.txt", "mixed.txt"},
                 {"a\\b/c.txt", "c.txt"},
                 {"", nullptr},
                 {"..", nullptr},
                 {"../", nullptr},
                 {"dir\\", nullptr},
                 {"sub/.", nullptr},
                 {"C:\\", nullptr},
                 {"../..", nullptr}};
    std::set<std::string> landed;
    for (const auto& c : cases) {
        tvkLogCapture capture;
        ptr_t file = open(c.name, "w");
        // Each refused name gives a null FILE, exactly one warning, and a FILE log entry that
        // quotes the name.
        if (!c.lands_as) {
            EXPECT_EQ(0u, file.p) << c.name;
            EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING)) << c.name;
            EXPECT_TRUE(capture.Contains("FILE", ("\"" + c.name + "\"").c_str())) << c.name;
            continue;
        }
        ASSERT_NE(0u, file.p) << c.name;
        EXPECT_EQ(0u, capture.Count(TVK_LOG_WARNING)) << c.name;
        EXPECT_EQ(1, call_int("fputs", {arg_pointer(text_area(c.name)), arg_pointer(file)}));
        EXPECT_EQ(0, call_int("fclose", {arg_pointer(file)}));
        EXPECT_EQ(c.name, contents(c.lands_as)) << c.name;
        landed.insert(c.lands_as);
    }
    // The game directory holds exactly the landed names and the tree's top holds only "game", so
    // no name escaped.
    EXPECT_EQ(landed, entries(directory_));
    EXPECT_EQ(std::set<std::string>{"game"}, entries(tree_));
    // A null name pointer is refused too. The table is then empty because every accepted file was
    // closed.
    EXPECT_EQ(0u, call("fopen", {arg_pointer(ptr_t{0, 0, 0}), arg_pointer(text_area("r"))}).p.p);
    EXPECT_EQ(0, script_open_file_count());
}

// The FILE is an area of file_struct_size bytes in script memory, starting at its own address and
// translatable to native memory.
TEST_F(ScriptLibFileTest, TheScriptsFileIsAHandleBlockInScriptMemory) {
    ptr_t file = open("a.txt", "w");
    ASSERT_NE(0u, file.p);
    EXPECT_EQ(file.p, file.sp);
    EXPECT_EQ(desktop_stdio_settings.file_struct_size, file.ep - file.sp);
    EXPECT_NE(nullptr, script_translate(file.p, file.ep - file.p));
    EXPECT_EQ(1, is_script_file(file));
    // The same name again gives the same FILE without a second open.
    ptr_t again = open("a.txt", "r");
    // The same handle comes back even though the mode changed from "w" to "r".
    EXPECT_EQ(file.p, again.p);
    EXPECT_EQ(1, script_open_file_count());
}

// Each platform setting is filled to the number of files given here, then one more open returns
// null, logs one warning and creates nothing. Settings cannot change while files are open, so
// close_all_script_files empties the table before the next platform is set.
TEST_F(ScriptLibFileTest, AFullTableReturnsNull) {
    struct {
        script_stdio_settings_t settings;
        int files;
    } platforms[] = {{handheld_stdio_settings, 15}, {desktop_stdio_settings, 19}};
    for (const auto& platform : platforms) {
        ASSERT_TRUE(set_script_stdio_settings(platform.settings));
        for (int index = 0; index < platform.files; index++)
            ASSERT_NE(0u, open("f" + std::to_string(index), "w").p) << index;
        tvkLogCapture capture;
        EXPECT_EQ(0u, open("one_more", "w").p);
        EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
        EXPECT_FALSE(exists(directory_ + "/one_more"));
        EXPECT_FALSE(set_script_stdio_settings(desktop_stdio_settings));  // not while files are open
        close_all_script_files();
        EXPECT_EQ(0, script_open_file_count());
    }
}

// Leaving play closes what scripts left open: the data is on disk and the
// scripts' FILE handles no longer name anything.
TEST_F(ScriptLibFileTest, CloseScriptFilesClosesWhatScriptsOpened) {
    // close_script_files flushes before closing, so "kept" reaches the disk. Afterwards neither
    // handle is recognised, and a second call with nothing open leaves the count at 0.
    ptr_t first = open("one.txt", "w");
    ptr_t second = open("two.txt", "w");
    ASSERT_NE(0u, first.p);
    ASSERT_NE(0u, second.p);
    EXPECT_EQ(1, call_int("fputs", {arg_pointer(text_area("kept")), arg_pointer(first)}));
    EXPECT_EQ(2, script_open_file_count());
    close_script_files();
    EXPECT_EQ(0, script_open_file_count());
    EXPECT_EQ(0, is_script_file(first));
    EXPECT_EQ(0, is_script_file(second));
    EXPECT_EQ("kept", contents("one.txt"));
    close_script_files();  // nothing left to close
    EXPECT_EQ(0, script_open_file_count());
}

TEST_F(ScriptLibFileTest, FilesNotInTheTableAreRefused) {
    ptr_t file = open("closed.txt", "w");
    ASSERT_EQ(0, call_int("fclose", {arg_pointer(file)}));
    ptr_t forged = area(32);
    ptr_t null = {0, 0, 0};
    // A closed handle, a 32-byte area that was never a FILE, and null all get each builtin's
    // failure value. Only feof reports 1 for them.
    for (const ptr_t& stranger : {file, forged, null}) {
        EXPECT_EQ(0, call_int("fprintf", {arg_pointer(stranger), arg_pointer(text_area("x"))}));
        EXPECT_EQ(-1, call_int("fclose", {arg_pointer(stranger)}));
        EXPECT_EQ(1, call_int("feof", {arg_pointer(stranger)}));
        EXPECT_EQ(-1, call_int("ftell", {arg_pointer(stranger)}));
        EXPECT_EQ(-1, call_int("fgetc", {arg_pointer(stranger)}));
        EXPECT_EQ(-1, call_int("fputc", {arg_int('a'), arg_pointer(stranger)}));
        EXPECT_EQ(-1, call_int("fputs", {arg_pointer(text_area("a")), arg_pointer(stranger)}));
        EXPECT_EQ(0u, call("fgets", {arg_pointer(area(8)), arg_int(8), arg_pointer(stranger)}).p.p);
        EXPECT_EQ(0, call_int("fread", {arg_pointer(area(8)), arg_int(1), arg_int(8), arg_pointer(stranger)}));
        EXPECT_EQ(0, call_int("fwrite", {arg_pointer(area(8)), arg_int(1), arg_int(8), arg_pointer(stranger)}));
        EXPECT_EQ(-1, call_int("fscanf", {arg_pointer(stranger), arg_pointer(text_area("%d"))}));
        EXPECT_EQ(-1, call_int("fseek", {arg_pointer(stranger), arg_int(0), arg_int(0)}));
        EXPECT_EQ(0u, call("freopen", {arg_pointer(text_area("n")), arg_pointer(text_area("w")),
                                       arg_pointer(stranger)}).p.p);
    }
    EXPECT_EQ("", contents("closed.txt"));
}

TEST_F(ScriptLibFileTest, FprintfWritesZeroBytesAndGoesOn) {
    ptr_t file = open("zero.bin", "wb");
    // "%c" of 0 writes a real zero byte and output goes on to 'b', so fprintf returns 3. fputc
    // returns the byte written, here 0.
    EXPECT_EQ(3, call_int("fprintf", {arg_pointer(file), arg_pointer(text_area("a%cb")), arg_int(0)}));
    EXPECT_EQ(0, call_int("fputc", {arg_int(0), arg_pointer(file)}));
    call_int("fclose", {arg_pointer(file)});
    EXPECT_EQ(std::string("a\0b\0", 4), contents("zero.bin"));
}

TEST_F(ScriptLibFileTest, WriteErrorsAreReported) {
    write_file("readonly.txt", "r");
    // The file is opened read-only, so fputc, fputs and fprintf each fail and each logs one SCRIPT
    // warning naming the file, three in all.
    ptr_t file = open("readonly.txt", "r");
    tvkLogCapture capture;
    EXPECT_EQ(-1, call_int("fputc", {arg_int('a'), arg_pointer(file)}));
    EXPECT_EQ(-1, call_int("fputs", {arg_pointer(text_area("abc")), arg_pointer(file)}));
    call_int("fprintf", {arg_pointer(file), arg_pointer(text_area("abc"))});
    EXPECT_EQ(3u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
    EXPECT_TRUE(capture.Contains("SCRIPT", "readonly.txt"));
}

TEST_F(ScriptLibFileTest, ReadsStayInsideTheBuffersArea) {
    write_file("in.txt", "0123456789abcdef\nsecond line\n");
    ptr_t file = open("in.txt", "r");
    ptr_t block = area(32);
    memset(native(block), 0x5A, 32);
    // The buffer's area is 6 bytes inside a 32-byte block filled with 0x5A, so any write past the
    // area would show in bytes 6 to 31.
    ptr_t buffer = {block.p, block.p, block.p + 6};
    // fread: whole elements that fit only (two of 3 bytes in 6).
    EXPECT_EQ(2, call_int("fread", {arg_pointer(buffer), arg_int(3), arg_int(4), arg_pointer(file)}));
    EXPECT_EQ(0, memcmp(native(block), "012345", 6));
    for (int index = 6; index < 32; index++)
        ASSERT_EQ(0x5A, native(block)[index]);
    // The position moved by the 6 bytes read, not by the 12 requested.
    EXPECT_EQ(6, call_int("ftell", {arg_pointer(file)}));
    // fgets: at most the area's size, terminated.
    val_t line = call("fgets", {arg_pointer(buffer), arg_int(100), arg_pointer(file)});
    EXPECT_EQ(buffer.p, line.p.p);
    EXPECT_EQ("6789a", text_at(buffer));
    for (int index = 6; index < 32; index++)
        ASSERT_EQ(0x5A, native(block)[index]);
    EXPECT_EQ('b', call_int("fgetc", {arg_pointer(file)}));
    // fscanf: a word longer than the area is cut and ends scanning.
    messages().clear();
    // "cdef" needs 5 bytes with its terminator, fits, and logs nothing. "second" would need 7, so
    // it is cut to "secon", the scan returns 0 and the access message is logged.
    EXPECT_EQ(1, call_int("fscanf", {arg_pointer(file), arg_pointer(text_area("%s")), arg_pointer(buffer)}));
    EXPECT_EQ("cdef", text_at(buffer));
    EXPECT_EQ("", messages());
    EXPECT_EQ(0, call_int("fscanf", {arg_pointer(file), arg_pointer(text_area("%s")), arg_pointer(buffer)}));
    EXPECT_EQ("secon", text_at(buffer));
    EXPECT_EQ("Access beyond array\n", messages());
    for (int index = 6; index < 32; index++)
        ASSERT_EQ(0x5A, native(block)[index]);
    // After rewinding with SEEK_SET, "%5d" reads the five characters "01234" and stops before '5'.
    EXPECT_EQ(0, call_int("fseek", {arg_pointer(file), arg_int(0), arg_int(SEEK_SET)}));
    ptr_t number = area(4);
    EXPECT_EQ(1, call_int("fscanf", {arg_pointer(file), arg_pointer(text_area("%5d")), arg_pointer(number)}));
    int32_t value;
    memcpy(&value, native(number), 4);
    EXPECT_EQ(01234, value);  // a leading zero reads as octal
    // The read stopped in mid-file, so end of file is not set.
    EXPECT_EQ(0, call_int("feof", {arg_pointer(file)}));
}

TEST_F(ScriptLibFileTest, FwriteTakesOnlyWhatTheAreaHolds) {
    ptr_t file = open("out.bin", "wb");
    ptr_t source = text_area("abcdefgh");
    ptr_t shorter = {source.p, source.p, source.p + 5};
    // A 5-byte area holds two whole 2-byte elements of the four requested. So "abcd" is written, 2
    // is returned and the access message is logged.
    EXPECT_EQ(2, call_int("fwrite", {arg_pointer(shorter), arg_int(2), arg_int(4), arg_pointer(file)}));
    call_int("fclose", {arg_pointer(file)});
    EXPECT_EQ("abcd", contents("out.bin"));
    EXPECT_EQ("Access beyond array\n", messages());
}

TEST_F(ScriptLibFileTest, SprintfCutsToTheAreaAndTerminates) {
    ptr_t block = area(16);
    memset(native(block), 0x44, 16);
    ptr_t buffer = {block.p, block.p, block.p + 10};
    // The 10-byte area takes 9 characters and the terminator, and 9 is returned rather than the
    // text's full length of 20. Bytes past the area keep 0x44.
    EXPECT_EQ(9, call_int("sprintf", {arg_pointer(buffer), arg_pointer(text_area("%s")),
                                      arg_pointer(text_area("twenty characters!!!"))}));
    EXPECT_EQ("twenty ch", text_at(buffer));
    for (int index = 10; index < 16; index++)
        ASSERT_EQ(0x44, native(block)[index]);

    ptr_t wide = area(512);
    // With the pointer from without_area, the "%300d" output is cut to 254 characters, all spaces.
    EXPECT_EQ(254, call_int("sprintf", {arg_pointer(without_area(wide)), arg_pointer(text_area("%300d")),
                                        arg_int(1)}));
    EXPECT_EQ(std::string(254, ' '), text_at(wide));

    // An empty result still writes the terminator and logs its own message.
    EXPECT_EQ(0, call_int("sprintf", {arg_pointer(buffer), arg_pointer(text_area(""))}));
    EXPECT_EQ("", text_at(buffer));
    EXPECT_EQ("sprintf creating an empty string\n", messages());
}

TEST_F(ScriptLibFileTest, RenameStaysInTheGameDirectory) {
    write_file("old.txt", "o");
    // Both names are confined, so "dir/old.txt" renames old.txt in the game directory. "sub/.."
    // has no file part and is refused with -1, leaving new.txt in place.
    EXPECT_EQ(0, call_int("rename", {arg_pointer(text_area("dir/old.txt")), arg_pointer(text_area("new.txt"))}));
    EXPECT_EQ("o", contents("new.txt"));
    EXPECT_EQ(-1, call_int("rename", {arg_pointer(text_area("new.txt")), arg_pointer(text_area("sub/.."))}));
    EXPECT_TRUE(exists(directory_ + "/new.txt"));

    write_file("other.txt", "t");
    // Under handheld settings, renaming onto an existing file fails and keeps the old contents.
    // Under desktop settings it replaces them.
    ASSERT_TRUE(set_script_stdio_settings(handheld_stdio_settings));
    EXPECT_EQ(-1, call_int("rename", {arg_pointer(text_area("other.txt")), arg_pointer(text_area("new.txt"))}));
    EXPECT_EQ("o", contents("new.txt"));
    ASSERT_TRUE(set_script_stdio_settings(desktop_stdio_settings));
    EXPECT_EQ(0, call_int("rename", {arg_pointer(text_area("other.txt")), arg_pointer(text_area("new.txt"))}));
    EXPECT_EQ("t", contents("new.txt"));
}

TEST_F(ScriptLibFileTest, FreopenConfinesTheNameAndFreesTheSlotWhenItFails) {
    ptr_t file = open("first.txt", "w");
    // freopen keeps the same handle and confines the new name, so the text lands in second.txt.
    val_t again = call("freopen", {arg_pointer(text_area("sub/second.txt")), arg_pointer(text_area("w")),
                                   arg_pointer(file)});
    EXPECT_EQ(file.p, again.p.p);
    call_int("fputs", {arg_pointer(text_area("2")), arg_pointer(file)});
    call_int("fclose", {arg_pointer(file)});
    EXPECT_EQ("2", contents("second.txt"));

    file = open("third.txt", "w");
    // When freopen gets a refused name or fails to open, it returns null and frees the table slot.
    // Afterwards the handle is not recognised and the count is 0.
    EXPECT_EQ(0u, call("freopen", {arg_pointer(text_area("sub/")), arg_pointer(text_area("w")),
                                   arg_pointer(file)}).p.p);
    EXPECT_EQ(0, is_script_file(file));  // a refused name closes the stream, as C's freopen does
    file = open("fourth.txt", "w");
    EXPECT_EQ(0u, call("freopen", {arg_pointer(text_area("missing.txt")), arg_pointer(text_area("r")),
                                   arg_pointer(file)}).p.p);
    EXPECT_EQ(0, is_script_file(file));
    EXPECT_EQ(0, script_open_file_count());
}

}  // namespace

namespace {

class ScriptLibFileRollBackTest : public ScriptLibFileTest {};

// A failed text rolls back the tracked memory allocated since it began; the
// FILE handles of files that stay open must not go with it.
TEST_F(ScriptLibFileRollBackTest, ARollBackLeavesOpenFilesUsable) {
    // The mark taken before fopen lets free_items_between release every tracked item allocated
    // since. The FILE handle must survive that release and must not be handed out again.
    uint32_t mark = next_item_number();
    ptr_t file = open("kept.txt", "w");
    ASSERT_NE(0u, file.p);
    free_items_between(mark, next_item_number());
    EXPECT_EQ(1, is_script_file(file));
    ptr_t block = call("malloc", {arg_int(64)}).p;
    EXPECT_TRUE(block.p + 64 <= file.p || file.ep <= block.p);  // the handle was not handed out again
    EXPECT_EQ(1, call_int("fputs", {arg_pointer(text_area("still")), arg_pointer(file)}));
    EXPECT_EQ(0, call_int("fclose", {arg_pointer(file)}));
    EXPECT_EQ("still", contents("kept.txt"));
    // The block is freed so it does not stay allocated beyond the test.
    call("free", {arg_pointer(block)});
}

}  // namespace
