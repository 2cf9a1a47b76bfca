// Large saved-variables files: a load or a save never holds the file whole
// (the peak resident memory of a child process that does one, against a
// child that loads a tiny file), and a save stopped part-way leaves the old
// file whole and no temporary file behind.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "game/SavedVariablesFile.h"
#include "game/VariableDeclaration.h"
#include "platform/tvkLog.h"
#include "tests/fixture/SavedVariablesWriter.h"

namespace {

bool AcceptDeclaration(const char*) { return true; }

// The large value: 12 MiB of longs, each a function of its index.
const int32_t kBigLongs = 3 << 20;
int32_t BigAt(int32_t index) { return int32_t(uint32_t(index) * 2654435761u + 17u); }

fixture::Bytes BigValue(int32_t longs) {
  fixture::Bytes bytes(size_t(longs) * 4);
  for (int32_t i = 0; i < longs; ++i) {
    uint32_t value = uint32_t(BigAt(i));
    for (int b = 0; b < 4; ++b) bytes[size_t(i) * 4 + b] = uint8_t(value >> (8 * b));
  }
  return bytes;
}

fixture::SavedVariableRecord Record(const char* name, int32_t count, const char* group, const fixture::Bytes& value) {
  fixture::SavedVariableRecord record;
  record.name = name;
  record.count = count;
  record.group = group;
  record.value = value;
  return record;
}

struct ChildPeak {
  long peakKb;
  int status;
};

// Runs the step in a child process: its peak resident memory, and whether
// the step answered true (exit status 0).
ChildPeak PeakOfChild(const std::function<bool()>& step) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(step() ? 0 : 1);
  int status = -1;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {-1, -1};
  return {usage.ru_maxrss, status};
}

class SavedVariablesStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvk_savedstream_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    SetGameStartDirectory(directory_.c_str());
    previousHooks_ = SetVariableDeclarationHooks({&AcceptDeclaration, nullptr});
  }
  void TearDown() override {
    delete controller_;
    SetVariableDeclarationHooks(previousHooks_);
    SetGameStartDirectory(nullptr);
    EXPECT_EQ(system(("rm -rf '" + directory_ + "'").c_str()), 0);
  }

 public:
  // Reached by the cases' steps.

  void NewGame() {
    delete controller_;
    controller_ = new GameControl;
  }
  void Declare(const char* name, int type, int count, const char* group) {
    ASSERT_TRUE(controller_->DeclareVariable(tvkString(name, 0), type, count, tvkString(group, 0)));
  }
  int32_t* Longs(const char* name) {
    const stVarInfo* info = controller_->variables.Find(tvkString(name, 0));
    return info ? reinterpret_cast<int32_t*>(info->Value()) : nullptr;
  }
  std::string PathOf(const char* name) const { return directory_ + "/" + name; }
  // The replacement temporaries of the file present in the folder.
  size_t TemporariesOf(const char* name) const {
    const std::string prefix = std::string(name) + ".tvktmp";
    size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      found += entry.path().filename().string().compare(0, prefix.size(), prefix) == 0;
    return found;
  }
  bool Write(const char* name, const fixture::Bytes& bytes) {
    fixture::ByteWriter writer;
    writer.Raw(bytes);
    return writer.SaveToFile(PathOf(name));
  }

  std::string directory_;
  GameControl* controller_ = nullptr;
  VariableDeclarationHooks previousHooks_;
};

// Over the tiny file's load, a load or save of the large file may add a few
// slices of work, far below the 12 MiB value; holding the file whole adds
// the file and a copy of each value (24 MiB or more).
const long kSlackKb = 8 << 10;
const long kBigKb = long(kBigLongs) * 4 / 1024;

