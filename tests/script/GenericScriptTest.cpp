// The global code store: adding, replacing, the stream form of the block and
// deferred compilation in a standalone game. Whether a code's functions
// exist is asked of the interpreter by calling them from a script.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_services.h"
#include "platform/tvkLog.h"
#include "script/GenericScript.h"
#include "tests/fixture/GameStreamWriter.h"

using namespace interp;

namespace {

class GenericScriptTest : public ScriptTestFixture {
 protected:
  void SetUp() override {
    ScriptTestFixture::SetUp();
    GenericScript::RemoveAll();
    GenericScript::LoadTexts({}, {}, false);
    Declare("int probe;");
  }
  void TearDown() override {
    GenericScript::RemoveAll();
    GenericScript::LoadTexts({}, {}, false);
    RemoveScriptSymbol("probe", false);
    ScriptTestFixture::TearDown();
  }

  static bool Add(const char* text, const char* name, bool keepOnError = true) {
    return GenericScript().Add(tvkString(text), tvkString(name), keepOnError);
  }
  static bool Defined(const char* name) { return FindScriptSymbol(name) != nullptr; }
  // The value a call gives, through the probe variable (-999 when the
  // call does not compile).
  static int Call(const std::string& call) {
    Declare("probe = -999;");
    Declare("probe = " + call + ";");
    symbol_t* probe = FindScriptSymbol("probe");
    if (!probe) return -1000;
    return global_cells_of(script_environment())[probe->value.ival].ival;
  }
};

TEST_F(GenericScriptTest, ANewCodeIsStoredAndItsFunctionsCanBeCalled) {
  ASSERT_TRUE(Add("int twice(int a) { return 2 * a; }", "maths"));
  EXPECT_EQ(Call("twice(21)"), 42);
  EXPECT_EQ(GenericScript::HasErrors(tvkString("maths")), 0);
  EXPECT_EQ(GenericScript::StoredCount(), 1);
}

// "int f() { }" warns that flow reaches the end of a non-void function.
TEST_F(GenericScriptTest, AReplacementWithWarningsOnlyKeepsItsSymbolsAsANewDefinitionDoes) {
  const char* warned = "int unfinished() { } int thrice(int a) { return 3 * a; }";
  ASSERT_TRUE(Add(warned, "codeA"));
  EXPECT_EQ(Call("thrice(5)"), 15) << "a new code with warnings keeps what it defined";
  EXPECT_EQ(GenericScript::HasErrors(tvkString("codeA")), 0);
  ASSERT_TRUE(Add("int unfinished() { } int thrice(int a) { return 30 * a; }", "codeA"));
  EXPECT_EQ(Call("thrice(5)"), 150) << "a replacement with warnings keeps its symbols too";
  EXPECT_EQ(GenericScript::HasErrors(tvkString("codeA")), 0);
}

TEST_F(GenericScriptTest, AFailedReplacementBringsTheOldCodeBackUnlessKeptWithItsErrorFlag) {
  ASSERT_TRUE(Add("int value() { return 7; }", "values"));
  EXPECT_FALSE(Add("int value() { return 8 }", "values", false));
  EXPECT_EQ(Call("value()"), 7);
  EXPECT_EQ(GenericScript::HasErrors(tvkString("values")), 0);
  tvkString kept = GenericScript::Find(tvkString("values"))->text;
  EXPECT_EQ(kept, tvkString("int value() { return 7; }"));

  EXPECT_TRUE(Add("int value() { return 8 }", "values", true));
  EXPECT_EQ(GenericScript::HasErrors(tvkString("values")), 1);
  EXPECT_FALSE(Defined("value"));
}

// The flag follows the compiler's errors, not the words of a warning: a
// function named Error warns with its name in the text.
TEST_F(GenericScriptTest, AWarningThatQuotesTheWordErrorLeavesTheFlagClear) {
  ASSERT_TRUE(Add("int Error() { }", "quoting"));
  EXPECT_EQ(GenericScript::HasErrors(tvkString("quoting")), 0);
  EXPECT_TRUE(Defined("Error"));
}

// A code that does not compile says why, once, under its name: otherwise
// only the action scripts that use its names would fail, without the reason.
// A code that compiles, with warnings or without, says nothing.
TEST_F(GenericScriptTest, ACodeThatDoesNotCompileSaysWhyOnce) {
  const struct {
    const char* what;
    const char* text;
    const char* reason;   // null: no failure is said
    const char* warning;  // what a code that compiles is warned of; null: nothing
  } cases[] = {
      {"a standard header", "#include <stdio.h>\nint helper() { return 1; }",
       "failed to open include file stdio.h", nullptr},
      {"a missing semicolon", "int value() { return 8 }", "Error line 1", nullptr},
      {"warnings only", "int unfinished() { }", nullptr,
       "Flow reaches end of non-void function `unfinished'"},
      {"clean", "int twice(int a) { return 2 * a; }", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    tvkLogCapture log;
    EXPECT_TRUE(Add(c.text, "tools")) << c.what;
    EXPECT_EQ(log.Count(TVK_LOG_WARNING, "SCRIPT"), c.reason || c.warning ? 1u : 0u) << c.what;
    EXPECT_EQ(log.Contains("SCRIPT", "the global code \"tools\" does not compile"),
              c.reason != nullptr)
        << c.what;
    if (c.reason) EXPECT_TRUE(log.Contains("SCRIPT", c.reason)) << c.what;
    if (c.warning) {
      EXPECT_TRUE(log.Contains("SCRIPT", "the global code \"tools\" compiles with warnings"))
          << c.what;
      EXPECT_TRUE(log.Contains("SCRIPT", c.warning)) << c.what;
    }
    GenericScript::RemoveAll();
  }
}

// Each global code is said once, as the game loads: every one of 40 codes
// with warnings, and of 40 that fail, is named on standard error, past the
// 32 lines the log shows of a place that speaks on every call.
TEST_F(GenericScriptTest, EveryCodeWithWarningsOrFailingIsNamedHoweverMany) {
  tvkLogLevel shown = tvkLogShownLevel();
  tvkLogSetShownLevel(TVK_LOG_WARNING);
  tvkLogSayCounted();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) {
    std::string index = std::to_string(i);
    Add(("int unfinished" + index + "() { }").c_str(), ("warned" + index).c_str());
    Add(("int broken" + index + "() { return 1 }").c_str(), ("broken" + index).c_str());
  }
  tvkLogSayCounted();
  std::string said = testing::internal::GetCapturedStderr();
  tvkLogSetShownLevel(shown);
  for (int i = 0; i < 40; ++i) {
    std::string index = std::to_string(i);
    std::string warned = "the global code \"warned" + index + "\" compiles with warnings";
    std::string broken = "the global code \"broken" + index + "\" does not compile";
    EXPECT_NE(said.find(warned), std::string::npos) << warned;
    EXPECT_NE(said.find(broken), std::string::npos) << broken;
  }
  EXPECT_EQ(said.find("more like it"), std::string::npos) << said;
  GenericScript::RemoveAll();
}

// A standalone game compiles its global code when an action script first
// fails: the failing code says why then, and only then.
TEST_F(GenericScriptTest, AStandaloneGamesFailingCodeSaysWhyWhenCompiled) {
  controller->standalone = 1;
  tvkLogCapture log;
  GenericScript::LoadTexts({}, {stNameCode{tvkString("tools"), tvkString("#include <stdio.h>\nint helper();")}},
                           false);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "SCRIPT"), 0u);
  GenericScript::CompileDeferred();
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "SCRIPT"), 1u);
  EXPECT_TRUE(log.Contains("SCRIPT", "failed to open include file stdio.h"));
  GenericScript::CompileDeferred();
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "SCRIPT"), 1u);
  controller->standalone = 0;
}

