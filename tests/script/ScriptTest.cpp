// Action scripts: records, compilation into generated functions, runs with
// the actors' blocks bound, nesting and the engine variables.
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <string>

#include "ScriptTestSupport.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_services.h"
#include "interpreter/tracked_memory.h"
#include "platform/tvkLog.h"
#include "script/Script.h"
#include "tests/fixture/GameStreamWriter.h"

using namespace interp;

namespace {

class ScriptTest : public ScriptTestFixture {
 protected:
  void SetUp() override {
    ScriptTestFixture::SetUp();
    Declare("int hits;");
  }
  void TearDown() override {
    RemoveScriptSymbol("hits", false);
    ScriptTestFixture::TearDown();
  }

  static int Global(const char* name) {
    symbol_t* symbol = FindScriptSymbol(name);
    if (!symbol) return -1000;
    return global_cells_of(script_environment())[symbol->value.ival].ival;
  }

  static Script* Compiled(const char* text, bool* clean = nullptr) {
    Script* script = new Script;
    script->SetText(tvkString(text));
    bool result = script->Compile(false, true);
    if (clean) *clean = result;
    return script;
  }
};

TEST_F(ScriptTest, GeneratedNamesAreDistinctIdentifiers) {
  tvkString first = MakeScriptFunctionName();
  tvkString second = MakeScriptFunctionName();
  EXPECT_NE(first, second);
  tvkString copy(first);
  EXPECT_TRUE(IsScriptIdentifier(copy.GetCharBuf())) << copy.GetCharBuf();
}

// Two records that carry the same function name each get a function of
// their own: compiling the second must not take the first one's away.
TEST_F(ScriptTest, ScriptsWithTheSameStoredNameKeepDistinctFunctions) {
  Actor* hero = Running("hero");
  Script first, second;
  first.SetName(tvkString("exSame"));
  first.SetText(tvkString("hits += 1;"));
  second.SetName(tvkString("exSame"));
  second.SetText(tvkString("hits += 10;"));
  ASSERT_TRUE(first.Compile(false, false));
  ASSERT_TRUE(second.Compile(false, false));
  EXPECT_NE(first.GetName(), second.GetName());
  EXPECT_EQ(first.Execute(hero, nullptr), 1);
  EXPECT_EQ(second.Execute(hero, nullptr), 1);
  EXPECT_EQ(Global("hits"), 11);
}

TEST_F(ScriptTest, AStoredNameThatIsNoIdentifierIsReplacedWithAWarning) {
  tvkLogCapture log;
  Actor* hero = Running("hero");
  Script script;
  script.SetName(tvkString("ex 1); hits = 99; void f("));
  script.SetText(tvkString("hits += 2;"));
  ASSERT_TRUE(script.Compile(false, false));
  EXPECT_EQ(script.Execute(hero, nullptr), 1);
  EXPECT_EQ(Global("hits"), 2);
  EXPECT_TRUE(log.Contains("SCRIPT", "cannot name its function"));
}

TEST_F(ScriptTest, AScriptThatFailedToCompileDoesNothingWhenRun) {
  Actor* hero = Running("hero");
  bool clean = true;
  Script* script = Compiled("hits = ;", &clean);
  EXPECT_FALSE(clean);
  EXPECT_FALSE(script->IsValid());
  EXPECT_NE(Output().find("Error line 1"), std::string::npos) << Output();
  EXPECT_EQ(script->Execute(hero, nullptr), 0);
  EXPECT_EQ(Global("hits"), 0);
  delete script;
}

// Whoever removes the generated function, the script finds no code to run
// rather than running freed code.
TEST_F(ScriptTest, AFunctionRemovedBehindTheScriptsBackIsNotRun) {
  Actor* hero = Running("hero");
  Script* script = Compiled("hits += 1;");
  ASSERT_TRUE(script->IsValid());
  tvkString name(script->GetName());
  RemoveScriptSymbol(name.GetCharBuf(), false);
  Declare("int filler1; int filler2; void other() { hits += 100; }");
  EXPECT_EQ(script->Execute(hero, nullptr), 1);
  EXPECT_EQ(Global("hits"), 0);
  RemoveScriptSymbol("other", false);
  RemoveScriptSymbol("filler1", false);
  RemoveScriptSymbol("filler2", false);
  delete script;
}

TEST_F(ScriptTest, DeletingAScriptTakesItsFunctionOut) {
  Script* script = Compiled("hits += 1;");
  tvkString name(script->GetName());
  ASSERT_NE(FindScriptSymbol(name.GetCharBuf()), nullptr);
  delete script;
  EXPECT_EQ(FindScriptSymbol(name.GetCharBuf()), nullptr);
}

// Runs after the first take no interpreter memory (the level stack and the
// handle of the run's code are reused).
TEST_F(ScriptTest, RunsAfterTheFirstAllocateNothing) {
  Actor* hero = Running("hero");
  Running("other");
  Script* script = Compiled("hits += 1; other.x = 3;");
  ASSERT_TRUE(script->IsValid()) << Output();
  script->Execute(hero, nullptr);
  uint32_t before = tracked_request_count();
  for (int i = 0; i < 10; ++i) script->Execute(hero, nullptr);
  EXPECT_EQ(tracked_request_count(), before);
  EXPECT_EQ(Global("hits"), 11);
  delete script;
}

// A write past the text field is refused by the virtual machine; its report
// is logged once however often the script runs, and the output stays empty.
TEST_F(ScriptTest, RunTimeErrorsAreLoggedOnceAndDoNotPileUp) {
  Actor* hero = Running("hero");
  Script* script = Compiled("text[300] = 'a'; hits = hits + 1;");
  ASSERT_TRUE(script->IsValid()) << Output();
  tvkLogCapture log;
  for (int i = 0; i < 5; ++i) script->Execute(hero, nullptr);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "SCRIPT"), 1u);
  EXPECT_EQ(Output(), "");
  delete script;
}

