// Under a file-size limit (`ulimit -f`) smaller than a save, each program
// that plays a game (both players, tvk-headless) plays on: the save fails
// as any failed write does, said once with the host's reason ("File too
// large"), its temporary gone and the old file as it was, and a script's
// fwrite past the limit comes back short. Ended by SIGXFSZ, a program would
// say nothing and leave its temporary.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/SavedVariablesWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/players/QuittablePrograms.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::kPrograms;
using players::Program;

const unsigned long kLimit = 300000;
// 400,000 bytes of value: the save does not fit under the limit.
const uint32_t kHistoryLongs = 100000;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

size_t TemporariesIn(const std::string& folder) {
  size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found += entry.path().filename().string().find(".tvktmp.") != std::string::npos;
  return found;
}

class FileSizeLimit : public players::GameFolderTest {
 protected:
  FileSizeLimit() : GameFolderTest("file-size-limit") {}
};

TEST_F(FileSizeLimit, ASaveAndAWritePastTheLimitFailAndTheGamePlaysOn) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(
      "FILE *out; FILE *said; int wrote;\n"
      "score = 7;\n"
      "saveVars(\"save.dat\", \"grp\");\n"
      "out = fopen(\"big.bin\", \"wb\");\n"
      "wrote = fwrite(history, 1, sizeof(history), out);\n"
      "fclose(out);\n"
      "said = fopen(\"wrote.txt\", \"w\"); fprintf(said, \"%d\", wrote); fclose(said);\n" +
      players::kSaysItRuns);
  for (const auto& variable : {std::make_pair("score", 0u), std::make_pair("history", kHistoryLongs)}) {
    fixture::VariableSpec spec1;
    spec1.name = variable.first;
    spec1.type = 0;
    spec1.count = variable.second;
    spec1.size = 4 * (variable.second ? variable.second : 1);
    spec1.group = "grp";
    spec.variables.push_back(spec1);
  }
  fixture::GameFileWriter writer;
  writer.Game(spec);
  ASSERT_TRUE(writer.WriteTo(PathOf("limit.dat")));
  // The old file: the score alone, well under the limit.
  fixture::SavedVariablesFile oldFile;
  fixture::SavedVariableRecord score;
  score.name = "score";
  score.group = "grp";
  score.value = fixture::IntegerValue({3});
  oldFile.records.push_back(score);
  const fixture::Bytes old = fixture::WriteSavedVariables(oldFile);

  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ASSERT_TRUE(fixture::ByteWriter().Raw(old).SaveToFile(PathOf("save.dat")));
    std::remove(PathOf("big.bin").c_str());
    std::remove(PathOf("wrote.txt").c_str());
    ChildRun run = players::QuitOnceRunning(program, "./limit.dat", directory_, 100, 60);
    run.fileSizeLimit = kLimit;
    // The tool plays on until the quit, as the players do.
    if (program.headless) run.argv.back() = "10000000";
    ChildOutcome outcome = players::RunChild(run);
    ASSERT_GE(outcome.secondsFromQuitToEnd, 0) << "the script never said it runs: signal " << outcome.signal << "\n"
                                               << outcome.err.substr(0, 2000);
    players::ExpectQuitExit(outcome, players::QuitExitCode(program));
    EXPECT_EQ(Occurrences(outcome.err, "not saved"), 1u) << outcome.err.substr(0, 2000);
    EXPECT_EQ(Occurrences(outcome.err, std::string("(") + strerror(EFBIG) + ")"), 1u) << outcome.err.substr(0, 2000);
    EXPECT_NE(outcome.err.find("save.dat\" not saved"), std::string::npos) << outcome.err.substr(0, 2000);
    EXPECT_TRUE(fixture::LoadFile(PathOf("save.dat")) == old) << "the old file changed";
    EXPECT_EQ(TemporariesIn(directory_), 0u);
    // The script's write stopped at the limit, and said so.
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.bin")), kLimit);
    std::ifstream said(PathOf("wrote.txt"));
    long wrote = -1;
    said >> wrote;
    EXPECT_GE(wrote, 0);
    EXPECT_LT(wrote, long(kHistoryLongs * 4));
  }
}

}  // namespace
