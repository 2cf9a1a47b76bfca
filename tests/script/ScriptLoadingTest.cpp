// Scripts and global code arriving with a game: old games' scripts compiled
// at load and found by their actions, newer games' scripts loaded on
// demand, a standalone game's global code compiled when a script first
// needs it, and everything going when the game is cleared.
#include <gtest/gtest.h>

#include <cstdio>

#include "actors/Action.h"
#include "actors/ActionKinds.h"
#include "actors/ActionScriptHooks.h"
#include "actors/stAction.h"
#include "interpreter/script_services.h"
#include "platform/PendingQuit.h"
#include "platform/tvkLog.h"
#include "script/GenericScript.h"
#include "script/Script.h"
#include "script/ScriptBridge.h"
#include "script/ScriptEngine.h"
#include "tests/game/GameStreamTestSupport.h"

using namespace interp;

namespace {

class ScriptLoadingTest : public GameStreamFixture {
 protected:
  void SetUp() override {
    GameStreamFixture::SetUp();
    InstallScriptBridge();
    InitScriptEngine();
    run_script_text("int hits;");
    ClearScriptMessages();
  }
  void TearDown() override {
    controller->ClearGame();
    GenericScript::LoadTexts({}, {}, false);
    RemoveScriptSymbol("hits", false);
    controller->standalone = 0;
    ClearScriptMessages();
    GameStreamFixture::TearDown();
  }

  static int Hits() {
    symbol_t* symbol = FindScriptSymbol("hits");
    return symbol ? global_cells_of(script_environment())[symbol->value.ival].ival : -1000;
  }

  static fixture::ActionTable TableRunning(const std::string& actor, const std::string& script) {
    fixture::ActionTable table;
    table.name = actor;
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                                .ScriptName(script)
                                .Data());
    return table;
  }

  Script* TableScript(const char* name) {
    Script** found = controller->scripts.Find(tvkString(name));
    return found ? *found : nullptr;
  }
};

TEST_F(ScriptLoadingTest, OldGamesCompileTheirScriptsAtLoadAndTheirActionsFindThem) {
  for (uint32_t version : {1u, 2u, 8u}) {
    fixture::GameSpec game;
    game.version = version;
    game.scripts.push_back({"exBump", "hits += 3;\n", {}});
    game.actions.push_back(TableRunning("hero", "exBump"));
    ASSERT_TRUE(Load(game)) << version << " " << SdlError();
    Script* script = TableScript("exBump");
    ASSERT_NE(script, nullptr) << version;
    EXPECT_TRUE(script->IsValid()) << version;
    Action** action = Action::GetActionMap().Find(tvkString("hero"));
    ASSERT_NE(action, nullptr) << version;
    ASSERT_NE((*action)->GetFirstRecord(), nullptr);
    EXPECT_EQ((*action)->GetFirstRecord()->script, script) << version;
    controller->ClearGame();
    EXPECT_EQ(controller->scripts.numItems, 0) << version;
    DeleteUnusedActions();
  }
}

TEST_F(ScriptLoadingTest, ANewerGamesScriptLoadsOnDemandOnce) {
  fixture::GameSpec game;
  game.scripts.push_back({"bump", "hits += 5;", {"hero"}});
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_EQ(TableScript("bump"), nullptr);
  LoadScriptOnDemand(tvkString("bump"));
  Script* script = TableScript("bump");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->IsValid());
  EXPECT_EQ(script->GetText(), tvkString("hits += 5;"));
  ASSERT_EQ(script->ReferencedActors().Count(), 1);
  LoadScriptOnDemand(tvkString("bump"));
  EXPECT_EQ(TableScript("bump"), script);
  LoadScriptOnDemand(tvkString("nothing"));
  EXPECT_EQ(TableScript("nothing"), nullptr);
}

TEST_F(ScriptLoadingTest, AStandaloneGameCompilesItsGlobalCodeWhenAScriptFirstNeedsIt) {
  controller->standalone = 1;
  fixture::GameSpec game;
  game.globalCodes.push_back({"helpers", "int four() { return 4; }", {}});
  game.scripts.push_back({"useFour", "hits = four();", {}});
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_EQ(FindScriptSymbol("four"), nullptr) << "kept, not compiled, at load";
  LoadScriptOnDemand(tvkString("useFour"));
  Script* script = TableScript("useFour");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->IsValid()) << "compiled again after the global code";
  EXPECT_NE(FindScriptSymbol("four"), nullptr);
  Actor* hero = Running("hero");
  EXPECT_EQ(script->Execute(hero, nullptr), 1);
  EXPECT_EQ(Hits(), 4);
}

// A quit that ends the game stops the deferred global code before its
// first code: the script that asked for it fails against code never
// compiled, which is no fault of the script's, and nothing says it is;
// nor for the next script. The next game's code compiles again.
TEST_F(ScriptLoadingTest, AQuitThatStopsTheGlobalCodeLeavesItsScriptsUnreported) {
  controller->standalone = 1;
  fixture::GameSpec game;
  game.globalCodes.push_back({"helpers", "int four() { return 4; }", {}});
  game.globalCodes.push_back({"more", "int five() { return 5; }", {}});
  game.scripts.push_back({"useFour", "hits = four() + five();", {}});
  game.scripts.push_back({"useFive", "hits = five();", {}});
  ASSERT_TRUE(Load(game)) << SdlError();
  tvkLogCapture log;
  PendingQuit::Raise();
  LoadScriptOnDemand(tvkString("useFour"));
  LoadScriptOnDemand(tvkString("useFive"));
  EXPECT_TRUE(PendingQuit::Take());
  EXPECT_FALSE(log.Contains("SCRIPT", "does not compile"));
  EXPECT_EQ(FindScriptSymbol("five"), nullptr) << "stopped before the codes";
  controller->ClearGame();
  ASSERT_TRUE(Load(game)) << SdlError();
  LoadScriptOnDemand(tvkString("useFour"));
  Script* script = TableScript("useFour");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->IsValid());
}

