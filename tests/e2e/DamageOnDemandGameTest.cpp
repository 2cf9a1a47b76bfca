// Games whose damaged records are read on demand, asked for again and again
// as the game plays: a path record cut short (the path changed to it every
// frame), an action record that does not expand, a vault record whose body
// is damaged and a script record cut short (an actor of the name, or whose
// action runs the script, made and destroyed every frame), and an action
// record that the index files under several names.
// Each such record is left out and the game plays on; its damage is said
// once, naming the record, however often the game asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "platform/tvkLog.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/DamagedScriptRecord.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::BoxRunningEveryFrame;

constexpr int kFrames = 60;

// Makes an actor of the name and destroys it again: each frame the game
// reads its records anew, unless it keeps them.
std::string ComesAndGoes(const std::string& name) {
  return "CreateActor(\"" + name + "\", \"\", \"(none)\", \"(none)\", 200, 100, 1); DestroyActor(\"" + name + "\");";
}

// The path record "path1" claims 65535 keys, more than the game data holds.
fixture::GameFileWriter CutPathAskedForEveryFrame() {
  fixture::GameSpec spec = BoxRunningEveryFrame("ChangePath(\"box\", \"path1\", 0);");
  fixture::PathSpec path = fixture::StraightPath("path1", 100, 0, 30);
  path.keyCount = 65535;
  spec.paths.push_back(path);
  return fixture::MinimalGameOf(spec);
}

// The action table of "ball" holds one record whose one stored byte expands
// to nothing.
fixture::GameFileWriter DamagedActionRecordReadEveryFrame() {
  fixture::ActorRecordSpec ball = fixture::SolidCanvasActor("ball", 200, 100, 10, 10, e2e::kGreen);
  fixture::GameSpec spec = BoxRunningEveryFrame(ComesAndGoes("ball"), {ball});
  fixture::ActionTable table;
  table.name = "ball";
  table.form = fixture::RecordForm::kBlockAsGiven;
  table.records.push_back(fixture::Bytes{0xFF});
  spec.actions.push_back(table);
  return fixture::MinimalGameOf(spec);
}

// A table stored as "ball" whose one record is the block as given, filed by
// the action index under six names, "ball" among them; an actor of each name
// comes and goes every frame.
fixture::GameFileWriter ActionRecordUnderSixNames(const fixture::Bytes& block) {
  const std::vector<std::string> names = {"ball1", "ball2", "ball", "ball3", "ball4", "ball5"};
  std::vector<fixture::ActorRecordSpec> actors;
  std::string script;
  for (size_t i = 0; i < names.size(); ++i) {
    actors.push_back(fixture::SolidCanvasActor(names[i], 200, 100 + 12 * int(i), 10, 10, e2e::kGreen));
    script += ComesAndGoes(names[i]);
  }
  fixture::GameSpec spec = BoxRunningEveryFrame(script, actors);
  fixture::ActionTable table;
  table.name = "ball";
  table.form = fixture::RecordForm::kBlockAsGiven;
  table.records.push_back(block);
  table.indexNames = names;
  spec.actions.push_back(table);
  return fixture::MinimalGameOf(spec);
}

// The damaged table under six names. The record is one: its damage is said
// once, naming its table.
fixture::GameFileWriter DamagedActionRecordUnderSixNames() { return ActionRecordUnderSixNames(fixture::Bytes{0xFF}); }

// The same, but the one record is a UCL block that expands
// to its first 600 bytes only: the record is kept (the rest reads as zero)
// and the codec says so, once for the record, not once for each name.
fixture::GameFileWriter ShortActionRecordUnderSixNames() {
  fixture::Bytes record =
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventMouseEnter).ScriptName("everyFrame").Data();
  record.resize(600);
  return ActionRecordUnderSixNames(fixture::CompressBlock(record, fixture::Codec::kUcl));
}

