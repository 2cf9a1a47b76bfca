// Functions that outlive the game which compiled them. A game's declaration
// texts stay in the interpreter when it loads another game, while its
// variables go: such a function names the variables it was compiled
// against, and must reach the objects of those names in the game now
// played, or none, never an object that took over their memory.
//
// Game one declares the variables and functions, sets its values through
// them (a packed game compiles its global code when a script first needs
// it) and loads game two; game two declares thirty other variables first,
// sets them all, then calls the functions. The expected values follow from
// the scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "game/GameControl.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kOthers = 30;  // w0 .. w29, declared before anything else

fixture::VariableSpec Long(const std::string& name, uint32_t count = 0) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = kIntegerVariable;
  spec.count = count;
  spec.size = 4 * (count ? count : 1);
  spec.group = "g";
  return spec;
}

fixture::VariableSpec Text(const std::string& name) {
  fixture::VariableSpec spec;
  spec.name = name;
  spec.type = kStringVariable;
  spec.count = 0;
  spec.size = kScriptTextLength;
  spec.group = "g";
  return spec;
}

// A game whose box runs the script when it is created.
fixture::GameSpec GameRunning(const std::string& script, const std::vector<fixture::VariableSpec>& variables,
                              const std::vector<std::string>& declarations) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, e2e::kGreen)});
  spec.variables = variables;
  spec.declarations = declarations;
  spec.scripts.push_back({"onCreate", script, {}});
  fixture::ActionTable table;
  table.name = "box";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("onCreate").Data());
  spec.actions.push_back(table);
  return spec;
}

// The w variables first, then the ones given.
std::vector<fixture::VariableSpec> OthersThen(const std::vector<fixture::VariableSpec>& more) {
  std::vector<fixture::VariableSpec> variables;
  for (int i = 0; i < kOthers; ++i) variables.push_back(Long("w" + std::to_string(i)));
  variables.insert(variables.end(), more.begin(), more.end());
  return variables;
}

// Sets every w to 1000 + its number.
std::string SetOthers() {
  std::string script;
  for (int i = 0; i < kOthers; ++i) script += "w" + std::to_string(i) + " = " + std::to_string(1000 + i) + "; ";
  return script;
}

// The game variables of the game played, read after every frame: integer
// values by name, text values by name.
struct Values {
  std::map<std::string, std::vector<int32_t>> integers;
  std::map<std::string, std::string> texts;
};

void ReadVariables(int, void* context) {
  Values* values = static_cast<Values*>(context);
  values->integers.clear();
  values->texts.clear();
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(TheGameControl()->variables);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& variable = it.Value();
    tvkString name = variable.name;
    const unsigned char* bytes = variable.Value();
    if (!bytes) continue;
    if (variable.type == kStringVariable) {
      values->texts[name.GetCharBuf()] = std::string(reinterpret_cast<const char*>(bytes),
                                                     strnlen(reinterpret_cast<const char*>(bytes), variable.size));
      continue;
    }
    std::vector<int32_t>& cells = values->integers[name.GetCharBuf()];
    for (uint32_t at = 0; at + 4 <= variable.size; at += 4) {
      int32_t cell;
      memcpy(&cell, bytes + at, 4);
      cells.push_back(cell);
    }
  }
}

class FunctionsAcrossGamesTest : public ::testing::Test {
 protected:
  // Writes both games (game one loads game two), plays game one and
  // returns what game two's variables hold after a few frames.
  Values Play(fixture::GameSpec first, const std::string& firstScript, const fixture::GameSpec& second) {
    std::string secondPath = e2e::WriteGame(second, "across_second");
    first.scripts[0].text = firstScript + " LoadGame(\"" + secondPath + "\");";
    std::string firstPath = e2e::WriteGame(first, "across_first");
    Values values;
    run_ = e2e::PlayGame(firstPath, 6, {}, {}, ReadVariables, &values);
    EXPECT_TRUE(run_.opened) << run_.output;
    EXPECT_EQ(run_.framesRun, 6);
    return values;
  }

