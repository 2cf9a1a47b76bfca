// Whole game streams of every version, hand-laid bytes, refusals and the
// look-ups over the tables loading fills.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "actors/Action.h"
#include "actors/Path.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"
#include "game/GameStreamFormat.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::ByteWriter;
using fixture::GameSpec;
using fixture::SmallGame;

class EveryVersion : public GameStreamFixture, public ::testing::WithParamInterface<uint32_t> {};

// Strings switch form at 15 (stored) and 16 (scrambled), layouts at 26 and
// 28; a whole game of each version loads, and its actors come from their
// records, "ball.0" also under "ball".
TEST_P(EveryVersion, SmallGameLoadsWithItsActors) {
  uint32_t version = GetParam();
  ASSERT_TRUE(Load(SmallGame(version))) << SdlError();
  EXPECT_EQ(controller->gameFileVersion, version);
  EXPECT_EQ(controller->width, 320);
  EXPECT_EQ(controller->frameRate, 25);
  if (version >= 5) {
    EXPECT_EQ(controller->text2, tvkString("Small game"));
  }
  ASSERT_NE(controller->timerDefinitions.Find(tvkString("tick")), nullptr);
  EXPECT_EQ(controller->timerDefinitions.Find(tvkString("tick"))->interval, 250u);
  EXPECT_NE(controller->variables.Find(tvkString("score")), nullptr);
  if (version > kLastOldGameVersion) {
    EXPECT_EQ(RegionLoad::RegionCount(), 1);
    ASSERT_NE(controller->GetActorStateOffset(tvkString("ball"), false), 0u);
    Actor* ball = Actor::LoadActorByName("ball", false);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetName(), tvkString("ball"));
    EXPECT_EQ(ball->originX, 10);
    tvkString line("line");
    Path* path = controller->GetPath(line);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetName(), tvkString("line"));
  } else {
    // Old games make their actors and paths at once.
    EXPECT_NE(ListOf("ball").size(), 0u);
    EXPECT_NE(controller->paths.Find(tvkString("line")), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion, ::testing::Range(1u, 49u));

// Version 9, laid by hand: the reader and the fixture writer agree with the
// format, not only with each other.
TEST_F(GameStreamFixture, HandLaidVersionNineStreamLoads) {
  ByteWriter stream;
  stream.LE32(9).LE32(0x01000000);
  stream.LE32(0).LE32(0).LE32(0);
  stream.LE32(2).ZeroTerminated("rock.0").LE32(500).ZeroTerminated("rock.3").LE32(600);
  stream.LE32(0);                                // regions
  stream.LE16(1).LE16(5).Text("level").U8(1);    // variable: stored name (old narrow), type
  stream.LE16(1).LE16(4).Text("beat").LE16(40);  // timer: name, LE16 interval
  // properties
  stream.LE16(640).LE16(480).U8(0).LE16(50).LE16(22050).U8(1).LE16(4).U8(0);
  stream.U8(1).U8(0).LE16(16).LE16(8);           // grid
  stream.LE16(2).Text("t1").LE16(5).Text("Title");
  ASSERT_TRUE(Load(stream.Data())) << SdlError();
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("rock.0"), false), 500u);
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("rock"), false), 500u);
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("rock.3"), false), 600u);
  const stVarInfo* level = controller->variables.Find(tvkString("level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->type, 1);
  const stTimerDefinition* beat = controller->timerDefinitions.Find(tvkString("beat"));
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->interval, 40u);
  EXPECT_EQ(beat->repeatCount, -10);
  EXPECT_EQ(controller->width, 640);
  EXPECT_EQ(controller->height, 480);
  EXPECT_EQ(controller->frameRate, 50);
  EXPECT_EQ(controller->mixingChannels, 4);
  EXPECT_EQ(controller->axis->gridShown, 1);
  EXPECT_EQ(controller->axis->gridWidth, 16);
  EXPECT_EQ(controller->text1, tvkString("t1"));
  EXPECT_EQ(controller->text2, tvkString("Title"));
}

// "x.0" is filed under "x" too, and so is any clone name whose text after
// the dot reads as 0; other clone names only under themselves.
TEST_F(GameStreamFixture, FirstCloneNamesAreAlsoFiledUnderThePlainName) {
  GameSpec game = SmallGame(48);
  game.actors.clear();
  game.extraActorStates = {{"enemy.0", 10}, {"enemy.3", 30}, {"plain", 40}, {"odd.x", 50}, {"odd.00", 60}};
  ASSERT_TRUE(Load(game)) << SdlError();
  struct {
    const char* name;
    unsigned offset;
  } expected[] = {{"enemy.0", 10}, {"enemy", 10}, {"enemy.3", 30}, {"plain", 40},
                  {"odd.x", 50},   {"odd", 60},   {"odd.00", 60}};
  for (const auto& e : expected)
    EXPECT_EQ(controller->GetActorStateOffset(tvkString(e.name), false), e.offset) << e.name;
  controller->MarkActorRemoved(tvkString("enemy.3"));
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("enemy.3"), false), 0u);
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("enemy.3"), true), 30u);
}

