// Saved-variables files: saving and loading groups, merging, damaged files
// set aside, interrupted saves, the scrambled-strings setting, and the
// bytes of a saved file against hand-laid ones.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/GameFilePath.h"
#include "foundation/ReadingSettings.h"
#include "game/GameControl.h"
#include "game/SavedVariablesFile.h"
#include "game/VariableDeclaration.h"
#include "platform/tvkLog.h"
#include "tests/fixture/SavedVariablesWriter.h"

namespace {

// Answers true for every name; SetUp installs it as the first of the declaration hooks and keeps
// the hooks it replaced, which TearDown puts back.
bool AcceptDeclaration(const char*) { return true; }

// access with F_OK checks only that the path exists, so a folder counts as well as a file; any
// failure, including an unreachable parent, reads as absent.
bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Collects only the bare names of the folder's direct entries into a sorted set, so a test can
// compare a folder's whole contents with one equality; a missing folder makes the iterator throw.
std::set<std::string> DirectoryEntries(const std::string& path) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.insert(entry.path().filename().string());
  return names;
}

// Fields this helper does not set, such as lengthOverride, keep the fixture's defaults.
fixture::SavedVariableRecord Record(const char* name, uint8_t type, int32_t count, const char* group,
                                    const fixture::Bytes& value) {
  fixture::SavedVariableRecord record;
  record.name = name;
  record.type = type;
  record.count = count;
  record.group = group;
  record.value = value;
  return record;
}

// Each test gets a fresh folder as the game's start directory and four variables: score and a
// three-element lives in group A, player and speed in group B, which the tests reach through the
// integer, text and real helpers respectively.
class SavedVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the Xs in place, so the array then holds the created folder's path; a fatal
    // assertion in SetUp stops the test before its body runs.
    char pattern[] = "/tmp/tvk_savedvars_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    SetGameStartDirectory(directory_.c_str());
    previousHooks_ = SetVariableDeclarationHooks({&AcceptDeclaration, nullptr});
    controller_ = new GameControl;
    Declare("score", 0, 0, "A");
    Declare("lives", 0, 3, "A");
    Declare("player", 2, 0, "B");
    Declare("speed", 1, 0, "B");
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, so the controller goes before the hooks and start directory
    // it was made under; the folder path comes from mkdtemp, so quoting it is enough for the shell
    // command.
    delete controller_;
    SetVariableDeclarationHooks(previousHooks_);
    SetGameStartDirectory(nullptr);
    std::string command = "rm -rf '" + directory_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

  // A fatal assertion inside a helper returns only from the helper, so the calling test runs on
  // after a refused declaration.
  void Declare(const char* name, int type, int count, const char* group) {
    ASSERT_TRUE(controller_->DeclareVariable(tvkString(name, 0), type, count, tvkString(group, 0)));
  }
  // Null when the name was never declared; the setters and getters below use the pointer without
  // checking.
  unsigned char* ValueOf(const char* name) {
    const stVarInfo* info = controller_->variables.Find(tvkString(name, 0));
    return info ? info->Value() : nullptr;
  }
  // Array elements lie four bytes apart, so lives index 2 starts at byte 8; memcpy avoids relying
  // on the value's alignment.
  void SetInt(const char* name, int index, int32_t value) { memcpy(ValueOf(name) + 4 * index, &value, 4); }
  int32_t Int(const char* name, int index = 0) {
    int32_t value;
    memcpy(&value, ValueOf(name) + 4 * index, 4);
    return value;
  }
  void SetReal(const char* name, double value) { memcpy(ValueOf(name), &value, 8); }
  double Real(const char* name) {
    double value;
    memcpy(&value, ValueOf(name), 8);
    return value;
  }
  // The text and its terminator are copied to the start of the value; Text reads back up to the
  // first zero byte, so a cleared value reads as "".
  void SetText(const char* name, const char* text) { strcpy(reinterpret_cast<char*>(ValueOf(name)), text); }
  std::string Text(const char* name) { return reinterpret_cast<char*>(ValueOf(name)); }

  // Distinct non-zero values; lives covers a positive, a negative and 70000, which needs more than
  // 16 bits, so an element saved in fewer than four bytes would not come back equal.
  void FillGroups() {
    SetInt("score", 0, 1234);
    SetInt("lives", 0, 3);
    SetInt("lives", 1, -2);
    SetInt("lives", 2, 70000);
    SetText("player", "Ada");
    SetReal("speed", 2.5);
  }
  // The tests expect 0, 0.0 and empty text after this, so a value that survives a load unchanged
  // shows the record was skipped.
  void ZeroAll() { controller_->ClearVariables(); }
  std::string PathOf(const char* name) { return directory_ + "/" + name; }
  // The replacement temporaries of the file present in the folder.
  size_t TemporariesOf(const char* name) {
    // For "save.dat" the prefix is "save.dat.tvktmp"; compare with a length is a starts-with test,
    // and shorter names never match.
    const std::string prefix = std::string(name) + ".tvktmp";
    size_t found = 0;
    for (const std::string& entry : DirectoryEntries(directory_)) found += entry.compare(0, prefix.size(), prefix) == 0;
    return found;
  }

  std::string directory_;
  GameControl* controller_ = nullptr;
  VariableDeclarationHooks previousHooks_;
};

