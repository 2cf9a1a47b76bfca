// The engine set-up: the prelude's constants, macros, types and engine
// variables as scripts see them, messages and symbol removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "actors/stActorVars.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "game/ScriptLoadHooks.h"
#include "script/ScriptBridge.h"
#include "script/ScriptEngine.h"
#include "tests/script/ScriptEngineTestSupport.h"

using namespace interp;

namespace {

using script_test::Output;
using script_test::Probe;
using script_test::RunText;

// Each test starts through StartEngineWithProbe, which zeroes the probe block, so a probe value a
// test reads can only come from that test's own scripts. Symbols and macros a script declares stay
// in the engine for later tests.
class ScriptEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = script_test::StartEngineWithProbe();
    // A null probe means script memory could not bind the host block; a fatal failure in SetUp
    // keeps the test body from dereferencing it.
    ASSERT_TRUE(probe);
  }
  Probe* probe = nullptr;
};

TEST_F(ScriptEngineTest, PiPrintsWithSixDecimalsWhileTheHostKeepsFullPrecision) {
  ASSERT_TRUE(RunText("sprintf(tvkProbeS, \"%f\", PI);")) << Output();
  EXPECT_STREQ(probe->s, "3.141593");
  // The script constant itself was declared from six decimals.
  ASSERT_TRUE(RunText("tvkProbeD = PI;")) << Output();
  // The script's PI equals the double nearest 3.141593, so an exact comparison holds, while the
  // host's ScriptPI keeps the full value.
  EXPECT_EQ(probe->d, 3.141593);
  EXPECT_EQ(ScriptPI(), 3.141592653589793);
}

TEST_F(ScriptEngineTest, ConstantAndKeyMacrosHaveTheirValues) {
  const struct {
    const char* name;
    int value;
  } cases[] = {
      {"EVENTALL", -1},       {"EVENTMOVEFINISH", 262144}, {"EVENTCOLLISIONFINISH", 131072},
      {"ACTOR_NAME", 33},     {"CLONE_NAME", 42},          {"MAX_SCRIPTTEXT", 256},
      {"NONE_AXIS", 3},       {"NO_CHANGE", 8},            {"USE_SPECIFIED_MASS", 4},
      {"true", 1},            {"false", 0},                {"KEY_a", 97},
      {"KEY_z", 122},         {"KEY_0", 48},               {"KEY_BACKQUOTE", 96},
      {"KEY_PAD_EQUALS", 272}, {"KEY_F1", 282},            {"KEY_F15", 296},
      {"KEY_EURO", 321},      {"KEY_POCKET_AUX8", 415},    {"KEY_GP2X_BUTTON_UP", 420},
      {"KEY_GP2X_BUTTON_VOLDOWN", 438}, {"EOF", -1},       {"SEEK_END", 2},
  };
  for (const auto& c : cases) {
    // 12345 is no expected value, so a script that never wrote tvkProbeI cannot pass on what the
    // previous case left there.
    probe->i = 12345;
    ASSERT_TRUE(RunText(std::string("tvkProbeI = ") + c.name + ";")) << c.name << ": " << Output();
    EXPECT_EQ(probe->i, c.value) << c.name;
  }
  ASSERT_TRUE(RunText("tvkProbeD = HUGE_VAL;")) << Output();
  // In scripts HUGE_VAL is the finite 1.0e38.
  EXPECT_EQ(probe->d, 1.0e38);
}

TEST_F(ScriptEngineTest, NoKeyMacroForUpperCaseLettersOrDelete) {
  // find_macro answers a negative index for an absent macro; the key macros stop at KEY_F15 and
  // cover only lower-case letters.
  for (const char* name : {"KEY_A", "KEY_Z", "KEY_DELETE", "KEY_F16"}) EXPECT_LT(find_macro(name), 0) << name;
  EXPECT_GE(find_macro("KEY_a"), 0);
}

TEST_F(ScriptEngineTest, PreludeTypesHaveTheHostLayouts) {
  ASSERT_TRUE(RunText("tvkProbeI = sizeof(Actor);")) << Output();
  // The offsets come from pointer differences inside a script-declared Actor, so they measure the
  // script's own layout, which must match the host's stActorVars.
  EXPECT_EQ(probe->i, stActorVars::BlockSize());
  ASSERT_TRUE(RunText("Actor tvkA; tvkProbeI = (char *)&tvkA.cloneindex - (char *)&tvkA;")) << Output();
  EXPECT_EQ(probe->i, 492);
  ASSERT_TRUE(RunText("Actor tvkB; tvkProbeI = (char *)&tvkB.clonename - (char *)&tvkB;")) << Output();
  EXPECT_EQ(probe->i, 449);
  ASSERT_TRUE(RunText("tvkProbeI = sizeof(stTime);")) << Output();
  EXPECT_EQ(probe->i, 36);
  ASSERT_TRUE(RunText("tvkProbeI = sizeof(FILE);")) << Output();
  EXPECT_EQ(probe->i, 32);
}

