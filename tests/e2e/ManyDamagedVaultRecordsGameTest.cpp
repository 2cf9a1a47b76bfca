// A game whose actors ask the vault for more damaged sprite records than the
// log shows of one place that speaks on every call. Each record is read
// once, on its actor's first request, so the file bounds what is said of
// them: standard error names every one of them once, whatever the damage,
// and nothing is left to count at the end. Among them are bodies stored as
// they are read, which nothing but their declared size separates from the
// records after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/PlayCatchingWarnings.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ResourceFileWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// Past the 32 lines the log shows of a place that speaks on every call.
constexpr int kRecords = 40;
constexpr int kFrames = 3;
constexpr uint32_t kSpriteType = 2;

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "s%02d", i);
  return name;
}

// The ways a sprite record is damaged here.
enum class Damage {
  kShortBody,       // three bytes of body, stored as read: the bytes after
                    // it are other records', then the game stream
  kSizeCut,         // a whole sprite of the name, declared three bytes long
  kNoExpansion,     // one stored byte that expands to nothing
  kSizesTooLarge,   // more stored bytes than the file holds
  kHeadOutside,     // an index entry pointing past the end of the file
};

void AddDamagedRecord(fixture::ResourceFileWriter& vault, const std::string& name, Damage damage) {
  switch (damage) {
    case Damage::kShortBody:
      vault.AddRecord(name, kSpriteType, fixture::Bytes{1, 2, 3});
      break;
    case Damage::kSizeCut: {
      fixture::SpriteSpec sprite;
      sprite.name = name;
      fixture::ActionSpec idle;
      idle.name = "idle";
      idle.frames.push_back(fixture::SolidFrame(4, 4, [](int, int) { return 0xff00ff00u; }));
      sprite.actions.push_back(idle);
      vault.AddRawRecord(name, kSpriteType, 3, 3, vault.SpriteBody(sprite));
      break;
    }
    case Damage::kNoExpansion:
      vault.AddRawRecord(name, kSpriteType, 1, 64, fixture::Bytes{0xFF});
      break;
    case Damage::kSizesTooLarge:
      vault.AddRawRecord(name, kSpriteType, 0x00FFFFFFu, 64, fixture::Bytes{1});
      break;
    case Damage::kHeadOutside:
      vault.AddIndexEntry(name, 0x00FFFFF0u);
      break;
  }
}

struct DamagedSpriteGame {
  fixture::GameFileWriter game;
  std::vector<std::string> damaged;  // every record the game holds damaged
  size_t blocks = 0;                  // of them, records whose block does not expand
};

// Sprite actors s00..s39, all on screen from the start, each asking the
// vault for the sprite of its name; every one of those records is damaged,
// in the ways given, in turn.
DamagedSpriteGame DamagedSprites(const std::vector<Damage>& turns) {
  DamagedSpriteGame made;
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < kRecords; ++i) {
    fixture::ActorRecordSpec actor;
    actor.name = NameOf(i);
    actor.originX = 4 * i;
    actor.originY = 100;
    actors.push_back(actor);
  }
  made.game = fixture::MinimalGameOf(fixture::ScreenGameWith(actors));
  for (int i = 0; i < kRecords; ++i) {
    Damage damage = turns[size_t(i) % turns.size()];
    AddDamagedRecord(made.game.Vault(), actors[i].name, damage);
    made.damaged.push_back(actors[i].name);
    if (damage == Damage::kNoExpansion) ++made.blocks;
  }
  return made;
}

using e2e::Occurrences;

struct Case {
  const char* what;
  std::vector<Damage> turns;
};

// Every record too short for a sprite (most are refused by one place in the
// code, more than the 32 lines it may show), and every kind of damage in
// turn (whole sprites behind a cut size among them).
const Case kCases[] = {
    {"every body too short", {Damage::kShortBody}},
    {"each damage in turn",
     {Damage::kShortBody, Damage::kSizeCut, Damage::kNoExpansion, Damage::kSizesTooLarge, Damage::kHeadOutside}},
};

TEST(ManyDamagedVaultRecordsGame, StandardErrorNamesEveryRefusedSpriteRecordOnceHoweverMany) {
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    DamagedSpriteGame made = DamagedSprites(c.turns);
    ASSERT_EQ(made.damaged.size(), size_t(kRecords));
    std::string path = e2e::WriteGame(made.game, "many-damaged-vault-records-" + std::to_string(number++));
    e2e::CaughtRun caught = e2e::PlayCatchingWarnings(path, kFrames);
    const harness::RunResult& run = caught.run;
    const std::string& said = caught.said;
    ASSERT_TRUE(run.opened) << run.output;
    EXPECT_EQ(run.framesRun, kFrames);
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& name : made.damaged) {
      std::string naming = "warning VAULT: record \"" + name + "\"";
      EXPECT_EQ(Occurrences(said, naming), 1u) << naming << "\n" << said;
    }
    // Nothing else of the vault but the codec's own line beside each block,
    // and nothing counted instead of said.
    EXPECT_EQ(Occurrences(said, "warning VAULT: "), made.damaged.size()) << said;
    EXPECT_EQ(Occurrences(said, "warning BLOCK: "), made.blocks) << said;
    EXPECT_EQ(Occurrences(said, "more like it"), 0u) << said;
    EXPECT_EQ(Occurrences(said, "[said 32 times"), 0u) << said;
  }
}

}  // namespace
