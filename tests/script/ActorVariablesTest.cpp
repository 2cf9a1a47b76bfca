// Actor variables in scripts: the built-in bindings, the game's own actor
// variables (kinds 0, 1, 2), rebuilding and resetting the Actor type, and
// variables named after actors.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/stActorVars.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_services.h"
#include "platform/PendingQuit.h"
#include "platform/tvkLog.h"
#include "script/ActorVariables.h"
#include "script/ScriptEngine.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/script/ScriptEngineTestSupport.h"

using namespace interp;

namespace {

using script_test::Output;
using script_test::Probe;
using script_test::RunText;

// The stream record, laid by hand: u16 count, then per variable u16 length,
// the name with its zero, the kind byte.
std::vector<uint8_t> Record(const std::vector<std::pair<std::string, int> >& variables) {
  // The count is written low byte first: two variables give the bytes 2, 0.
  std::vector<uint8_t> bytes = {uint8_t(variables.size()), uint8_t(variables.size() >> 8)};
  for (const auto& variable : variables) {
    // The length counts the terminating zero, so "score" is written as 6, 0 followed by its five
    // letters and a 0.
    size_t length = variable.first.size() + 1;
    bytes.push_back(uint8_t(length));
    bytes.push_back(uint8_t(length >> 8));
    bytes.insert(bytes.end(), variable.first.begin(), variable.first.end());
    bytes.push_back(0);
    // The kind is cut to one byte; the tests use 0, 1 and 2.
    bytes.push_back(uint8_t(variable.second));
  }
  return bytes;
}

// Wraps the bytes in a read-only SDL memory stream and returns whether LoadActorVariables read the
// whole record; the stream is closed whatever the result. With append false the load replaces the
// earlier user variables, with true it merges into them.
bool Load(const std::vector<uint8_t>& bytes, bool append) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  bool complete = LoadActorVariables(stream, append);
  SDL_RWclose(stream);
  return complete;
}

// Each test starts an engine with a probe, whose d, i and s fields receive the script's tvkProbeD,
// tvkProbeI and tvkProbeS.
class ActorVariablesTest : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    probe = script_test::StartEngineWithProbe();
    ASSERT_TRUE(probe);
    InstallScriptEngine();
  }
  void TearDown() override {
    // Resetting before the base teardown puts the Actor type back to its built-in size, which the
    // tests below expect to be 496 after a reset.
    ResetActorVariables();
    ActorTestFixture::TearDown();
  }
  Probe* probe = nullptr;
};

// Besides the 26 bindings, two more words are saved, hence 28; each binding word is nonzero.
TEST_F(ActorVariablesTest, WithoutUserVariablesBlocksKeepTheBuiltInSizeAnd26Bindings) {
  ResetActorVariables();
  EXPECT_EQ(CurrentActorBlockSize(), 496);
  EXPECT_EQ(ComputeActorStructSize(), 496);
  EXPECT_EQ(SavedBindingWordCount(), 26 + 2);
  for (int i = 0; i < 26; ++i) EXPECT_NE(BindingWord(i), 0u) << i;
}

// Rebinding switches the block the plain names read; the write x = x + 1 went only to first, which
// still holds 12.5 after second is bound.
TEST_F(ActorVariablesTest, BindActorVariablesMakesTheFieldsReadTheEventActorsBlock) {
  Actor* first = Running("first");
  Actor* second = Running("second");
  first->Vars()->x = 11.5;
  second->Vars()->x = -3.25;
  strcpy(second->Vars()->text, "hello");
  second->Vars()->cloneindex = 7;
  BindActorVariables(first, nullptr);
  ASSERT_TRUE(RunText("tvkProbeD = x; x = x + 1;")) << Output();
  EXPECT_EQ(probe->d, 11.5);
  EXPECT_EQ(first->Vars()->x, 12.5);
  BindActorVariables(second, nullptr);
  ASSERT_TRUE(RunText("tvkProbeD = x; tvkProbeI = cloneindex; strcpy(tvkProbeS, text);")) << Output();
  EXPECT_EQ(probe->d, -3.25);
  EXPECT_EQ(probe->i, 7);
  EXPECT_STREQ(probe->s, "hello");
  EXPECT_EQ(first->Vars()->x, 12.5);
}