// ClearGame leaves "best" as the only variable, so the file holds one record; 0x01020304 has four
// distinct bytes, so equality with the fixture's independently laid image also checks byte order.
TEST_F(SavedVariables, AFileOfOneVariableHasTheHandLaidBytes) {
  GameControl& game = *controller_;
  game.ClearGame();
  Declare("best", 0, 0, "top");
  SetInt("best", 0, 0x01020304);
  game.SaveVars("hiscore.dat", "top");
  fixture::SavedVariablesFile expected;
  expected.records.push_back(Record("best", 0, 0, "top", fixture::IntegerValue({0x01020304})));
  EXPECT_EQ(fixture::LoadFile(PathOf("hiscore.dat")), fixture::WriteSavedVariables(expected));
}

// The second save merges into the file written by the first, and each load touches only its own
// group's variables.
TEST_F(SavedVariables, TwoGroupsShareAFileAndLoadSeparately) {
  FillGroups();
  controller_->SaveVars("save.dat", "A");
  controller_->SaveVars("save.dat", "B");
  ZeroAll();
  controller_->LoadVars("save.dat", "A");
  EXPECT_EQ(Int("score"), 1234);
  EXPECT_EQ(Int("lives", 0), 3);
  EXPECT_EQ(Int("lives", 1), -2);
  EXPECT_EQ(Int("lives", 2), 70000);
  EXPECT_EQ(Text("player"), "");  // B's stay as they are
  EXPECT_EQ(Real("speed"), 0.0);
  controller_->LoadVars("save.dat", "B");
  EXPECT_EQ(Text("player"), "Ada");
  EXPECT_EQ(Real("speed"), 2.5);
}

// The second save of A must carry over B's stored record, not the changed in-memory "Bob", because
// player belongs to B.
TEST_F(SavedVariables, SavingAGroupAgainReplacesOnlyItsValues) {
  FillGroups();
  controller_->SaveVars("save.dat", "A");
  controller_->SaveVars("save.dat", "B");
  SetInt("score", 0, 99);
  SetText("player", "Bob");
  controller_->SaveVars("save.dat", "A");
  ZeroAll();
  controller_->LoadVars("save.dat", "A");
  controller_->LoadVars("save.dat", "B");
  EXPECT_EQ(Int("score"), 99);
  EXPECT_EQ(Text("player"), "Ada");  // saved before, not since
}