TEST_F(GenericScriptTest, RemoveAllTakesEveryCodesSymbolsAndMacrosOut) {
  ASSERT_TRUE(Add("#define LIMIT 12\nint limit() { return LIMIT; }", "first"));
  ASSERT_TRUE(Add("int other() { return 1; }", "second"));
  GenericScript::RemoveAll();
  EXPECT_FALSE(Defined("limit"));
  EXPECT_FALSE(Defined("other"));
  EXPECT_LT(find_macro("LIMIT"), 0);
  EXPECT_EQ(GenericScript::StoredCount(), 0);
  EXPECT_EQ(GenericScript::HasErrors(tvkString("first")), 0);
}

// The block as a game stream holds it, read at versions with and without
// declaration texts.
TEST_F(GenericScriptTest, TheStreamFormIsReadWithDeclarationsFromVersion34) {
  for (uint32_t version : {33u, 34u, 48u}) {
    fixture::GameStrings strings;
    strings.version = version;
    fixture::ByteWriter out;
    fixture::WriteGlobalCodeBlock(out, {"int declared;"},
                                  {{"a", "int fromA() { return 1; }", {}}, {"b", "int fromB() { return 2; }", {}}},
                                  strings);
    controller->gameFileVersion = version;
    SetGameFileVersion(version);
    SetResourceFileVersion(0);
    SetStreamStringPrefixed(true);
    SetStringsScrambled(true);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Data().size()));
    EXPECT_TRUE(GenericScript::Load(stream, false)) << version;
    tvkRWclose(stream);
    EXPECT_EQ(Call("fromA() + fromB()"), 3) << version;
    EXPECT_EQ(Defined("declared"), version >= 34) << version;
    GenericScript::RemoveAll();
    RemoveScriptSymbol("declared", false);
  }
}