// Offsets count from the stream's base in its file.
TEST_F(GameStreamFixture, OffsetsAreRelativeToTheBase) {
  fixture::Bytes game = fixture::WriteGameStream(SmallGame(48));
  // 100 bytes of something else before the stream.
  fixture::Bytes placed(100 + game.size(), 0xEE);
  std::copy(game.begin(), game.end(), placed.begin() + 100);
  bytes = placed;
  stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(controller->LoadGame(stream, false, 100)) << SdlError();
  Actor* wall = Actor::LoadActorByName("wall", false);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->originX, 100);
}

TEST_F(GameStreamFixture, NewerVersionsAreRefusedWithAMessage) {
  GameSpec game = SmallGame(48);
  game.version = 49;
  EXPECT_FALSE(Load(game));
  EXPECT_NE(SdlError().find("newer player"), std::string::npos) << SdlError();
  EXPECT_NE(SdlError().find("49"), std::string::npos) << SdlError();
  EXPECT_EQ(controller->gameStream, nullptr);
}

// A game from a newer editor is refused and the running game stays.
TEST_F(GameStreamFixture, NewerWriterIsRefusedAndTheLoadedGameKept) {
  ASSERT_TRUE(Load(SmallGame(48))) << SdlError();
  tvkRWops* running = stream;
  stream = nullptr;  // kept open: the controller still reads from it
  fixture::Bytes keep = bytes;
  GameSpec newer = SmallGame(48);
  newer.writerVersion = kNewestWriterVersion + 1;
  fixture::Bytes data = fixture::WriteGameStream(newer);
  tvkRWops* other = tvkRWFromConstMem(data.data(), int(data.size()));
  EXPECT_FALSE(controller->LoadGame(other, false, 0));
  EXPECT_NE(SdlError().find("newer editor"), std::string::npos) << SdlError();
  EXPECT_NE(SdlError().find("1.3.5.1"), std::string::npos) << SdlError();
  EXPECT_NE(controller->timerDefinitions.Find(tvkString("tick")), nullptr);
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball"), false), 0u);
  tvkRWclose(other);
  GameSpec atLimit = SmallGame(48);
  atLimit.writerVersion = kNewestWriterVersion;
  controller->gameStream = nullptr;
  tvkRWclose(running);
  EXPECT_TRUE(Load(atLimit)) << SdlError();
}

TEST_F(GameStreamFixture, TimerDefinitionsFollowTheRules) {
  struct Case {
    const char* name;
    uint32_t interval, minimum;
    int32_t repeat;
    uint32_t type;
    bool kept;
  } cases[] = {
      {"zero", 0, 0, -10, 2, false},         {"never", 100, 0, 0, 2, false},
      {"negative", 100, 0, -3, 2, false},    {"forever", 100, 0, -10, 2, true},
      {"random bad", 300, 500, 1, 1, false}, {"random ok", 500, 300, 1, 1, true},
  };
  GameSpec game = SmallGame(48);
  game.timers.clear();
  for (const Case& c : cases) game.timers.push_back({c.name, c.interval, c.minimum, c.repeat, c.type});
  game.timers.push_back({"forever", 999, 0, 2, 2});  // a second definition of a name is skipped
  ASSERT_TRUE(Load(game)) << SdlError();
  for (const Case& c : cases)
    EXPECT_EQ(controller->timerDefinitions.Find(tvkString(c.name)) != nullptr, c.kept) << c.name;
  EXPECT_EQ(controller->timerDefinitions.Find(tvkString("forever"))->interval, 100u);
  tvkString detailed("forever (ball)");
  ASSERT_NE(controller->GetTimerDefinition(detailed), nullptr);
}

TEST_F(GameStreamFixture, RandomPathPicksALoadedPath) {
  GameSpec game = SmallGame(48);
  fixture::PathSpec second = game.paths[0];
  second.name = "curve";
  game.paths.push_back(second);
  ASSERT_TRUE(Load(game)) << SdlError();
  tvkString name("random path");
  Path* path = controller->GetPath(name);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(name == tvkString("line") || name == tvkString("curve"));
  EXPECT_EQ(path->GetName(), name);
  EXPECT_EQ(controller->paths.numItems, 2);
  EXPECT_EQ(controller->GetPathName(5), tvkString(""));
}

