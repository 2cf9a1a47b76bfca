// What the interpreter warns of in a game's texts that compile: the author
// reads it in the log, at the warning level, once for each text, however
// often the text is compiled again. The game here loads itself again every
// frame, so that its global code and its action script compile anew on
// every load.
#include <gtest/gtest.h>

#include <string>

#include "actors/ActionKinds.h"
#include "game/stVarInfo.h"
#include "platform/tvkLog.h"
#include "script/CompileWarnings.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kFrames = 6;

// A second prototype of a builtin: the interpreter takes it with a warning.
const char* const kGlobalCode = "int strlen(int x);\nint twice(int n) { return 2 * n; }\n";
// The statement after the return is never reached.
const char* const kLoadingScript = "score = twice(21);\nLoadGame(\"%s\");\nreturn;\nscore = 0;\n";

std::string ScriptLoading(const std::string& path) {
  std::string text = kLoadingScript;
  size_t at = text.find("%s");
  return text.replace(at, 2, path);
}

// The green box runs the script when it is created, each time the game loads.
fixture::GameSpec SelfLoadingGame(const std::string& path) {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(ScriptLoading(path), "onCreate");
  fixture::VariableSpec score;
  score.name = "score";
  score.type = kIntegerVariable;
  score.count = 0;  // a plain variable, not an array of one
  score.group = "g";
  spec.variables = {score};
  spec.globalCodes.push_back({"helpers", kGlobalCode, {}});
  return spec;
}

// Warning entries of the SCRIPT tag that hold the text.
int WarningsHolding(const tvkLogCapture& log, const std::string& text) {
  int count = 0;
  for (const tvkLogEntry& entry : log.Entries())
    if (entry.level == TVK_LOG_WARNING && entry.tag == "SCRIPT" &&
        entry.text.find(text) != std::string::npos)
      ++count;
  return count;
}

TEST(CompileWarningsGame, EachTextsWarningsAreLoggedOnceAtTheWarningLevel) {
  CompileWarnings::Forget();
  std::string path = ::testing::TempDir() + "compile-warnings.game";
  fixture::GameSpec spec = SelfLoadingGame(path);
  ASSERT_EQ(e2e::WriteGame(spec, "compile-warnings"), path);
  tvkLogCapture log(true);
  harness::RunResult run = e2e::PlayGame(path, kFrames);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(run.framesRun, kFrames);
  // The game did load itself again, each load compiling both texts anew.
  int loads = 0;
  for (const tvkLogEntry& entry : log.Entries())
    loads += entry.text.find("playing " + path) != std::string::npos;
  EXPECT_GE(loads, 3);
  // Line 1 of the global code; line 4 of the action script.
  EXPECT_EQ(WarningsHolding(log, "2nd prototype for builtin -> strlen"), 1);
  EXPECT_EQ(WarningsHolding(log, "\"helpers\""), 1);
  EXPECT_EQ(WarningsHolding(log, "Unreachable code at line 4"), 1);
  // Both texts compiled: nothing says otherwise.
  EXPECT_EQ(WarningsHolding(log, "does not compile"), 0);
}

}  // namespace
