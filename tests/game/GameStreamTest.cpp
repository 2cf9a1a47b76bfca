// Reading whole game streams: indexes, actor states, tables, properties.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actors/Path.h"
#include "foundation/GameDataFailure.h"
#include "game/stActorState.h"
#include "platform/tvkLog.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::GameSpec;
using fixture::SmallGame;
using GameStream = GameStreamFixture;

TEST_F(GameStream, SmallGameOfTheNewestVersionLoads) {
  GameSpec game = SmallGame(48);
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_EQ(controller->gameFileVersion, 48u);
  EXPECT_EQ(controller->gameStream, stream);
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball.0"), false), 0u);
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("ball"), false),
            controller->GetActorStateOffset(tvkString("ball.0"), false));
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball.1"), false), 0u);
  EXPECT_NE(controller->GetActionOffset(tvkString("ball")), 0u);
  EXPECT_NE(controller->timerDefinitions.Find(tvkString("tick")), nullptr);
  EXPECT_NE(controller->variables.Find(tvkString("score")), nullptr);
  EXPECT_EQ(controller->frameRate, 25);
  EXPECT_EQ(RegionLoad::RegionCount(), 1);
}

}  // namespace

namespace {

TEST_F(GameStreamFixture, IndexedActorsLoadFromTheirRecords) {
  ASSERT_TRUE(Load(SmallGame(48))) << SdlError();
  Actor* ball = Actor::LoadActorByName("ball.1", false);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetCloneIndex(), 1);
  EXPECT_EQ(ball->originX, 40);
  EXPECT_EQ(ball->originY, 20);
  EXPECT_EQ(ball->depth, 7);
  Actor* wall = Actor::LoadActorByName("wall.0", false);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->GetKind(), kActorFilledRect);
  EXPECT_EQ(wall->GetWidth(), 30);
  EXPECT_EQ(wall->GetHeight(), 40);
}

}  // namespace

namespace {

// An actor record the actor table files where the stream cannot stand (2^31
// - 1 lies past this game; 2^31 and 2^32 - 1 are no position at all), past
// the data or at its very end (where no record can start) is refused by
// name; one the data holds cut at any later byte is damaged game data,
// which ends the game with its reason. Either way no actor is
// made, the stream stays where its reader left it (at another whole record,
// which a read that ignored the offset would take), and the other records
// still load.
TEST_F(GameStreamFixture, AnActorRecordOutsideTheDataOrCutShortIsRefusedByNameAndTheOthersLoad) {
  const GameSpec game = SmallGame(48);
  ASSERT_TRUE(Load(game)) << SdlError();
  const fixture::Bytes whole = bytes;
  const uint32_t wallAt = controller->GetActorStateOffset(tvkString("wall.0"), false);
  const uint32_t ballAt = controller->GetActorStateOffset(tvkString("ball.1"), false);
  ASSERT_NE(wallAt, 0u);
  ASSERT_NE(ballAt, 0u);
  ASSERT_LT(ballAt, wallAt);
  fixture::ActorRecordSpec wall;
  for (const fixture::ActorRecordSpec& actor : game.actors)
    if (actor.name == "wall") wall = actor;
  fixture::GameStrings strings;
  strings.version = game.version;
  strings.resourceFileVersion = game.resourceFileVersion;
  fixture::ByteWriter record;
  fixture::WriteActorRecord(record, wall, strings);
  ASSERT_LE(wallAt + record.Size(), whole.size());
  ASSERT_EQ(fixture::Bytes(whole.begin() + wallAt, whole.begin() + wallAt + record.Size()), record.Data());

  struct Case {
    std::string what;
    uint32_t offset;  // 0: where the record is written
    size_t bytes;     // of the record kept
  };
  std::vector<Case> cases = {{"at 2^31 - 1", 0x7FFFFFFFu, record.Size()},
                             {"at 2^31", 0x80000000u, record.Size()},
                             {"at 2^32 - 1", 0xFFFFFFFFu, record.Size()},
                             {"past the data", uint32_t(whole.size()) + 10, record.Size()},
                             {"at the end of the data", 0, 0}};
  for (size_t kept = 1; kept < record.Size(); ++kept) cases.push_back({"cut to " + std::to_string(kept), 0, kept});
  tvkRWops* loaded = controller->gameStream;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGameOpenFailure();
    const fixture::Bytes data(whole.begin(), whole.begin() + wallAt + c.bytes);
    stActorState* state = controller->actorStates.Find(tvkString("wall.0"));
    ASSERT_NE(state, nullptr);
    state->offset = c.offset ? c.offset : wallAt;
    // Read from a file, as a standalone game is: a file stream answers a
    // failed seek with -1 (a memory stream stops at its start).
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(data.data(), 1, data.size(), file), data.size());
    tvkRWops* fileStream = tvkRWFromFP(file, 1);
    ASSERT_NE(fileStream, nullptr);
    controller->gameStream = fileStream;
    ASSERT_EQ(tvkRWseek(fileStream, int(ballAt), SEEK_SET), int(ballAt));

    tvkLogCapture log;
    EXPECT_EQ(Actor::LoadActorByName("wall.0", false), nullptr);
    EXPECT_EQ(tvkRWtell(fileStream), int(ballAt));
    if (c.offset || c.bytes == 0) {
      EXPECT_EQ(log.Count(TVK_LOG_WARNING, "ACTOR"), 1u);
      EXPECT_TRUE(log.Contains("ACTOR", "\"wall.0\"")) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    } else {
      EXPECT_NE(std::string(GameOpenFailureReason()), "");
      EXPECT_NE(std::string(GameOpenFailureReason()).find("The game data is damaged"), std::string::npos)
          << GameOpenFailureReason();
    }
    Actor* ball = Actor::LoadActorByName("ball.1", false);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetCloneIndex(), 1);
    EXPECT_EQ(ball->originX, 40);
    EXPECT_EQ(ball->originY, 20);
    EXPECT_EQ(tvkRWtell(fileStream), int(ballAt));
    controller->gameStream = loaded;
    tvkRWclose(fileStream);
  }
  ClearGameOpenFailure();
}

}  // namespace