TEST_F(SavedVariables, AHandLaidFileLoadsOnlyMatchingRecordsOfTheGroup) {
  fixture::SavedVariablesFile file;
  file.records.push_back(Record("score", 0, 0, "A", fixture::IntegerValue({77})));
  file.records.push_back(Record("lives", 0, 2, "A", fixture::IntegerValue({5, 6})));  // count changed
  file.records.push_back(Record("player", 2, 0, "A", fixture::StringValue({"Eve"})));  // not in A now
  file.records.push_back(Record("ghost", 0, 0, "A", fixture::IntegerValue({1})));     // not declared
  file.records.push_back(Record("speed", 0, 0, "B", fixture::IntegerValue({1})));     // type changed
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WriteSavedVariables(file)).SaveToFile(PathOf("hand.dat")));
  SetInt("lives", 0, 42);
  controller_->LoadVars("hand.dat", "A");
  EXPECT_EQ(Int("score"), 77);
  // Keeps 42 because the record's count of 2 differs from the declared 3.
  EXPECT_EQ(Int("lives", 0), 42);
  EXPECT_EQ(Text("player"), "");
  // The variable's group decides, not the group its record was saved with.
  controller_->LoadVars("hand.dat", "B");
  // The record's type 0 differs from speed's declared type, so the value stays 0.0 while player's
  // record, saved under A, now loads with B.
  EXPECT_EQ(Real("speed"), 0.0);
  EXPECT_EQ(Text("player"), "Eve");
}

// With no variable in the group the save stops before creating either the file or a temporary.
TEST_F(SavedVariables, AnEmptyGroupWritesNoFile) {
  FillGroups();
  controller_->SaveVars("none.dat", "nobody");
  EXPECT_FALSE(FileExists(PathOf("none.dat")));
  EXPECT_EQ(TemporariesOf("none.dat"), 0u);
}

// Every damaged file is refused, reported, kept aside by the next save, and
// that save writes a good file.
TEST_F(SavedVariables, ADamagedFileIsRefusedSetAsideAndReplacedByAGoodOne) {
  // The image keeps a checksum at bytes 4 to 7 over everything from byte 8 on, so changing bytes
  // 8, 9, 13 or the last one also breaks the checksum; each case must still be refused.
  struct Damage {
    const char* what;
    size_t offset;  // the byte changed; past the end: the last byte
    bool version;   // write version 47 instead
  } damages[] = {
      {"count byte", 8, false},        {"count high byte", 9, false}, {"name byte", 13, false},
      {"last value byte", 100000, false}, {"checksum", 5, false},     {"version", 0, true},
  };
  FillGroups();
  controller_->SaveVars("good.dat", "A");
  fixture::Bytes good = fixture::LoadFile(PathOf("good.dat"));
  ASSERT_GT(good.size(), 20u);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    fixture::Bytes bytes = good;
    if (damage.version) {
      bytes[0] = 47;
    } else {
      // XOR with 0x21 always changes the byte; an offset of 100000 lies past any file here, so
      // that case damages the final value byte.
      bytes[damage.offset < bytes.size() ? damage.offset : bytes.size() - 1] ^= 0x21;
    }
    std::string path = PathOf("save.dat");
    ASSERT_TRUE(fixture::ByteWriter().Raw(bytes).SaveToFile(path));
    ZeroAll();
    tvkLogCapture capture;
    controller_->LoadVars("save.dat", "A");
    EXPECT_EQ(Int("score"), 0);
    EXPECT_EQ(Int("lives", 0), 0);
    EXPECT_TRUE(capture.Contains("GAME", "refused"));

    SetInt("score", 0, 555);
    // This save first moves the damaged file aside byte for byte, then writes a good file in its
    // place.
    controller_->SaveVars("save.dat", "A");
    EXPECT_EQ(fixture::LoadFile(path + ".damaged"), bytes);
    EXPECT_TRUE(capture.Contains("GAME", ".damaged"));
    ZeroAll();
    controller_->LoadVars("save.dat", "A");
    EXPECT_EQ(Int("score"), 555);
    // Removing the set-aside copy lets the next case use ".damaged" again rather than a numbered
    // name.
    ASSERT_EQ(unlink((path + ".damaged").c_str()), 0);
  }
}