  static void ExpectOthersKept(const Values& values) {
    for (int i = 0; i < kOthers; ++i) {
      std::string name = "w" + std::to_string(i);
      ASSERT_EQ(values.integers.count(name), 1u) << name;
      EXPECT_EQ(values.integers.at(name), std::vector<int32_t>{1000 + i}) << name;
    }
  }

  harness::RunResult run_;
};

// Game one: its variables, declaration texts and a named code (a packed game
// compiles its declaration texts together with its named codes).
fixture::GameSpec FirstGame(const std::vector<fixture::VariableSpec>& variables,
                            const std::vector<std::string>& declarations) {
  fixture::GameSpec spec = GameRunning("", variables, declarations);
  spec.globalCodes.push_back({"helpers", "long twice(long n) { return 2 * n; }", {}});
  return spec;
}

const std::vector<std::string> kAccessors = {
    "long getv(void) { return v; }",
    "void setv(long n) { v = n; }",
    // Reaches v through the two others only.
    "long doublev(void) { setv(getv() * 2); return getv(); }",
    "long geta(long i) { return a[i]; }",
    "void seta(long i, long n) { a[i] = n; }",
    "void sets(char *t) { strcpy(s, t); }",
    "void place(long at) { box.x = at; }",
};

const std::vector<fixture::VariableSpec> kFirstVariables = {Long("v"), Long("a", 4), Text("s")};
const char* const kFirstScript = "setv(1234); seta(1, geta(0) + 5); sets(\"first\"); place(3);";

struct Case {
  const char* what;
  std::vector<fixture::VariableSpec> secondVariables;  // after w0 .. w29
  std::string secondScript;                           // after the w are set
  std::map<std::string, std::vector<int32_t>> integers;
  std::map<std::string, std::string> texts;
};

// The games first: game one's functions reach game two's v.
TEST_F(FunctionsAcrossGamesTest, FunctionsOfTheFirstGameReachTheObjectsOfTheirNamesInTheSecond) {
  const Case cases[] = {
      {"the issue's games", {Long("v"), Long("seen")}, "v = 7; setv(424242); seen = getv();",
       {{"v", {424242}}, {"seen", {424242}}}, {}},
      {"through other functions", {Long("v"), Long("seen")}, "v = 21; seen = doublev();",
       {{"v", {42}}, {"seen", {42}}}, {}},
      {"an array and a text", {Long("a", 4), Text("s"), Long("seen")},
       "a[0] = 3; seta(2, 55); seen = geta(0); sets(\"second\");",
       {{"a", {3, 0, 55, 0}}, {"seen", {3}}}, {{"s", "second"}}},
      // Both games have an actor "box".
      {"an actor", {Long("seen")}, "place(40); seen = box.x;", {{"seen", {40}}}, {}},
      // The element past game two's smaller array is refused, which ends
      // the script.
      {"a smaller array", {Long("a", 2), Long("seen")}, "seta(1, 8); seen = geta(1); seta(2, 9); seen = 99;",
       {{"a", {0, 8}}, {"seen", {8}}}, {}},
      // Game two has no v: the function meets no object, writes nothing and
      // ends the script.
      {"no such name", {Long("seen")}, "seen = 5; setv(424242); seen = 6;", {{"seen", {5}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::GameSpec first = FirstGame(kFirstVariables, kAccessors);
    fixture::GameSpec second = GameRunning(SetOthers() + c.secondScript, OthersThen(c.secondVariables), {});
    Values values = Play(first, kFirstScript, second);
    for (const auto& expected : c.integers) {
      ASSERT_EQ(values.integers.count(expected.first), 1u) << expected.first << "\n" << run_.output;
      EXPECT_EQ(values.integers[expected.first], expected.second) << expected.first;
    }
    for (const auto& expected : c.texts) EXPECT_EQ(values.texts[expected.first], expected.second) << expected.first;
    ExpectOthersKept(values);
    // Nothing but the variables named: game two declares no other.
    EXPECT_EQ(values.integers.size() + values.texts.size(), size_t(kOthers) + c.secondVariables.size());
  }
}

}  // namespace