TEST_F(GenericScriptTest, AStandaloneGameCompilesItsGlobalCodeOnceWhenAsked) {
  controller->standalone = 1;
  GenericScript::LoadTexts({tvkString("int declaredLater;")},
                           {stNameCode{tvkString("late"), tvkString("int deferredFive() { return 5; }")}}, false);
  EXPECT_FALSE(Defined("deferredFive"));
  EXPECT_FALSE(Defined("declaredLater"));
  EXPECT_EQ(GenericScript::DeferredCodeCount(), 1);
  GenericScript::CompileDeferred();
  EXPECT_EQ(Call("deferredFive()"), 5);
  EXPECT_TRUE(Defined("declaredLater"));
  EXPECT_EQ(GenericScript::DeferredCodeCount(), 0);
  EXPECT_EQ(GenericScript::DeferredDeclarationCount(), 0);
  // A second call finds nothing pending and leaves the code in place.
  GenericScript::CompileDeferred();
  EXPECT_TRUE(Defined("deferredFive"));
  RemoveScriptSymbol("declaredLater", false);
  controller->standalone = 0;
}

TEST_F(GenericScriptTest, DeclarationsWithoutCodeStayPendingInAStandaloneGame) {
  controller->standalone = 1;
  GenericScript::LoadTexts({tvkString("int onlyDeclared;")}, {}, false);
  GenericScript::CompileDeferred();
  EXPECT_FALSE(Defined("onlyDeclared"));
  EXPECT_EQ(GenericScript::DeferredDeclarationCount(), 1);
  controller->standalone = 0;
}

TEST_F(GenericScriptTest, TwoCodesOfOneNameInABlockMakeTheSecondAReplacement) {
  GenericScript::LoadTexts({}, {stNameCode{tvkString("same"), tvkString("int version() { return 1; }")},
                               stNameCode{tvkString("same"), tvkString("int version() { return 2; }")}},
                           false);
  EXPECT_EQ(Call("version()"), 2);
  EXPECT_EQ(GenericScript::StoredCount(), 1);
}

// Each code is a source of its own: a public name is one code's, a static
// name is private to its code, and replacing a code leaves the names of
// the others.
TEST_F(GenericScriptTest, ACodesNamesAreItsOwn) {
  ASSERT_TRUE(Add("int score = 1; int firstScore() { return score; }", "one"));
  ASSERT_TRUE(Add("static int score = 2; int secondScore() { return score; }", "two"));
  EXPECT_EQ(GenericScript::HasErrors(tvkString("two")), 0);
  EXPECT_EQ(Call("firstScore()"), 1);
  EXPECT_EQ(Call("secondScore()"), 2);
  ASSERT_TRUE(Add("int score = 3;", "three"));
  EXPECT_EQ(GenericScript::HasErrors(tvkString("three")), 1);
  EXPECT_FALSE(Add("int firstScore() { return 30; }", "four", false));
  EXPECT_EQ(Call("firstScore()"), 1);
  ASSERT_TRUE(Add("static int score = 20; int secondScore() { return score; }", "two"));
  EXPECT_EQ(GenericScript::HasErrors(tvkString("two")), 0);
  EXPECT_EQ(Call("secondScore()"), 20);
  EXPECT_EQ(Call("firstScore()"), 1);
}