TEST_F(SavedVariables, ADamagedFileIsReportedOnceUntilASaveReplacesIt) {
  std::string path = PathOf("once.dat");
  ASSERT_TRUE(fixture::ByteWriter().Text("not a save").SaveToFile(path));
  tvkLogCapture capture;
  // Five loads of the same damaged file must give one warning, not five.
  for (int frame = 0; frame < 5; ++frame) controller_->LoadVars("once.dat", "A");
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "GAME"), 1u);
  controller_->SaveVars("once.dat", "A");  // sets it aside (reported) and saves
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "GAME"), 2u);
  ASSERT_TRUE(fixture::ByteWriter().Text("damaged again").SaveToFile(path));
  controller_->LoadVars("once.dat", "A");
  controller_->LoadVars("once.dat", "A");
  // The save reset the once-only report, so newly damaged bytes warn once more across two loads.
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "GAME"), 3u);
}

// A second set-aside takes the next free name, ".damaged2", and leaves the first copy as it was.
TEST_F(SavedVariables, EarlierDamagedFilesAreNotOverwritten) {
  std::string path = PathOf("save.dat");
  ASSERT_TRUE(fixture::ByteWriter().Text("first").SaveToFile(path));
  controller_->SaveVars("save.dat", "A");
  ASSERT_TRUE(fixture::ByteWriter().Text("second").SaveToFile(path));
  controller_->SaveVars("save.dat", "A");
  EXPECT_EQ(fixture::LoadFile(path + ".damaged"), fixture::ByteWriter().Text("first").Data());
  EXPECT_EQ(fixture::LoadFile(path + ".damaged2"), fixture::ByteWriter().Text("second").Data());
}

TEST_F(SavedVariables, AValueLengthThatDisagreesWithItsSizeIsRefused) {
  fixture::SavedVariablesFile file;
  file.records.push_back(Record("score", 0, 0, "A", fixture::IntegerValue({8})));
  // The record's written length no longer agrees with the four bytes a single integer takes, while
  // the rest of the record and the checksum stay consistent.
  file.records.back().lengthOverride = 2;
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WriteSavedVariables(file)).SaveToFile(PathOf("odd.dat")));
  tvkLogCapture capture;
  controller_->LoadVars("odd.dat", "A");
  EXPECT_EQ(Int("score"), 0);
  EXPECT_TRUE(capture.Contains("GAME", "value length"));
}

// Answering false at the replacement checkpoint stops each save after its temporary is written;
// the test then finds the old file unchanged and one temporary left.
bool StopBeforeRename(const char*) { return false; }

TEST_F(SavedVariables, ASaveInterruptedAfterTheTemporaryWriteLeavesTheOldFile) {
  FillGroups();
  controller_->SaveVars("save.dat", "A");
  fixture::Bytes before = fixture::LoadFile(PathOf("save.dat"));
  SetInt("score", 0, 1);
  FileReplacementCheckpoint previous = SetFileReplacementCheckpoint(&StopBeforeRename);
  controller_->SaveVars("save.dat", "A");
  controller_->SaveVars("save.dat", "B");
  SetFileReplacementCheckpoint(previous);
  EXPECT_EQ(fixture::LoadFile(PathOf("save.dat")), before);
  // The second interrupted save removed the first one's temporary.
  EXPECT_EQ(TemporariesOf("save.dat"), 1u);
  ZeroAll();
  controller_->LoadVars("save.dat", "A");
  EXPECT_EQ(Int("score"), 1234);
  // The next save goes through and takes the leftover temporary's place.
  SetInt("score", 0, 2);
  controller_->SaveVars("save.dat", "A");
  EXPECT_EQ(TemporariesOf("save.dat"), 0u);
  ZeroAll();
  controller_->LoadVars("save.dat", "A");
  EXPECT_EQ(Int("score"), 2);
}