TEST_F(ScriptLoadingTest, ClearingTheGameTakesScriptsAndGlobalCodeAway) {
  fixture::GameSpec game;
  game.globalCodes.push_back({"helpers", "int seven() { return 7; }", {}});
  game.scripts.push_back({"useSeven", "hits = seven();", {}});
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_NE(FindScriptSymbol("seven"), nullptr);
  LoadScriptOnDemand(tvkString("useSeven"));
  Script* script = TableScript("useSeven");
  ASSERT_NE(script, nullptr);
  tvkString function(script->GetName());
  controller->ClearGame();
  EXPECT_EQ(FindScriptSymbol("seven"), nullptr);
  EXPECT_EQ(FindScriptSymbol(function.GetCharBuf()), nullptr);
  EXPECT_EQ(controller->scripts.numItems, 0);
  EXPECT_EQ(GenericScript::StoredCount(), 0);
}

// The hooks the event tables use: a condition of no script is no
// condition; only a script that failed to compile reports messages; a
// record's stale pointer is not followed.
TEST_F(ScriptLoadingTest, TheActionHooksAnswerForScriptsOfTheTable) {
  fixture::GameSpec game;
  game.scripts.push_back({"good", "hits = hits + 1;", {}});
  game.scripts.push_back({"bad", "hits = ;", {}});
  ASSERT_TRUE(Load(game)) << SdlError();
  LoadScriptOnDemand(tvkString("good"));
  LoadScriptOnDemand(tvkString("bad"));
  const ActionScriptHooks& hooks = CurrentActionScriptHooks();
  Actor* hero = Running("hero");
  int result = 9;
  EXPECT_FALSE(hooks.runCondition("missing", hero, nullptr, &result));
  EXPECT_EQ(hooks.compileMessages("good", true), nullptr);
  const char* messages = hooks.compileMessages("bad", false);
  ASSERT_NE(messages, nullptr);
  EXPECT_NE(std::string(messages).find("Error line 1"), std::string::npos) << messages;
  EXPECT_EQ(hooks.compileMessages("missing", true), nullptr);

  Script* stale = new Script;
  delete stale;
  EXPECT_TRUE(hooks.runScript(stale, "good", hero, nullptr));
  EXPECT_EQ(Hits(), 1);
  hooks.removeScript("good");
  EXPECT_EQ(TableScript("good"), nullptr);
  EXPECT_FALSE(hooks.runScript(nullptr, "good", hero, nullptr));
}

// A script the index puts where the stream cannot stand is said once, by
// its name, and left out; the stream stays where it was, other scripts
// load as they are.
TEST_F(ScriptLoadingTest, AScriptOutsideTheDataIsSaidOnceByNameAndTheOthersLoad) {
  fixture::GameSpec game;
  game.scripts.push_back({"bump", "hits += 5;", {}});
  const struct {
    const char* name;
    uint32_t offset;  // 0: past the data
  } cases[] = {{"far31m1", 0x7FFFFFFFu}, {"far31", 0x80000000u}, {"far32m1", 0xFFFFFFFFu}, {"pastEnd", 0}};
  for (const auto& c : cases) game.scripts.push_back({c.name, "hits += 100;", {}});
  ASSERT_TRUE(Load(game)) << SdlError();
  const unsigned* bumpAt = controller->scriptOffsets.Find(tvkString("bump"));
  ASSERT_NE(bumpAt, nullptr);
  // Read from a file, as a standalone game is: a file stream answers a
  // failed seek with -1 (a memory stream stops at its start).
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  tvkRWops* fileStream = tvkRWFromFP(file, 1);
  ASSERT_NE(fileStream, nullptr);
  controller->gameStream = fileStream;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller->scriptOffsets.Add(tvkString(c.name), c.offset ? c.offset : unsigned(bytes.size()) + 10);
    // Where a read that ignored its offset would start: the healthy record.
    tvkRWseek(controller->gameStream, int(*bumpAt), SEEK_SET);
    tvkLogCapture log;
    LoadScriptOnDemand(tvkString(c.name));
    LoadScriptOnDemand(tvkString(c.name));
    EXPECT_EQ(TableScript(c.name), nullptr);
    EXPECT_EQ(log.Count(TVK_LOG_WARNING), 1u);
    EXPECT_TRUE(log.Contains("SCRIPT", (std::string("\"") + c.name + "\"").c_str()));
    EXPECT_EQ(tvkRWtell(controller->gameStream), int(*bumpAt));
  }
  LoadScriptOnDemand(tvkString("bump"));
  ASSERT_NE(TableScript("bump"), nullptr);
  EXPECT_EQ(TableScript("bump")->GetText(), tvkString("hits += 5;"));
  controller->gameStream = stream;
  tvkRWclose(fileStream);
}

}  // namespace