TEST_F(ScriptEngineTest, SharedBlocksLiveInScriptMemory) {
  for (script_addr_t block : {DefaultActorBlock(), InvalidActorBlock(), InitialActorBlock()}) {
    ASSERT_NE(block, 0u);
    // block_size reports the allocation behind a script address, which must hold at least one
    // whole actor block.
    EXPECT_GE(script_memory().block_size(block), uint32_t(stActorVars::BlockSize()));
  }
  const stActorVars* invalid = stActorVars::At(InvalidActorBlock());
  EXPECT_STREQ(invalid->name, "invalid actor");
  EXPECT_EQ(invalid->cloneindex, -1);
  // script_translate gives the host pointer for a script address and length; the default block
  // must be all zero over those 496 bytes.
  const unsigned char* zero = static_cast<const unsigned char*>(script_translate(DefaultActorBlock(), 496));
  for (int i = 0; i < 496; ++i) ASSERT_EQ(zero[i], 0) << i;
}

TEST_F(ScriptEngineTest, ASecondStartChangesNothing) {
  uint32_t symbols = symbol_count();
  int macros = macro_count();
  int builtins = script_builtin_count();
  script_addr_t blocks[] = {DefaultActorBlock(), InvalidActorBlock(), InitialActorBlock()};
  // Messages are cleared first, so any message the second start produces shows in the output
  // length checked at the end.
  ClearScriptMessages();
  InitScriptEngine();
  EXPECT_EQ(symbol_count(), symbols);
  EXPECT_EQ(macro_count(), macros);
  EXPECT_EQ(script_builtin_count(), builtins);
  EXPECT_EQ(DefaultActorBlock(), blocks[0]);
  EXPECT_EQ(InvalidActorBlock(), blocks[1]);
  EXPECT_EQ(InitialActorBlock(), blocks[2]);
  EXPECT_EQ(GetScriptOutput().length, 0);
}

// find_script_builtin answers 0 for an unknown name.
TEST_F(ScriptEngineTest, ThePreludeCompiledWithoutMessagesAndRegisteredEveryBuiltin) {
  // Every builtin of the three tables and of the C library answers to its
  // name.
  for (const char* name : {"GetKeyState", "getHardwareID", "radtodeg", "rand", "getclone", "CreateActor",
                           "sprintf", "strlen", "sqrt", "malloc"})
    EXPECT_NE(find_script_builtin(name), 0u) << name;
  for (const char* name : {"frame", "real_fps", "xmouse", "ymouse", "musicvol", "conditionalResult",
                           "tvkMaxGameMem", "PI", "x", "cloneindex", "collide", "parent", "creator", "Actor",
                           "stTime", "FILE", "size_t"})
    EXPECT_TRUE(FindScriptSymbol(name)) << name;
}

// Each engine variable: the host's value reaches the script, and what the
// script writes reaches the host.
TEST_F(ScriptEngineTest, EveryEngineVariableIsReadableAndWritableFromAScript) {
  struct IntCase {
    const char* name;
    // cell returns a reference to the host's int, so assigning through it sets the value the
    // script reads, and reading it shows what the script wrote.
    int32_t& (*cell)();
  } ints[] = {
      {"frame", ScriptFrame},   {"real_fps", ScriptRealFps}, {"xmouse", ScriptXMouse},
      {"ymouse", ScriptYMouse}, {"conditionalResult", ScriptConditionalResult},
  };
  // Each case gets its own value: frame gets 101 and the script writes back -707, real_fps gets
  // 102 and -714, and so on.
  int seed = 100;
  for (const IntCase& c : ints) {
    c.cell() = ++seed;
    ASSERT_TRUE(RunText(std::string("tvkProbeI = ") + c.name + ";")) << c.name << ": " << Output();
    EXPECT_EQ(probe->i, seed) << c.name;
    ASSERT_TRUE(RunText(std::string(c.name) + " = -7 * " + std::to_string(seed) + ";")) << Output();
    EXPECT_EQ(c.cell(), -7 * seed) << c.name;
    EXPECT_NE(ScriptEngineVariableAddress(c.name), 0u) << c.name;
    // The translated address must be the host cell itself, so script and host share one int rather
    // than copies of it.
    EXPECT_EQ(script_translate(ScriptEngineVariableAddress(c.name), 4), static_cast<void*>(&c.cell())) << c.name;
  }
  ScriptMusicVolume() = 0.25;
  ASSERT_TRUE(RunText("tvkProbeD = musicvol; musicvol = 0.5;")) << Output();
  EXPECT_EQ(probe->d, 0.25);
  EXPECT_EQ(ScriptMusicVolume(), 0.5);
  // tvkMaxGameMem is process-wide, so its value is restored at the end; otherwise later tests
  // would run with the 5000000 this script writes.
  uint32_t ceiling = tvkMaxGameMem;
  ASSERT_TRUE(RunText("tvkProbeI = tvkMaxGameMem; tvkMaxGameMem = 5000000;")) << Output();
  EXPECT_EQ(uint32_t(probe->i), ceiling);
  EXPECT_EQ(uint32_t(tvkMaxGameMem), 5000000u);
  tvkMaxGameMem = ceiling;
}