// Two programs of one game saving one large group to one file in a loop:
// the file is always one whole save of one of them (its bytes laid by
// hand, checksum included), no save fails, nothing is set aside.
TEST_F(SavedVariables, TwoProcessesSavingOneFileLeaveOneWholeSaveAndSetNothingAside) {
  // 1 << 18 longs is 262,144 × 4 bytes, one MiB of value.
  const int32_t kLongs = 1 << 18;  // a 1 MB value
  const auto kRun = std::chrono::milliseconds(1500);
  Declare("history", 0, kLongs, "G");
  std::vector<fixture::Bytes> wholeSaves;
  std::vector<pid_t> savers;
  for (int32_t mark = 1; mark <= 2; ++mark) {
    fixture::SavedVariablesFile expected;
    // Both expected images are built before forking, so the parent can recognise either child's
    // whole save.
    expected.records.push_back(Record("history", 0, kLongs, "G", fixture::IntegerValue(std::vector<int32_t>(kLongs, mark))));
    wholeSaves.push_back(fixture::WriteSavedVariables(expected));
    // The child gets a copy of the controller and its variables, so each child's mark lives only
    // in its own memory.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit status: 0 when no save said a word, 1 otherwise.
      for (int32_t i = 0; i < kLongs; ++i) SetInt("history", i, mark);
      tvkLogCapture capture(false);
      auto end = std::chrono::steady_clock::now() + kRun;
      while (std::chrono::steady_clock::now() < end) controller_->SaveVars("save.dat", "G");
      // _exit skips destructors and the fixture's TearDown in the child, so only the parent
      // removes the shared folder.
      _exit(capture.Count(TVK_LOG_WARNING) + capture.Count(TVK_LOG_ERROR) == 0 ? 0 : 1);
    }
    savers.push_back(child);
  }
  size_t partial = 0;
  auto end = std::chrono::steady_clock::now() + kRun;
  while (std::chrono::steady_clock::now() < end) {
    fixture::Bytes now = fixture::LoadFile(PathOf("save.dat"));
    // An empty read, as before either child's first save, is not counted; any other content must
    // equal one whole save.
    partial += !now.empty() && now != wholeSaves[0] && now != wholeSaves[1];
    usleep(2000);
  }
  for (pid_t child : savers) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saver " << child << " reported a failure";
  }
  EXPECT_EQ(partial, 0u);
  fixture::Bytes last = fixture::LoadFile(PathOf("save.dat"));
  EXPECT_TRUE(last == wholeSaves[0] || last == wholeSaves[1]);
  // Only save.dat remains: no temporaries and no set-aside files.
  EXPECT_EQ(DirectoryEntries(directory_), std::set<std::string>{"save.dat"});
}

TEST_F(SavedVariables, TheScrambledSettingIsTheSameAfterwardsAndDoesNotChangeTheFile) {
  FillGroups();
  for (bool setting : {false, true}) {
    SCOPED_TRACE(setting);
    // Removing the file first makes each round's B save merge into a file written under that
    // round's setting.
    unlink(PathOf("save.dat").c_str());
    SetStringsScrambled(setting);
    controller_->SaveVars("save.dat", "A");
    EXPECT_EQ(AreStringsScrambled(), setting);
    controller_->SaveVars("save.dat", "B");  // reads the file back to merge
    EXPECT_EQ(AreStringsScrambled(), setting);
    ZeroAll();
    controller_->LoadVars("save.dat", "A");
    controller_->LoadVars("save.dat", "B");
    EXPECT_EQ(AreStringsScrambled(), setting);
    EXPECT_EQ(Int("lives", 2), 70000);
    EXPECT_EQ(Text("player"), "Ada");
  }
  // Puts the setting back so later tests start with strings not scrambled.
  SetStringsScrambled(false);
}