// strlen reads the name through its bound area and gives 7 for "pointer".
TEST_F(ActorVariablesTest, APointerFieldsAreaIsExactlyItsField) {
  Actor* actor = Running("pointer");
  BindActorVariables(actor, nullptr);
  ASSERT_TRUE(RunText("tvkProbeI = strlen(name);")) << Output();
  EXPECT_EQ(probe->i, int(strlen("pointer")));
  // 256 bytes fit the text field; writing one more is refused and leaves the
  // name behind it untouched.
  EXPECT_FALSE(RunText("int i; for (i = 0; i < 257; i++) text[i] = 'a';"));
  EXPECT_STREQ(actor->Vars()->name, "pointer");
}

// The second argument becomes the collide block, whose address CurrentCollideBlock reports.
TEST_F(ActorVariablesTest, CollideAndNamedVariablesReferToWholeBlocks) {
  Actor* event = Running("hero");
  Actor* other = Running("rock");
  other->Vars()->y = 42;
  BindActorVariables(event, other);
  EXPECT_EQ(CurrentCollideBlock(), other->VarsAddress());
  ASSERT_TRUE(RunText("tvkProbeD = collide.y; tvkProbeI = collide.cloneindex;")) << Output();
  EXPECT_EQ(probe->d, 42);
  // The variable named after the running actor refers to its block.
  ASSERT_TRUE(FindScriptSymbol("rock"));
  other->Vars()->xvelocity = 9;
  ASSERT_TRUE(RunText("tvkProbeD = rock.xvelocity; rock.yvelocity = 5;")) << Output();
  EXPECT_EQ(probe->d, 9);
  EXPECT_EQ(other->Vars()->yvelocity, 5);
}

// After UnbindActorVariable, ghost.x reads the zeroed default block, so 0 instead of 77.
TEST_F(ActorVariablesTest, AnUnboundNameReadsTheDefaultBlock) {
  Actor* actor = Running("ghost");
  actor->Vars()->x = 77;
  ASSERT_TRUE(RunText("tvkProbeD = ghost.x;")) << Output();
  EXPECT_EQ(probe->d, 77);
  UnbindActorVariable("ghost");
  ASSERT_TRUE(RunText("tvkProbeD = ghost.x;")) << Output();
  EXPECT_EQ(probe->d, 0);
  // Declared from a name alone (no actor yet): the default block too.
  BindNamedActorVariable(nullptr, "later");
  ASSERT_TRUE(RunText("tvkProbeD = later.y + later.cloneindex;")) << Output();
  EXPECT_EQ(probe->d, 0);
}

// Outside game mode, deleting the only actor of a name removes that name's variable, while collide
// survives a removal by name.
TEST_F(ActorVariablesTest, OutsideGameModeTheLastActorsVariableGoes) {
  ASSERT_FALSE(InGameModeNow());
  Actor* actor = Running("fleeting");
  ASSERT_TRUE(FindScriptSymbol("fleeting"));
  delete actor;
  EXPECT_FALSE(FindScriptSymbol("fleeting"));
  // The shared variables never go.
  RemoveNamedActorVariableByName("collide");
  EXPECT_TRUE(FindScriptSymbol("collide"));
}