// An action script's long jump follows what its __setjmp wrote; through a
// buffer with a word changed it is refused, and the run ends there with its
// reason logged once, however often the script runs.
TEST_F(ScriptTest, ALongJumpThroughAChangedBufferEndsTheRunWithItsReason) {
  Actor* hero = Running("hero");
  const struct {
    const char* change;
    int hits;            // after five runs
    const char* logged;  // the log line (its line end dropped)
  } cases[] = {
      {"", 5 * 11, nullptr},
      // One refusal only: a report the same as the last is not logged again.
      {"jb[0] += 1;", 5 * 1, "Invalid jump buffer in __longjmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    std::string text = std::string("int jb[7]; if (__setjmp(jb) == 0) { hits += 1; ") + c.change +
                       " __longjmp(jb, 1); } hits += 10;";
    Script* script = Compiled(text.c_str());
    ASSERT_TRUE(script->IsValid()) << Output();
    Declare("hits = 0;");
    tvkLogCapture log;
    for (int i = 0; i < 5; ++i) script->Execute(hero, nullptr);
    EXPECT_EQ(Global("hits"), c.hits);
    std::vector<tvkLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(entries[0].level, TVK_LOG_WARNING);
      EXPECT_EQ(entries[0].tag, "SCRIPT");
      EXPECT_EQ(entries[0].text, c.logged);
    }
    delete script;
  }
}

TEST_F(ScriptTest, UsageFlagsFollowTheWordsOfTheText) {
  struct Case {
    const char* text;
    int flags;
  } cases[] = {
      {"hits = 1;", 0},
      {"hits = width;", stActorVars::kUsesSize},
      {"hits = height;", stActorVars::kUsesSize},
      {"hits = angle;", stActorVars::kUsesAngle},
      {"hits = directional_velocity + angle;", stActorVars::kUsesAngle | stActorVars::kUsesDirectionalVelocity},
  };
  for (const Case& c : cases) {
    Script* script = Compiled(c.text);
    EXPECT_EQ(script->GetUsageFlags(), c.flags) << c.text;
    delete script;
  }
}

// {=== Records

struct RecordCase {
  uint32_t version;
  std::vector<std::string> references;
};

TEST_F(ScriptTest, RecordsOfEveryFormAreRead) {
  for (const RecordCase& c : {RecordCase{1, {}}, RecordCase{8, {}}, RecordCase{9, {"hero", "collide"}},
                              RecordCase{48, {"ship"}}}) {
    fixture::GameStrings strings;
    strings.version = c.version;
    fixture::NamedText record{"exMove", c.version < 2 ? "x = 1;\ny = 2;\n" : "x = 1;", c.references};
    fixture::Bytes bytes = fixture::ScriptRecordOf(record, strings);
    SetGameFileVersion(c.version);
    SetResourceFileVersion(0);
    SetStreamStringPrefixed(c.version >= 15);
    SetStringsScrambled(c.version >= 16);
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    Script script;
    ASSERT_TRUE(script.Load(stream, c.version)) << c.version;
    EXPECT_EQ(tvkRWtell(stream), int(bytes.size())) << "the whole record is read, version " << c.version;
    tvkRWclose(stream);
    EXPECT_EQ(script.GetName(), tvkString("exMove")) << c.version;
    EXPECT_EQ(script.GetText(), tvkString(c.version < 2 ? "x = 1;\ny = 2;\n" : "x = 1;")) << c.version;
    ASSERT_EQ(script.ReferencedActors().Count(), int(c.references.size())) << c.version;
    for (size_t i = 0; i < c.references.size(); ++i)
      EXPECT_EQ(script.ReferencedActors()[int(i)], tvkString(c.references[i].c_str()));
  }
}

// Old scripts wrote '.' as '_' in their lines.
TEST_F(ScriptTest, TheFirstFormTurnsUnderscoresIntoDots) {
  fixture::GameStrings strings;
  strings.version = 1;
  fixture::Bytes bytes = fixture::ScriptRecordOf({"ex7", "hero_x = 3;\n", {}}, strings);
  SetStreamStringPrefixed(false);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  Script script;
  ASSERT_TRUE(script.Load(stream, 1));
  tvkRWclose(stream);
  EXPECT_EQ(script.GetText(), tvkString("hero.x = 3;\n"));
  EXPECT_EQ(script.GetName(), tvkString("ex7"));
}

// The first form laid out by hand: suffix "7", one line, a list of one
// (text and word) and a list of one text, then a word and a byte.
TEST_F(ScriptTest, TheFirstFormIsReadFieldByField) {
  const uint8_t bytes[] = {2, 0, '7', 0,                                 // suffix
                           1, 0, 8, 0, 'a', '_', 'b', ' ', '=', ' ', '1', 0,  // lines
                           1, 0, 2, 0, 'k', 0, 9, 9, 9, 9,              // unused list
                           1, 0, 2, 0, 'm', 0,                          // unused list
                           5, 5, 5, 5, 1};
  SetStreamStringPrefixed(false);
  tvkRWops* stream = tvkRWFromConstMem(bytes, int(sizeof bytes));
  Script script;
  ASSERT_TRUE(script.Load(stream, 0));
  EXPECT_EQ(tvkRWtell(stream), int(sizeof bytes));
  tvkRWclose(stream);
  EXPECT_EQ(script.GetName(), tvkString("ex7"));
  EXPECT_EQ(script.GetText(), tvkString("a.b = 1;\n"));
}

TEST_F(ScriptTest, ARecordCutShortIsRefusedWithAWarning) {
  fixture::GameStrings strings;
  strings.version = 48;
  fixture::Bytes bytes = fixture::ScriptRecordOf({"exCut", "x = 1;", {"a", "b"}}, strings);
  SetGameFileVersion(48);
  SetStreamStringPrefixed(true);
  SetStringsScrambled(true);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    tvkLogCapture log;
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(cut));
    Script script;
    EXPECT_FALSE(script.Load(stream, 48)) << cut;
    tvkRWclose(stream);
    EXPECT_TRUE(log.Contains("SCRIPT", "cut short")) << cut;
  }
}