TEST_F(GameStreamFixture, RandomPathWithoutPathsLeavesTheName) {
  GameSpec game = SmallGame(48);
  game.paths.clear();
  ASSERT_TRUE(Load(game)) << SdlError();
  tvkString name("random path");
  EXPECT_EQ(controller->GetPath(name), nullptr);
  EXPECT_EQ(name, tvkString("random path"));
}

// Appending keeps what is loaded and adds the new game's tables.
TEST_F(GameStreamFixture, AppendingKeepsTheLoadedGame) {
  ASSERT_TRUE(Load(SmallGame(48))) << SdlError();
  controller->gameStream = nullptr;
  fixture::Bytes first = bytes;
  tvkRWops* firstStream = stream;
  stream = nullptr;
  GameSpec more = SmallGame(48);
  more.timers = {{"other", 90, 0, -10, 2}};
  more.properties.width = 800;
  ASSERT_TRUE(Load(more, true)) << SdlError();
  EXPECT_NE(controller->timerDefinitions.Find(tvkString("tick")), nullptr);
  EXPECT_NE(controller->timerDefinitions.Find(tvkString("other")), nullptr);
  EXPECT_EQ(controller->width, 320);  // properties apply on a fresh load only
  tvkRWclose(firstStream);
}

// A plain game file is read completely and closed.
TEST_F(GameStreamFixture, PlainGameFileLoadsEveryRecord) {
  std::string path = fixture::TemporaryPath("plain.tvkx");
  ASSERT_TRUE(ByteWriter().Raw(fixture::WriteGameStream(SmallGame(48))).SaveToFile(path));
  ASSERT_TRUE(controller->LoadGameFile(path.c_str(), false)) << SdlError();
  EXPECT_EQ(controller->gameStream, nullptr);
  EXPECT_NE(controller->paths.Find(tvkString("line")), nullptr);
  EXPECT_NE(ListOf("ball").size(), 0u);
  EXPECT_NE(ListOf("wall").size(), 0u);
  EXPECT_EQ(controller->gameFileName, tvkString(path.c_str()));
  remove(path.c_str());
  EXPECT_FALSE(controller->LoadGameFile(path.c_str(), false));
}

}  // namespace

namespace {

// The editor hands test plays over as "tvkTmp_" plus one character plus the
// game's name: the game is remembered under its own name.
TEST_F(GameStreamFixture, TemporaryPlainGameFileIsRememberedUnderItsName) {
  std::string directory = fixture::TemporaryPath("tmpdir");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  char previous[512] = {};
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  ASSERT_TRUE(ByteWriter().Raw(fixture::WriteGameStream(SmallGame(48))).SaveToFile("tvkTmp_Xgame.tvkx"));
  EXPECT_TRUE(controller->LoadGameFile("tvkTmp_Xgame.tvkx", false)) << SdlError();
  EXPECT_EQ(controller->gameFileName, tvkString("game.tvkx"));
  remove("tvkTmp_Xgame.tvkx");
  ASSERT_EQ(chdir(previous), 0);
  rmdir(directory.c_str());
}

}  // namespace

namespace {

// A game inside a container: the game stream starts where the vault reader
// leaves the container stream.
TEST_F(GameStreamFixture, GameInsideAContainerLoadsAfterItsVault) {
  bytes = fixture::WriteGameContainer(SmallGame(48));
  stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrResourceVault* vault = KrStage::Engine()->Vault();
  ASSERT_TRUE(vault->LoadFile(stream, false));
  SetGameFileVersion(0);
  int base = tvkRWtell(stream);
  ASSERT_GT(base, 0);
  ASSERT_TRUE(controller->LoadGame(stream, false, uint32_t(base))) << SdlError();
  Actor* wall = Actor::LoadActorByName("wall", false);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->originX, 100);
  controller->gameStream = nullptr;
  KrStage::Engine()->ResetVault();  // the vault held the stream
  stream = nullptr;
}

}  // namespace