// Only a name's file part counts, in the game's directory, whatever its
// directory part; a file part that names no file is refused, once in the
// log for each save or load. The game's directory lies one level down here,
// so that anything written beside it would show.
TEST_F(SavedVariables, NamesSaveAndLoadTheirFilePartInTheGameDirectory) {
  // Files written beside the game folder would appear in the outer folder, which the end checks
  // holds only "game".
  const std::string game = directory_ + "/game";
  ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
  SetGameStartDirectory(game.c_str());
  struct {
    std::string name;
    const char* landsAs;  // null: refused
  } cases[] = {{"../escape.dat", "escape.dat"},
               {directory_ + "/absolute.dat", "absolute.dat"},
               {"/tmp/elsewhere.dat", "elsewhere.dat"},
               {"C:\\games\\save.dat", "save.dat"},
               {"saves/..\\mixed.dat", "mixed.dat"},
               {"", nullptr},
               {"..", nullptr},
               {"saves\\", nullptr},
               {"saves/.", nullptr}};
  for (const auto& c : cases) {
    FillGroups();
    tvkLogCapture capture;
    controller_->SaveVars(c.name.c_str(), "A");
    ZeroAll();
    controller_->LoadVars(c.name.c_str(), "A");
    if (!c.landsAs) {
      // A refused name gives one FILE warning for the save and one for the load, quoting the name.
      EXPECT_EQ(capture.Count(TVK_LOG_WARNING), 2u) << c.name;
      EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "FILE"), 2u) << c.name;
      EXPECT_TRUE(capture.Contains("FILE", ("\"" + c.name + "\"").c_str())) << c.name;
      EXPECT_EQ(Int("score"), 0) << c.name;
      continue;
    }
    EXPECT_EQ(capture.Count(TVK_LOG_WARNING), 0u) << c.name;
    EXPECT_TRUE(FileExists(game + "/" + c.landsAs)) << c.name;
    EXPECT_EQ(Int("score"), 1234) << c.name;
    EXPECT_EQ(Int("lives", 2), 70000) << c.name;
  }
  EXPECT_EQ(DirectoryEntries(directory_), std::set<std::string>{"game"});
  EXPECT_EQ(DirectoryEntries(game),
            (std::set<std::string>{"escape.dat", "absolute.dat", "elsewhere.dat", "save.dat", "mixed.dat"}));
}

TEST_F(SavedVariables, MoreRecordsThanTheCountFieldHoldsAreNotSaved) {
  FillGroups();
  controller_->SaveVars("many.dat", "A");
  fixture::Bytes before = fixture::LoadFile(PathOf("many.dat"));
  // These 0x10000 names bring group A to 65,538 records, more than the two bytes at offsets 8 and
  // 9 of the image can count.
  for (int i = 0; i < 0x10000; ++i) {
    std::string name = "v" + std::to_string(i);
    ASSERT_TRUE(controller_->DeclareVariable(tvkString(name.c_str(), 0), 0, 0, tvkString("A", 0)));
  }
  tvkLogCapture capture;
  controller_->SaveVars("many.dat", "A");  // 65,538 records in all
  EXPECT_TRUE(capture.Contains("GAME", "do not fit"));
  // The refused save leaves the earlier file byte for byte.
  EXPECT_EQ(fixture::LoadFile(PathOf("many.dat")), before);
}

TEST_F(SavedVariables, AMissingFileChangesNothingAndSaysNothing) {
  FillGroups();
  tvkLogCapture capture;
  controller_->LoadVars("absent.dat", "A");
  EXPECT_EQ(Int("score"), 1234);
  // A missing file is not damage: no log entry at all, unlike the damaged-file cases.
  EXPECT_EQ(capture.Entries().size(), 0u);
}

// The file image functions against the independent writer and CRC.
TEST(SavedVariablesImage, ParsesHandLaidFilesAndRefusesEveryCut) {
  fixture::SavedVariablesFile file;
  file.records.push_back(Record("a", 0, 0, "g", fixture::IntegerValue({-1})));
  file.records.push_back(Record("names", 2, 2, "", fixture::StringValue({"x", "yz"})));
  fixture::Bytes bytes = fixture::WriteSavedVariables(file);
  std::vector<stVarInfo> records;
  std::string refusal;
  ASSERT_TRUE(ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) << refusal;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[1].name == "names");
  // Two strings of type 2 take 512 bytes, 256 each, so byte 256 is the first letter of "yz".
  EXPECT_EQ(records[1].size, 512u);
  EXPECT_EQ(records[1].Value()[256], 'y');
  // Every shorter image, with a correct checksum, is refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    fixture::Bytes shorter(bytes.begin(), bytes.begin() + cut);
    if (cut >= 8) {
      uint32_t crc = fixture::ReferenceCrc32(shorter.data() + 8, shorter.size() - 8);
      for (int i = 0; i < 4; ++i) shorter[4 + i] = uint8_t(crc >> (8 * i));
    }
    EXPECT_FALSE(ParseSavedVariables(shorter.data(), shorter.size(), records, refusal)) << cut;
  }
}

}  // namespace