TEST_F(SavedVariablesStreaming, ALargeFileIsNeverHeldWhole) {
  fixture::SavedVariablesFile small;
  small.records.push_back(Record("score", 0, "A", fixture::IntegerValue({5})));
  fixture::SavedVariablesFile big;
  big.records.push_back(Record("big", kBigLongs, "G", BigValue(kBigLongs)));
  big.records.push_back(Record("tail", 0, "G", fixture::IntegerValue({99})));
  ASSERT_TRUE(Write("small.dat", fixture::WriteSavedVariables(small)));
  // The save, the last case, is the only one that changes it.
  ASSERT_TRUE(Write("big.dat", fixture::WriteSavedVariables(big)));
  big.records.clear();

  struct Case {
    const char* what;
    bool declareBig;      // the game has "big", so a load of "G" fills it
    long mostOverTinyKb;  // above the tiny file's load
    std::function<bool(SavedVariablesStreaming&)> step;
  };
  const Case cases[] = {
      {"a load whose records no variable of the game takes", false, kSlackKb,
       [](SavedVariablesStreaming& t) {
         t.controller_->LoadVars("big.dat", "G");
         return true;
       }},
      {"a load into the large variable", true, kBigKb + kSlackKb,
       [](SavedVariablesStreaming& t) {
         t.controller_->LoadVars("big.dat", "G");
         int32_t* values = t.Longs("big");
         for (int32_t i : {0, 1, 262143, 262144, kBigLongs / 2, kBigLongs - 1})
           if (values[i] != BigAt(i)) return false;
         return *t.Longs("tail") == 99;
       }},
      {"a save of another group over the large file", false, kSlackKb,
       [](SavedVariablesStreaming& t) {
         *t.Longs("score") = 1234;
         t.controller_->SaveVars("big.dat", "A");
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewGame();
    Declare("score", 0, 0, "A");
    if (c.declareBig) {
      Declare("big", 0, kBigLongs, "G");
      Declare("tail", 0, 0, "G");
    }
    ChildPeak tiny = PeakOfChild([this] {
      controller_->LoadVars("small.dat", "A");
      return true;
    });
    ChildPeak large = PeakOfChild([&] { return c.step(*this); });
    ASSERT_EQ(tiny.status, 0);
    ASSERT_EQ(large.status, 0);
    EXPECT_LT(large.peakKb - tiny.peakKb, c.mostOverTinyKb) << large.peakKb << " kB against " << tiny.peakKb;
  }

  // The save kept the large value byte for byte and added the score.
  fixture::Bytes saved = fixture::LoadFile(PathOf("big.dat"));
  std::vector<stVarInfo> records;
  std::string refusal;
  ASSERT_TRUE(ParseSavedVariables(saved.data(), saved.size(), records, refusal)) << refusal;
  ASSERT_EQ(records.size(), 3u);
  fixture::Bytes value = BigValue(kBigLongs);
  int found = 0;
  for (const stVarInfo& record : records) {
    if (record.name == "big") {
      ++found;
      ASSERT_EQ(record.size, value.size());
      EXPECT_EQ(memcmp(record.Value(), value.data(), value.size()), 0);
    } else if (record.name == "score") {
      ++found;
      EXPECT_EQ(*reinterpret_cast<const int32_t*>(record.Value()), 1234);
    }
  }
  EXPECT_EQ(found, 2);
}

// The work report that asks the save to stop once this many bytes were
// reported.
uint64_t gStopAt = 0;
uint64_t gReported = 0;
bool StopAtMark(uint64_t bytes) {
  gReported += bytes;
  return gReported >= gStopAt;
}

TEST_F(SavedVariablesStreaming, ASaveStoppedPartWayLeavesTheOldFileWhole) {
  const int32_t longs = 3 << 19;  // 6 MiB: six slices
  NewGame();
  Declare("big", 0, longs, "G");
  Declare("score", 0, 0, "G");
  int32_t* big = Longs("big");
  for (int32_t i = 0; i < longs; ++i) big[i] = BigAt(i);
  *Longs("score") = 1;
  controller_->SaveVars("save.dat", "G");
  const fixture::Bytes before = fixture::LoadFile(PathOf("save.dat"));
  ASSERT_GT(before.size(), size_t(longs) * 4);
  for (int32_t i = 0; i < longs; ++i) big[i] = -BigAt(i);
  *Longs("score") = 2;

  // The old file's checksum pass reports its bytes after the first 8; the
  // write then reports the new values slice by slice.
  const uint64_t checked = before.size() - 8;
  const uint64_t values = uint64_t(longs) * 4 + 4;
  struct Case {
    const char* what;
    uint64_t stopAt;
  };
  const Case cases[] = {
      {"in the old file's checksum pass", 1},
      {"at the first slice written", checked + 1},
      {"in the middle of the large value", checked + 3 * (1 << 20) + 1},
      {"at the last value written", checked + values},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvkLogCapture capture;
    gReported = 0;
    gStopAt = c.stopAt;
    SavedVariablesWork previous = SetSavedVariablesWorkReport(&StopAtMark);
    controller_->SaveVars("save.dat", "G");
    SetSavedVariablesWorkReport(previous);
    EXPECT_GE(gReported, c.stopAt);
    EXPECT_TRUE(fixture::LoadFile(PathOf("save.dat")) == before);
    EXPECT_EQ(TemporariesOf("save.dat"), 0u);
    EXPECT_TRUE(capture.Contains("GAME", "stopped part-way"));
  }

  // Not stopped, the same save replaces the file.
  gReported = 0;
  gStopAt = UINT64_MAX;
  SavedVariablesWork previous = SetSavedVariablesWorkReport(&StopAtMark);
  controller_->SaveVars("save.dat", "G");
  SetSavedVariablesWorkReport(previous);
  EXPECT_EQ(gReported, checked + values);
  fixture::Bytes after = fixture::LoadFile(PathOf("save.dat"));
  EXPECT_EQ(after.size(), before.size());
  EXPECT_FALSE(after == before);
  for (int32_t i = 0; i < longs; ++i) big[i] = 0;
  controller_->LoadVars("save.dat", "G");
  EXPECT_EQ(Longs("big")[longs - 1], -BigAt(longs - 1));
  EXPECT_EQ(*Longs("score"), 2);
}

}  // namespace