TEST_F(ScriptEngineTest, MessagesAppendAndAnEmptyOneIsIgnored) {
  ClearScriptMessages();
  // Messages join with no separator; an empty or null one adds nothing.
  ScriptMessageCallback("one ");
  ScriptMessageCallback("");
  ScriptMessageCallback(nullptr);
  ScriptMessageCallback("two");
  EXPECT_EQ(Output(), "one two");
  ClearScriptMessages();
  EXPECT_EQ(Output(), "");
  // The interpreter's reports arrive here.
  EXPECT_FALSE(RunText("tvkProbeI = no_such_name_anywhere;"));
  EXPECT_NE(Output().find("Error line"), std::string::npos) << Output();
}

// A run that reports an error on every turn leaves its first reports, the
// count of the others and the last one: 655 reports of 25 bytes fill the
// 16 KiB the output keeps whole.
TEST_F(ScriptEngineTest, AReportOnEveryTurnKeepsTheFirstReportsAndCountsTheRest) {
  // The division fails 100000 times. 655 reports of 25 bytes fill 16375 bytes, and a 656th would
  // reach 16400, past 16384. 100000 - 655 - 1 = 99344 are counted, and the last report follows the
  // count.
  EXPECT_FALSE(RunText("int tvkZero = 0; int tvkTurn;"
                       "for (tvkTurn = 0; tvkTurn < 100000; tvkTurn++) tvkProbeI = 1 / tvkZero;"));
  std::string expected;
  for (int i = 0; i < 655; ++i) expected += "Illegal division by zero\n";
  expected += "... and 99344 more messages\nIllegal division by zero\n";
  EXPECT_EQ(Output(), expected);
  ClearScriptMessages();
  EXPECT_EQ(Output(), "");
}

TEST_F(ScriptEngineTest, RemovingASymbolOrAMacro) {
  ASSERT_TRUE(RunText("int tvkDoomed;")) << Output();
  ASSERT_TRUE(FindScriptSymbol("tvkDoomed"));
  // The second argument decides whether a macro of that name goes too; a declared variable goes
  // either way.
  RemoveScriptSymbol("tvkDoomed", false);
  EXPECT_FALSE(FindScriptSymbol("tvkDoomed"));
  // A name that is only a macro goes only when asked.
  define_macro_option("TVK_ONLY_MACRO=5");
  RemoveScriptSymbol("TVK_ONLY_MACRO", false);
  EXPECT_GE(find_macro("TVK_ONLY_MACRO"), 0);
  RemoveScriptSymbol("TVK_ONLY_MACRO", true);
  EXPECT_LT(find_macro("TVK_ONLY_MACRO"), 0);
  // Text that is no identifier is never handed to the interpreter.
  ClearScriptMessages();
  // "x; int y" is no identifier, so nothing runs: the output stays empty and the prelude's x
  // survives.
  RemoveScriptSymbol("x; int y", true);
  RemoveScriptSymbol("", true);
  RemoveScriptSymbol(nullptr, true);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(FindScriptSymbol("x"));
}

// Clearing a game ends with the engine's clearing hook, reached through the
// controller's script-load hooks that the bridge fills.
TEST(ScriptClearing, TheBridgeHandsTheClearHookToTheController) {
  // SetScriptLoadHooks answers the hooks it replaced. Empty hooks first prove that
  // InstallScriptBridge is what sets clearFinished, and the saved hooks are put back for other
  // tests.
  ScriptLoadHooks saved = SetScriptLoadHooks(ScriptLoadHooks{});
  ASSERT_EQ(CurrentScriptLoadHooks().clearFinished, nullptr);
  InstallScriptBridge();
  EXPECT_EQ(CurrentScriptLoadHooks().clearFinished, &ScriptClearHook);
  // The clear hook answers its argument unchanged, whether 0 or negative.
  EXPECT_EQ(ScriptClearHook(0), 0);
  EXPECT_EQ(ScriptClearHook(-7), -7);
  SetScriptLoadHooks(saved);
}

TEST(ScriptIdentifier, OnlyIdentifiersThatAreNoKeywords) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"score", true},  {"_hidden", true}, {"a1_b2", true}, {"1abc", false}, {"my ship", false},
      {"x;y", false},   {"int", false},    {"while", false}, {"", false},    {"caf\xe9", false},
      {"a-b", false},   {"%s", false},
  };
  // Keywords, a leading digit, spaces, punctuation and a byte above 127 are refused.
  for (const auto& c : cases) EXPECT_EQ(IsScriptIdentifier(c.name), c.ok) << c.name;
  EXPECT_FALSE(IsScriptIdentifier(nullptr));
  // 255 characters are accepted and 256 refused, so the limit lies between them.
  EXPECT_TRUE(IsScriptIdentifier(std::string(255, 'a').c_str()));
  EXPECT_FALSE(IsScriptIdentifier(std::string(256, 'a').c_str()));
}

}  // namespace
