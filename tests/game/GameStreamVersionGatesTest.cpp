// Every version gate of the game stream: a game of the gate's version has
// the field, one of the version before does not (the reader then keeps the
// default). Each case loads both and checks what the field decides.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/GameStreamFormat.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::GameSpec;

// One gate of the stream: the test loads a game written at gate - 1 and one written at gate, runs
// set on each spec first when set is not null, and passes check whether the field should have been
// read, that is version >= gate.
struct GateCase {
  const char* name;
  uint32_t gate;  // first version with the field
  std::function<void(GameSpec&)> set;
  std::function<void(GameControl&, bool present)> check;
};

// A game with distinctive values wherever a field can hold one.
GameSpec Distinctive(uint32_t version) {
  // Each value differs from what the reader keeps when the field is absent, so check can tell the
  // two loads apart. For example, suspendOnFocusLoss and escQuits are written as 0 where an absent
  // field leaves 1.
  GameSpec game = fixture::SmallGame(version);
  game.writerVersion = 0x01020304;
  game.timers[0].minimum = 100;
  game.timers[0].repeatCount = 3;
  game.timers[0].type = 1;
  game.nextDepth = 77;
  game.variables[0].count = 5;
  game.variables[0].group = "saves";
  game.properties.background = 0x00123456;
  game.properties.axisValue1 = 11;
  game.properties.axisValue2 = 12;
  game.properties.suspendOnFocusLoss = 0;
  game.properties.viewMargin = 33;
  game.properties.screenFlag = 1;
  game.properties.thirdScreenFlag = 1;
  game.properties.escQuits = 0;
  game.properties.motionCompensation = 1;
  game.properties.keyMap = {{SDLK_a, SDLK_b}};
  game.properties.ignoredWord = 0xDEADBEEF;
  game.imageFiles = 1;
  game.declarations = {"int shared;"};
  game.ignoredText = "ignored";
  return game;
}

// Looks up the timer named "tick"; null when the loaded game has none, which the timer case
// asserts against before dereferencing.
const stTimerDefinition* Tick(GameControl& game) { return game.timerDefinitions.Find(tvkString("tick")); }

std::vector<GateCase> Gates() {
  return {
      {"writer version", 9, nullptr,
       [](GameControl& g, bool on) { EXPECT_EQ(g.writerVersion, on ? 0x01020304u : 0u); }},
      {"full timer record", 11, nullptr,
       [](GameControl& g, bool on) {
         ASSERT_NE(Tick(g), nullptr);
         EXPECT_EQ(Tick(g)->interval, 250u);
         // Without the full record the timer keeps a repeat count of -10, type 2 and minimum 0,
         // while the interval of 250 is read in both layouts.
         EXPECT_EQ(Tick(g)->repeatCount, on ? 3 : -10);
         EXPECT_EQ(Tick(g)->type, on ? 1 : 2);
         EXPECT_EQ(Tick(g)->minimum, on ? 100u : 0u);
       }},
      {"actor variables", 12, nullptr,
       [](GameControl&, bool on) {
         // Actor variables, global codes and declarations are checked as script texts waiting in
         // ThePendingScriptTexts, not through the controller.
         EXPECT_EQ(ThePendingScriptTexts().actorVariables.size(), on ? 1u : 0u);
       }},
      {"global code, early place", 13, [](GameSpec& s) { s.globalCodes = {{"setup", "int lives = 3;", {}}}; },
       [](GameControl&, bool on) { EXPECT_EQ(ThePendingScriptTexts().globalCodes.size(), on ? 1u : 0u); }},
      {"key map", 18, nullptr,
       [](GameControl& g, bool on) {
         const SDLKey* mapped = g.deviceKeyMap.Find(SDLK_a);
         if (on) {
           ASSERT_NE(mapped, nullptr);
           EXPECT_EQ(*mapped, SDLK_b);
         } else {
           // Below the gate SDLK_a may still have a device entry of its own; only the game's pair
           // to SDLK_b must be absent.
           EXPECT_TRUE(mapped == nullptr || *mapped != SDLK_b);
         }
       }},
      {"next depth", 21, nullptr, [](GameControl&, bool on) { EXPECT_EQ(ActorDepthCounter, on ? 77 : 0); }},
      {"global code, late place", 22, nullptr,
       [](GameControl&, bool) { EXPECT_EQ(ThePendingScriptTexts().globalCodes.size(), 1u); }},
      {"variable head", 24, nullptr,
       [](GameControl& g, bool on) {
         const stVarInfo* var = g.variables.Find(tvkString("score"));
         ASSERT_NE(var, nullptr);
         EXPECT_EQ(var->count, on ? 5 : 0);
         EXPECT_EQ(var->group == tvkString("saves"), on);
       }},
      {"background and Axis values", 25, nullptr,
       [](GameControl& g, bool on) {
         // Only the low 24 bits are compared, so whatever ToU32 puts in the top byte is left out
         // of the check.
         EXPECT_EQ(g.backgroundColor.ToU32() & 0xFFFFFF, on ? 0x123456u : 0u);
         EXPECT_EQ(g.axis->extraValue1, on ? 11 : 0);
         EXPECT_EQ(g.axis->extraValue2, on ? 12 : 0);
       }},
      {"suspend on focus loss", 27, nullptr,
       [](GameControl& g, bool on) { EXPECT_EQ(g.suspendOnFocusLoss, on ? 0 : 1); }},
      {"view margin", 28, nullptr, [](GameControl& g, bool on) { EXPECT_EQ(g.viewMargin, on ? 33 : 0); }},
      {"screen flag", 29, nullptr, [](GameControl& g, bool on) { EXPECT_EQ(g.screenFlag, on ? 1 : 0); }},
      {"third screen flag", 32, nullptr,
       [](GameControl& g, bool on) { EXPECT_EQ(g.thirdScreenFlag, on ? 1 : 0); }},
      {"global code declarations", 34, nullptr,
       [](GameControl&, bool on) { EXPECT_EQ(ThePendingScriptTexts().declarations.size(), on ? 1u : 0u); }},
      {"Esc quits", 36, nullptr, [](GameControl& g, bool on) { EXPECT_EQ(g.escQuits, on ? 0 : 1); }},
      {"image-files flag", 38, nullptr, [](GameControl& g, bool on) { EXPECT_EQ(g.imageFiles, on ? 1 : 0); }},
      {"animation definitions", 39, nullptr,
       [](GameControl&, bool on) {
         // The "walk" definition must exist only from version 39; when it does, its second name
         // and frame rate of 12 must have come through.
         const KrAction* walk = AnimationDefinitions().Find(tvkString("walk"));
         EXPECT_EQ(walk != nullptr, on);
         if (walk) {
           EXPECT_EQ(walk->SecondName(), tvkString("walk.bmp"));
           EXPECT_EQ(walk->FrameRate(), 12);
         }
       }},
      {"motion compensation", 42, nullptr,
       [](GameControl& g, bool on) { EXPECT_EQ(g.motionCompensation, on ? 1 : 0); }},
  };
}