// }===

// {=== Runs with the actor variables (the engine's prelude)

// "x > 10;" compiles as conditionalResult = x > 10; the others are
// statements and leave it 0.
TEST_F(ScriptTest, ComparisonsEndingInTheOnlySemicolonAreConditions) {
  Actor* hero = Running("hero");
  struct Case {
    const char* text;
    double x;
    int result;
  } cases[] = {
      {"x > 10;", 20, 1}, {"x > 10;", 5, 0},     {"x == 7;", 7, 1},
      {"x != 10;", 3, 0}, {"hits = 1; x > 2;", 9, 0},
  };
  for (const Case& c : cases) {
    Script* script = Compiled(c.text);
    ASSERT_TRUE(script->IsValid()) << c.text << Output();
    hero->SetPosition(c.x, 0, false);
    ScriptConditionalResult() = 5;
    EXPECT_EQ(script->Execute(hero, nullptr), 1);
    EXPECT_EQ(ScriptConditionalResult(), c.result) << c.text;
    delete script;
  }
}

TEST_F(ScriptTest, AScriptMovesItsEventActorByItsVariables) {
  Actor* hero = Running("hero");
  hero->SetPosition(10, 20, false);
  Script* script = Compiled("x = x + 5; y = y * 2;");
  ASSERT_TRUE(script->IsValid()) << Output();
  script->Execute(hero, nullptr);
  EXPECT_DOUBLE_EQ(hero->Vars()->x, 15);
  EXPECT_DOUBLE_EQ(hero->Vars()->y, 40);
  delete script;
}