// "disc" is a sprite actor whose vault record (a sprite, type 2) holds
// three bytes of body.
fixture::GameFileWriter DamagedVaultRecordReadEveryFrame() {
  fixture::ActorRecordSpec disc;
  disc.name = "disc";
  disc.originX = 200;
  disc.originY = 100;
  fixture::GameFileWriter game = fixture::MinimalGameOf(BoxRunningEveryFrame(ComesAndGoes("disc"), {disc}));
  game.Vault().AddRecord("disc", 2, fixture::Bytes{1, 2, 3});
  return game;
}

// "puck" has one action, on its creation, running the script "broken",
// whose record claims 2^32 - 1 names of referenced actors.
fixture::GameFileWriter DamagedScriptRecordAskedForEveryFrame() {
  fixture::ActorRecordSpec puck = fixture::SolidCanvasActor("puck", 200, 100, 10, 10, e2e::kGreen);
  fixture::GameSpec spec = BoxRunningEveryFrame(ComesAndGoes("puck"), {puck});
  fixture::NamedText broken{"broken", "int unused = 1;", {}};
  spec.scripts.push_back(broken);
  fixture::ActionTable table;
  table.name = "puck";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("broken").Data());
  spec.actions.push_back(table);
  bool found = false;
  fixture::GameFileWriter game = fixture::WithScriptRecordClaimingEveryName(spec, broken, &found);
  EXPECT_TRUE(found);
  return game;
}

struct Case {
  const char* what;
  fixture::GameFileWriter (*game)();
  const char* said;  // the refusal, in part
  // Lines shown at the default level: the refusal, and for a block the
  // codec's own reason beside it.
  size_t lines;
};

const Case kCases[] = {
    {"a path record cut short", CutPathAskedForEveryFrame,
     "the path record of \"path1\" is cut short; the path is left out", 1},
    {"an action record that does not expand", DamagedActionRecordReadEveryFrame,
     "action record of \"ball\" refused: its 1 compressed bytes do not expand to a record", 2},
    {"one damaged action record under six names", DamagedActionRecordUnderSixNames,
     "action record of \"ball\" refused: its 1 compressed bytes do not expand to a record", 2},
    {"one action record under six names that expands short", ShortActionRecordUnderSixNames,
     "expanded to 600 of the 672 bytes declared", 1},
    {"a vault record with a damaged body", DamagedVaultRecordReadEveryFrame,
     "record \"disc\" of type 2 refused: damaged body", 1},
    {"a script record cut short", DamagedScriptRecordAskedForEveryFrame,
     "the script record of \"broken\" is cut short; the script is not used", 1},
};

TEST(DamageOnDemandGame, EachDamagedRecordIsLeftOutAndSaidOnceAsTheGamePlaysOn) {
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fixture::GameFileWriter game = c.game();
    std::string path = e2e::WriteGame(game, "damage-on-demand-" + std::to_string(number++));
    tvkLogCapture log;
    harness::RunResult run = e2e::PlayGame(path, kFrames, {kFrames});
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));
    // Said once: the refusal, and every other line shown at the default
    // level (a block's codec may give its own reason beside it).
    std::map<std::string, int> shown;
    std::string warnings;
    for (const tvkLogEntry& entry : log.Entries()) {
      if (entry.level > TVK_LOG_WARNING) continue;
      ++shown[entry.tag + ": " + entry.text];
      warnings += entry.tag + ": " + entry.text + "\n";
    }
    int refusals = 0;
    for (const auto& line : shown) {
      EXPECT_EQ(line.second, 1) << line.first;
      if (line.first.find(c.said) != std::string::npos) refusals += line.second;
    }
    EXPECT_EQ(refusals, 1) << warnings;
    EXPECT_EQ(shown.size(), c.lines) << warnings;
    // The box plays on where it stands: the refused path moved it nowhere.
    e2e::Area box = e2e::AreaOf(run.screens[kFrames], e2e::kRed);
    EXPECT_EQ(box.xmin, 10);
    EXPECT_EQ(box.ymin, 20);
    EXPECT_EQ(box.pixels, 30 * 40);
  }
}

}  // namespace