class GameStreamGate : public GameStreamFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GameStreamGate, FieldIsReadFromItsVersionOn) {
  const GateCase& gate = GetParam();
  // Two loads per case: the version just before the gate, where the field is absent, and the gate
  // itself.
  for (uint32_t version : {gate.gate - 1, gate.gate}) {
    SCOPED_TRACE("version " + std::to_string(version));
    // Versions at or below kLastOldGameVersion are skipped, so for an early gate only the gate's
    // own version may run.
    if (version <= kLastOldGameVersion) continue;  // the old layout has its own tests
    GameSpec game = Distinctive(version);
    if (gate.set) gate.set(game);
    // ActorDepthCounter is global and outlives a load; zeroing it lets the next-depth case expect
    // 0 when the field is absent.
    ActorDepthCounter = 0;
    ASSERT_TRUE(Load(game)) << SdlError();
    // Fields after the gated one are read in place: the caption is last.
    EXPECT_EQ(controller->text2, tvkString("Small game"));
    EXPECT_EQ(controller->frameRate, 25);
    gate.check(*controller, version >= gate.gate);
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, GameStreamGate, ::testing::ValuesIn(Gates()),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                           // The test name is the case name with each non-alphanumeric character
                           // turned into '_', plus the gate: "Esc quits" at 36 becomes
                           // Esc_quits_36.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name + "_" + std::to_string(info.param.gate);
                         });

// Trailing fields whose content the player drops: a stream laid out for
// the version before, but carrying the gate's version number, lacks them
// and is refused; with them it loads.
TEST_F(GameStreamFixture, IgnoredFieldsAreExpectedFromTheirVersionOn) {
  // The game is first loaded at the gate's own version to show that the full layout loads.
  for (uint32_t gate : {35u, 40u, 47u}) {
    SCOPED_TRACE(gate);
    GameSpec game = Distinctive(gate);
    game.actors.clear();
    game.actions.clear();
    game.paths.clear();
    ASSERT_TRUE(Load(game)) << SdlError();
    EXPECT_EQ(controller->axis->extraValue1, 11);
    // Written in the layout of gate - 1, then byte 0 is overwritten with the gate, so the reader
    // expects trailing fields the bytes do not hold and must refuse the stream as damaged.
    game.version = gate - 1;
    fixture::Bytes older = fixture::WriteGameStream(game);
    older[0] = uint8_t(gate);
    EXPECT_FALSE(Load(older));
    EXPECT_NE(SdlError().find("damaged"), std::string::npos) << SdlError();
  }
}

}  // namespace