namespace {

// The old layout (version 5), laid by hand: everything in place, strings
// in the old stored layout without scrambling.
TEST_F(GameStreamFixture, HandLaidOldStreamLoads) {
  ByteWriter stream;
  stream.LE32(5);
  stream.LE16(0);                                              // paths
  stream.LE16(1).LE16(4).Text("move").LE16(6).Text("x = 1;").U8(0);  // one script
  stream.LE16(1).LE16(5).Text("score").U8(2);                  // one variable, type 2
  stream.LE16(0).U8(0);                                        // actions
  stream.LE16(1).LE16(4).Text("blip").LE16(75);                // one timer
  stream.LE16(0);                                              // actors
  stream.LE16(160).LE16(120).U8(1).LE16(20).LE16(11025).U8(0).LE16(2).U8(0);
  stream.U8(1).U8(1).LE16(10).LE16(12);                        // grid
  stream.LE16(0).LE16(3).Text("Old").U8(0);                    // texts, final byte
  ASSERT_TRUE(Load(stream.Data())) << SdlError();
  ASSERT_EQ(ThePendingScriptTexts().oldScripts.size(), 1u);
  EXPECT_EQ(ThePendingScriptTexts().oldScripts[0].name, tvkString("move"));
  EXPECT_EQ(ThePendingScriptTexts().oldScripts[0].text, tvkString("x = 1;"));
  const stVarInfo* score = controller->variables.Find(tvkString("score"));
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->type, 2);
  const stTimerDefinition* blip = controller->timerDefinitions.Find(tvkString("blip"));
  ASSERT_NE(blip, nullptr);
  EXPECT_EQ(blip->interval, 75u);
  EXPECT_EQ(blip->type, 2);
  EXPECT_EQ(controller->width, 160);
  EXPECT_EQ(controller->frameRate, 20);
  EXPECT_EQ(controller->fullScreen, 1);
  EXPECT_EQ(controller->stereo, 0);
  EXPECT_EQ(controller->axis->gridHeight, 12);
  EXPECT_EQ(controller->text2, tvkString("Old"));
  EXPECT_EQ(controller->viewMargin, 0);
  EXPECT_EQ(controller->escQuits, 1);
}

// Version 15 stores strings with their length and does not scramble them;
// version 16 scrambles them (each byte XORed with the stored byte before
// it, the first with 0xA7).
TEST_F(GameStreamFixture, Version16UnscramblesWhatVersion15StoresPlain) {
  auto streamOf = [](uint32_t version, bool scrambled) {
    ByteWriter out;
    out.LE32(version).LE32(0x01000000);
    out.LE32(0).LE32(0).LE32(0);
    // actor table: one entry "ab.0" in the old stored layout (count, text)
    std::string name = "ab.0";
    out.LE32(1).LE16(uint16_t(name.size()));
    uint8_t previous = 0xA7;
    for (char c : name) {
      uint8_t stored = scrambled ? uint8_t(uint8_t(c) ^ previous) : uint8_t(c);
      out.U8(stored);
      previous = stored;
    }
    out.LE32(77);
    out.LE16(0);                  // actor variables
    out.LE32(0);                  // regions
    out.LE16(0);                  // global code (early place)
    out.LE16(0);                  // variables
    out.LE16(0);                  // timers
    out.LE16(320).LE16(240).U8(0).LE16(30).LE16(22050).U8(1).LE16(8).U8(0);
    out.LE16(0);                  // key map
    out.U8(0).U8(0).LE16(0).LE16(0);
    out.LE16(0).LE16(0);          // texts
    return out.Data();
  };
  ASSERT_TRUE(Load(streamOf(15, false))) << SdlError();
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("ab"), false), 77u);
  ASSERT_TRUE(Load(streamOf(16, true))) << SdlError();
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("ab"), false), 77u);
  ASSERT_TRUE(Load(streamOf(16, false))) << SdlError();
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("ab"), false), 0u);
}

}  // namespace

namespace {

// Old games read their event tables at once; a table cut short is refused
// as the action list.
TEST_F(GameStreamFixture, OldGameReadsItsEventTablesAtOnce) {
  GameSpec game = SmallGame(8);
  fixture::ActionTable table;
  table.name = "ball";
  table.records.push_back(fixture::ActionRecordBuilder(14, 8).Data());
  table.form = fixture::RecordForm::kRaw;
  game.actions.push_back(table);
  fixture::GameStreamLayout layout;
  fixture::Bytes whole = fixture::WriteGameStream(game, &layout);
  ASSERT_TRUE(Load(whole)) << SdlError();
  EXPECT_NE(Action::GetActionMap().Find(tvkString("ball")), nullptr);
  size_t timers = 0;
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i] == "timer list") timers = layout.boundaries[i];
  ASSERT_NE(timers, 0u);
  EXPECT_FALSE(Load(fixture::Bytes(whole.begin(), whole.begin() + long(timers) - 2)));
  EXPECT_NE(SdlError().find("action list"), std::string::npos) << SdlError();
}

}  // namespace