// The inner run (started by a builtin during the outer one) sees its own
// actor; when it returns, x is the outer actor's again.
Script* innerScript = nullptr;
Actor* innerActor = nullptr;
val_t RunInnerBuiltin() {
  if (innerScript) innerScript->Execute(innerActor, nullptr);
  return int_value(0);
}

TEST_F(ScriptTest, NestedRunsRestoreTheOuterBindings) {
  script_add_builtinfunc("runInner", RunInnerBuiltin);
  Declare("void runInner();");
  Actor* outer = Running("outer");
  innerActor = Running("inner");
  outer->SetPosition(1, 0, false);
  innerActor->SetPosition(2, 0, false);
  innerScript = Compiled("x = 50; hits = frame;");
  Script* script = Compiled("runInner(); y = x + 100; hits = hits + frame * 1000;");
  ASSERT_TRUE(script->IsValid()) << Output();
  ScriptFrame() = 0;
  gFrameCounter = 7;
  EXPECT_EQ(script->Execute(outer, nullptr), 1);
  EXPECT_DOUBLE_EQ(innerActor->Vars()->x, 50);
  EXPECT_DOUBLE_EQ(outer->Vars()->x, 1);
  EXPECT_DOUBLE_EQ(outer->Vars()->y, 101);
  EXPECT_EQ(Global("hits"), 7 + 7000);
  EXPECT_EQ(ScriptNestingDepth(), 0);
  delete script;
  delete innerScript;
  innerScript = nullptr;
  gFrameCounter = 0;
}

TEST_F(ScriptTest, SettingMusicvolToAHalfSetsTheMixerTo64) {
  ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_AUDIO));
  ASSERT_EQ(0, Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512));
  controller->audioOpen = 1;
  Mix_VolumeMusic(128);
  Actor* hero = Running("hero");
  Script* script = Compiled("musicvol = 0.5;");
  ASSERT_TRUE(script->IsValid()) << Output();
  script->Execute(hero, nullptr);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  // A script that leaves it alone sees the mixer's value and changes nothing.
  Script* reader = Compiled("hits = (int)(musicvol * 1000);");
  reader->Execute(hero, nullptr);
  EXPECT_EQ(Global("hits"), 500);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  delete script;
  delete reader;
  controller->audioOpen = 0;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(ScriptTest, AnActorNamedInTheTextIsFilledAndWrittenBack) {
  Actor* hero = Running("hero");
  Actor* target = Running("target");
  target->SetPosition(30, 40, false);
  Script* script = Compiled("target.x = target.x + 1; hits = (int)target.y;");
  ASSERT_TRUE(script->IsValid()) << Output();
  EXPECT_GE(script->ReferencedActors().Find(tvkString("target")), 0);
  script->Execute(hero, nullptr);
  EXPECT_DOUBLE_EQ(target->Vars()->x, 31);
  EXPECT_EQ(Global("hits"), 40);
  delete script;
}

TEST_F(ScriptTest, ParentIsTheEventActorsParentAndCreatorTheDefaultBlockWithoutOne) {
  Actor* ship = Running("ship");
  Actor* gun = Running("gun", kActorFilledRect, ship);
  ship->SetPosition(10, 20, false);
  Script* script = Compiled("parent.x = parent.x + 5; hits = creator.cloneindex;");
  ASSERT_TRUE(script->IsValid()) << Output();
  script->Execute(gun, nullptr);
  EXPECT_DOUBLE_EQ(ship->Vars()->x, 15);
  EXPECT_EQ(Global("hits"), -1);
  // The root actor is no parent a script may move: parent is the default
  // block, and what the script wrote there is gone by the next run.
  script->Execute(ship, nullptr);
  EXPECT_DOUBLE_EQ(ship->Vars()->x, 15);
  Script* reader = Compiled("hits = (int)collide.x;");
  reader->Execute(ship, nullptr);
  EXPECT_EQ(Global("hits"), 0);
  delete reader;
  delete script;
}

TEST_F(ScriptTest, CollideWithoutACollideActorSeesTheDefaultBlock) {
  Actor* hero = Running("hero");
  Script* script = Compiled("hits = collide.cloneindex;");
  ASSERT_TRUE(script->IsValid()) << Output();
  script->Execute(hero, nullptr);
  EXPECT_EQ(Global("hits"), -1);
  delete script;
}

// }===

}  // namespace