// One kind-0 variable adds one binding word (27 + 2 = 29) and places score at offset 496, just
// past the built-in fields. first holds 31, raised to 32 by the script; with second bound, score +
// other.score reads second's 62 twice, giving 124.
TEST_F(ActorVariablesTest, AUserVariableGrowsTheBlockAndReadsTheEventActorsValue) {
  ASSERT_TRUE(Load(Record({{"score", 0}}), false));
  // The rebuild itself reports nothing.
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(UserActorVariableCount(), 1);
  // long score follows cloneindex (492 + 4): at least 500 bytes.
  EXPECT_GE(CurrentActorBlockSize(), 500);
  EXPECT_EQ(CurrentActorBlockSize(), ComputeActorStructSize());
  ASSERT_TRUE(RunText("tvkProbeI = sizeof(Actor);")) << Output();
  EXPECT_EQ(probe->i, CurrentActorBlockSize());
  EXPECT_EQ(SavedBindingWordCount(), 27 + 2);
  ASSERT_TRUE(RunText("Actor tvkS; tvkProbeI = (char *)&tvkS.score - (char *)&tvkS;")) << Output();
  int offset = probe->i;
  EXPECT_EQ(offset, 496);
  Actor* first = Running("scorer");
  Actor* second = Running("other");
  // Actors made now have blocks of the new size.
  ASSERT_GE(script_memory().block_size(first->VarsAddress()), uint32_t(CurrentActorBlockSize()));
  *static_cast<int32_t*>(script_translate(first->VarsAddress() + offset, 4)) = 31;
  *static_cast<int32_t*>(script_translate(second->VarsAddress() + offset, 4)) = 62;
  BindActorVariables(first, nullptr);
  ASSERT_TRUE(RunText("tvkProbeI = score; score = score + 1;")) << Output();
  EXPECT_EQ(probe->i, 31);
  BindActorVariables(second, nullptr);
  ASSERT_TRUE(RunText("tvkProbeI = score + other.score;")) << Output();
  EXPECT_EQ(probe->i, 124);
  // The builtins returning Actor pointers return the new type.
  ASSERT_TRUE(RunText("void tvkUsesClone() { Actor *a = getclone(\"scorer\"); a->score = 1; }")) << Output();
  // The test function is removed again so it does not outlive the test.
  RemoveScriptSymbol("tvkUsesClone", false);
  // The shared Actor variables have the new type too.
  BindActorVariables(second, first);
  // collide is first here, so its incremented 32 is part of the sum, and the value in first's
  // block is still 32 afterwards.
  ASSERT_TRUE(RunText("tvkProbeI = collide.score + parent.score;")) << Output();
  EXPECT_EQ(probe->i, 32);
  EXPECT_EQ(*static_cast<int32_t*>(script_translate(first->VarsAddress() + offset, 4)), 32);
}

// A block that exists before the load is enlarged in place of the actor's old one, and its x of 5
// is kept; speed has kind 1 and holds a double, so 2.5 + 5 gives 7.5.
TEST_F(ActorVariablesTest, ActorsAliveWhileTheTypeGrowsGetBiggerBlocks) {
  Actor* early = Running("early");
  early->Vars()->x = 5;
  ASSERT_TRUE(Load(Record({{"lives", 0}, {"speed", 1}}), false));
  int size = CurrentActorBlockSize();
  EXPECT_GE(script_memory().block_size(early->VarsAddress()), uint32_t(size));
  EXPECT_GE(script_memory().block_size(early->PreviousVarsAddress()), uint32_t(size));
  EXPECT_EQ(early->Vars()->x, 5);
  ASSERT_TRUE(RunText("early.speed = 2.5; tvkProbeD = early.speed + early.x;")) << Output();
  EXPECT_EQ(probe->d, 7.5);
  // The default, invalid and initial blocks grow to the new size too.
  for (script_addr_t block : {DefaultActorBlock(), InvalidActorBlock(), InitialActorBlock()})
    EXPECT_GE(script_memory().block_size(block), uint32_t(size));
}

// A name with no actor is moved to the new default block, and its cell spans exactly the new block
// size.
TEST_F(ActorVariablesTest, NamesWithoutActorsFollowTheDefaultBlockAndTheNewType) {
  BindNamedActorVariable(nullptr, "waiting");
  script_addr_t before = DefaultActorBlock();
  ASSERT_TRUE(Load(Record({{"note", 2}, {"level", 0}}), false));
  val_t* cell = FindScriptVariableCell("waiting");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->p.p, DefaultActorBlock());
  EXPECT_EQ(cell->p.ep - cell->p.sp, uint32_t(CurrentActorBlockSize()));
  // Writing where the default block was changes nothing the name reads.
  if (before != DefaultActorBlock() && script_memory().is_block(before))
    memset(script_translate(before, 496), 0x7F, 496);
  ASSERT_TRUE(RunText("tvkProbeD = waiting.x + waiting.level;")) << Output();
  EXPECT_EQ(probe->d, 0);
}

// A quit that ends the game stops the load of the game's actor variables
// before its per-name steps: no variable is declared, no name declared
// again (the game is not played on). The next load declares them.
TEST_F(ActorVariablesTest, AQuitThatEndsTheGameStopsTheLoadOfActorVariables) {
  BindNamedActorVariable(nullptr, "waiting");
  // Setting standalone makes the raised quit end the game, so the load stops before declaring
  // anything and leaves the quit pending for Take.
  controller->standalone = 1;
  PendingQuit::Raise();
  std::vector<stPendingActorVariable> variables(2);
  variables[0].name = tvkString("note");
  variables[1].name = tvkString("level");
  LoadActorVariableList(variables, false);
  EXPECT_TRUE(PendingQuit::Take());
  EXPECT_FALSE(interp_symbol_declared("note"));
  EXPECT_FALSE(interp_symbol_declared("level"));
  EXPECT_FALSE(interp_refers_to_type("waiting", "Actor")) << "declared again for the new type";
  // With the quit taken, this second load declares the names; level reads 0, so level + 2 gives 2.
  LoadActorVariableList(variables, false);
  controller->standalone = 0;
  EXPECT_TRUE(interp_symbol_declared("level"));
  ASSERT_TRUE(RunText("tvkProbeD = level + 2;")) << Output();
  EXPECT_EQ(probe->d, 2);
}