// A game may name a code "::script::", as the interpreter names its own
// texts (the prelude among them). Replacing that code and removing all codes
// take out the game's code alone; the prelude, the texts the bridge compiled
// and the base input the interpreter reads under that name stay.
TEST_F(GenericScriptTest, ACodeNamedLikeTheInterpretersOwnTextsTakesOnlyItselfOut) {
  Declare("int ownSeven = 7;");
  fixture::GameStrings strings;
  strings.version = 1;
  fixture::ByteWriter out;
  fixture::WriteGlobalCodeBlock(
      out, {}, {{"::script::", "", {}}, {"::script::", "", {}}, {"h", "int f();", {}}, {"i", "int f(t", {}}},
      strings);
  controller->gameFileVersion = 1;
  SetGameFileVersion(1);
  SetResourceFileVersion(0);
  SetStreamStringPrefixed(false);
  SetStringsScrambled(false);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Data().size()));
  EXPECT_TRUE(GenericScript::Load(stream, false));
  tvkRWclose(stream);
  ASSERT_TRUE(Add("int fromGame() { return 2; }", "::script::"));
  ASSERT_TRUE(Add("int fromGame() { return 3; }", "::script::"));
  EXPECT_EQ(Call("fromGame()"), 3);
  GenericScript::RemoveAll();
  EXPECT_FALSE(Defined("fromGame"));
  EXPECT_EQ(Call("ownSeven + (int)PI + (BACKWARD - FORWARD)"), 7 + 3 + 1);
  EXPECT_EQ(Call("strlen(\"four\")"), 4);
  EXPECT_STREQ(preprocessor_source_name(), "::script::");
  RemoveScriptSymbol("ownSeven", false);
}

TEST_F(GenericScriptTest, PrototypesAreRecordedOnlyDuringTheStoresOwnCompilations) {
  GenericScript::RecordPrototype("int outside();");
  ASSERT_TRUE(Add("int inside() { return 4; }", "protos"));
  const stGenericCode* code = GenericScript::Find(tvkString("protos"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->prototypes.Find(tvkString("int outside();")), nullptr);
}

}  // namespace

namespace {

class PrototypeTest : public GenericScriptTest {};

// The prototype of each function a code defines, spelled so that it can be
// declared again: structures by their tag, parameters by their types.
TEST_F(PrototypeTest, EachDefinedFunctionsPrototypeIsRecorded) {
  ASSERT_TRUE(GenericScriptTest::Add("struct point { int x; int y; };\n"
                                     "double scaled(double v, int *factor) { return v * *factor; }\n"
                                     "int sum(struct point *p, char text[], ...) { return p->x + p->y; }\n"
                                     "void nothing() { }",
                                     "shapes"));
  const stGenericCode* code = GenericScript::Find(tvkString("shapes"));
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code->prototypes.Find(tvkString("double scaled(double, int *);")), nullptr);
  EXPECT_NE(code->prototypes.Find(tvkString("int sum(struct point *, char *, ...);")), nullptr);
  EXPECT_NE(code->prototypes.Find(tvkString("void nothing();")), nullptr);
  EXPECT_EQ(code->prototypes.numItems, 3);
}

// A replaced code's prototypes go with it; the others' are declared before
// it compiles again.
TEST_F(PrototypeTest, AReplacementDropsItsOldPrototypes) {
  ASSERT_TRUE(GenericScriptTest::Add("int first() { return 1; }", "one"));
  ASSERT_TRUE(GenericScriptTest::Add("int second() { return 2; }", "one"));
  const stGenericCode* code = GenericScript::Find(tvkString("one"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->prototypes.Find(tvkString("int first();")), nullptr);
  EXPECT_NE(code->prototypes.Find(tvkString("int second();")), nullptr);
}

TEST_F(PrototypeTest, NothingIsRecordedInPlay) {
  controller->gameMode = 1;
  ASSERT_TRUE(GenericScriptTest::Add("int played() { return 1; }", "inplay"));
  controller->gameMode = 0;
  EXPECT_EQ(GenericScript::Find(tvkString("inplay"))->prototypes.numItems, 0);
}

}  // namespace