// Kind 2 adds a 256-byte text field at offset 496, so the block is at least 752 bytes.
TEST_F(ActorVariablesTest, AStringVariablePointsAtATextFieldOfTheBlock) {
  ASSERT_TRUE(Load(Record({{"label", 2}}), false));
  ASSERT_TRUE(RunText("Actor tvkL; tvkProbeI = (char *)&tvkL.label - (char *)&tvkL;")) << Output();
  int offset = probe->i;
  EXPECT_EQ(offset, 496);
  EXPECT_GE(CurrentActorBlockSize(), 496 + 256);
  Actor* actor = Running("labelled");
  BindActorVariables(actor, nullptr);
  ASSERT_TRUE(RunText("strcpy(label, \"tagged\");")) << Output();
  // Seven bytes are read: the six letters of "tagged" and their zero.
  EXPECT_STREQ(static_cast<const char*>(script_translate(actor->VarsAddress() + offset, 7)), "tagged");
  // The area is the field: 256 bytes and no more.
  EXPECT_FALSE(RunText("int i; for (i = 0; i < 257; i++) label[i] = 'b';"));
}

// In an append the later entry wins, so alpha becomes kind 1; a later replace keeps only gamma,
// and a reset brings the size back to 496 with 28 words.
TEST_F(ActorVariablesTest, ReplaceDropsThePreviousVariablesAppendMergesThem) {
  ASSERT_TRUE(Load(Record({{"alpha", 0}}), false));
  ASSERT_TRUE(Load(Record({{"beta", 1}, {"alpha", 1}}), true));
  EXPECT_EQ(UserActorVariableCount(), 2);
  EXPECT_EQ(UserActorVariableKind("alpha"), 1);
  EXPECT_EQ(UserActorVariableKind("beta"), 1);
  ASSERT_TRUE(RunText("Actor tvkM; tvkM.alpha = 0.5; tvkProbeD = tvkM.alpha;")) << Output();
  EXPECT_EQ(probe->d, 0.5);
  ASSERT_TRUE(Load(Record({{"gamma", 2}}), false));
  EXPECT_EQ(UserActorVariableCount(), 1);
  EXPECT_EQ(UserActorVariableKind("alpha"), -1);
  EXPECT_FALSE(FindScriptSymbol("alpha"));
  EXPECT_FALSE(FindScriptSymbol("beta"));
  EXPECT_TRUE(FindScriptSymbol("gamma"));
  ResetActorVariables();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(CurrentActorBlockSize(), 496);
  EXPECT_EQ(SavedBindingWordCount(), 28);
  EXPECT_FALSE(FindScriptSymbol("gamma"));
}

TEST_F(ActorVariablesTest, NamesThatAreNoIdentifiersGetNoVariableAndAWarning) {
  tvkLogCapture capture;
  // Five of the six names are refused, one warning each: a leading digit, a space, the keyword
  // int, x (already a built-in field) and punctuation; only fine is declared.
  ASSERT_TRUE(Load(Record({{"2bad", 0}, {"my var", 0}, {"int", 1}, {"x", 1}, {"a);b", 0}, {"fine", 0}}), false));
  EXPECT_EQ(UserActorVariableCount(), 1);
  EXPECT_EQ(UserActorVariableKind("fine"), 0);
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "SCRIPT"), 5u);
  EXPECT_TRUE(capture.Contains("SCRIPT", "my var"));
  // An actor whose name is no identifier keeps playing without a variable.
  capture.Clear();
  // The actor runs on without a variable, and its refusal is logged once; binding its name again
  // logs nothing more.
  Actor* spaced = Running("my ship");
  EXPECT_TRUE(spaced->IsRunning());
  EXPECT_FALSE(FindScriptSymbol("my"));
  EXPECT_TRUE(capture.Contains("SCRIPT", "my ship"));
  // Each refusal once.
  capture.Clear();
  BindNamedActorVariable(spaced, nullptr);
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "SCRIPT"), 0u);
}

// Script memory filled by blocks of halving sizes down to the smallest.
std::vector<script_addr_t> FillScriptMemory() {
  // Sizes halve from 64 MiB down to 16 bytes, and each size is allocated until allocate returns 0,
  // so the smaller gaps left by the larger sizes are filled as well.
  std::vector<script_addr_t> blocks;
  for (uint32_t size = 64u << 20; size >= 16; size /= 2)
    for (script_addr_t block; (block = script_memory().allocate(size)) != 0;) blocks.push_back(block);
  return blocks;
}

TEST_F(ActorVariablesTest, FullScriptMemoryIsNamedWhenTheActorVariablesCannotBeSetUp) {
  std::vector<script_addr_t> blocks = FillScriptMemory();
  tvkLogCapture capture;
  // With no room, the load logs that script memory is full and the block size stays at 496; the
  // blocks are freed afterwards so later tests get memory.
  Load(Record({{"score", 0}}), false);
  EXPECT_TRUE(capture.Contains("SCRIPT", "script memory is full")) << capture.Count(TVK_LOG_WARNING, "SCRIPT");
  EXPECT_FALSE(capture.Contains("SCRIPT", "measured"));
  EXPECT_EQ(CurrentActorBlockSize(), 496);
  for (script_addr_t block : blocks) script_memory().free(block);
}

TEST_F(ActorVariablesTest, AnActorNamedLikeAnEngineVariableLeavesItAlone) {
  tvkLogCapture capture;
  // An actor named frame is refused with a warning, so frame keeps its engine address and reads
  // the engine's 1234.
  script_addr_t frameAddress = ScriptEngineVariableAddress("frame");
  Running("frame");
  ScriptFrame() = 1234;
  ASSERT_TRUE(RunText("tvkProbeI = frame;")) << Output();
  EXPECT_EQ(probe->i, 1234);
  EXPECT_EQ(ScriptEngineVariableAddress("frame"), frameAddress);
  EXPECT_TRUE(capture.Contains("SCRIPT", "frame"));
}

TEST_F(ActorVariablesTest, SavedBindingWordsRestoreTheOuterRunsBlocks) {
  Actor* outer = Running("outer");
  Actor* inner = Running("inner");
  outer->Vars()->x = 1;
  inner->Vars()->x = 2;
  // The words are saved while outer is bound with inner as its parent, and are restored in reverse
  // order after the rebinding.
  BindActorVariables(outer, nullptr);
  BindParentVariable(inner->VarsAddress());
  std::vector<uint32_t> saved;
  for (int i = 0; i < SavedBindingWordCount(); ++i) saved.push_back(BindingWord(i));
  BindActorVariables(inner, nullptr);
  BindParentVariable(0);
  // With inner bound and the parent cleared, x + parent.x gives 2 + 0.
  ASSERT_TRUE(RunText("tvkProbeD = x + parent.x;")) << Output();
  EXPECT_EQ(probe->d, 2);
  for (int i = int(saved.size()) - 1; i >= 0; --i) RestoreBindingWord(i, saved[size_t(i)]);
  // After the restore, x is outer's 1 and parent is inner's 2, giving 1 * 10 + 2 = 12, and name
  // reads "outer".
  ASSERT_TRUE(RunText("tvkProbeD = x * 10 + parent.x; strcpy(tvkProbeS, name);")) << Output();
  EXPECT_EQ(probe->d, 12);
  EXPECT_STREQ(probe->s, "outer");
}

TEST_F(ActorVariablesTest, ACutRecordKeepsWhatWasReadAndWarns) {
  std::vector<uint8_t> bytes = Record({{"kept", 0}, {"lost", 1}});
  // Dropping the last three bytes cuts the record of "lost", so Load reports an incomplete read,
  // keeps "kept" and logs "cut short".
  bytes.resize(bytes.size() - 3);
  tvkLogCapture capture;
  EXPECT_FALSE(Load(bytes, false));
  EXPECT_EQ(UserActorVariableCount(), 1);
  EXPECT_EQ(UserActorVariableKind("kept"), 0);
  EXPECT_TRUE(capture.Contains("SCRIPT", "cut short"));
}

}  // namespace
