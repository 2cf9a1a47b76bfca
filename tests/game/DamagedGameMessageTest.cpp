// Refusals of damaged game data, as the player shows them: small games
// damaged every way a byte can damage them (the game stream cut at every
// offset, every byte of the file inverted) are
// opened as the player opens a game, and read in full when they open. Each
// message says what was refused once: one clause naming the game, one
// "damaged", and a count's verb that agrees with its field.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/GameDataFailure.h"
#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/game/ControllerInFolderTest.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Clauses that start by naming the game: at the start of the message, after
// a colon or on a new line.
size_t ClausesNamingTheGame(const std::string& message) {
  size_t count = 0;
  for (const char* start : {"The game ", "This game "}) {
    if (message.rfind(start, 0) == 0) ++count;
    count += Occurrences(message, std::string(": ") + start) + Occurrences(message, std::string("\n") + start);
  }
  return count;
}

// One controller over a stage on a software screen, in a scratch folder,
// that opens one game file after another as a game's load of a game does.
class DamagedGameMessageTest : public ControllerInFolderTest {
 protected:
  DamagedGameMessageTest() : ControllerInFolderTest("damaged-games") {}

  void SetUp() override {
    ControllerInFolderTest::SetUp();
    path_ = directory_ + "/game.dat";
    written_.push_back(path_);
  }

  // The message the player would show for the file: why it did not open,
  // or why a record read once it played was refused; empty when none was.
  std::string MessageFor(const fixture::Bytes& file) {
    EXPECT_TRUE(fixture::ByteWriter().Raw(file).SaveToFile(path_));
    // What a game's load of a game does before it opens the next.
    controller_->gameStream = nullptr;
    controller_->SetGameMode(false, false);
    controller_->DeleteAllActorsButTheAxis();
    stage_->ResetVault();
    tvkString name("game.dat");
    if (controller_->OpenGame(name)) ReadEveryActor();
    return GameOpenFailureReason();
  }

  void ReadEveryActor() {
    std::vector<tvkString> names;
    GlMapIterator<tvkString, stActorState, GlStringHash> it(controller_->actorStates);
    for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
    for (const tvkString& name : names) controller_->FindActor(name, kLoadIfMissing);
  }

  // Every message of the variants of the game: its stream cut at every
  // offset (the file around it whole), each byte of the whole file inverted
  // (vault, stream, file table and trailer).
  std::set<std::string> MessagesOfDamaged(const fixture::GameSpec& game) {
    std::set<std::string> messages;
    const fixture::Bytes stream = fixture::WriteGameStream(game);
    for (size_t at = 0; at < stream.size(); ++at) {
      fixture::GameFileWriter cut = fixture::MinimalGame();
      cut.GameStream(fixture::Bytes(stream.begin(), stream.begin() + long(at)));
      messages.insert(MessageFor(cut.Build()));
    }
    const fixture::Bytes whole = fixture::MinimalGameOf(game).Build();
    for (size_t at = 0; at < whole.size(); ++at) {
      fixture::Bytes inverted = whole;
      inverted[at] ^= 0xFF;
      messages.insert(MessageFor(inverted));
    }
    return messages;
  }

  std::string path_;
};

TEST_F(DamagedGameMessageTest, EachRefusalSaysWhatWasRefusedOnce) {
  ScopedVirtualClock clock;
  tvkLogCapture log;
  std::set<std::string> messages;
  for (uint32_t version : {8u, 14u, 20u, 48u}) {
    std::set<std::string> ofVersion = MessagesOfDamaged(fixture::SmallGame(version));
    messages.insert(ofVersion.begin(), ofVersion.end());
  }
  messages.erase("");
  std::vector<std::string> repeating, disagreeing;
  for (const std::string& message : messages) {
    if (ClausesNamingTheGame(message) > 1 || Occurrences(message, "damaged") > 1) repeating.push_back(message);
    if (Occurrences(message, "s claims ") > 0) disagreeing.push_back(message);
  }
  EXPECT_TRUE(repeating.empty()) << repeating.size() << " of " << messages.size()
                                 << " messages say what was refused twice, for example: " << repeating.front();
  EXPECT_TRUE(disagreeing.empty()) << disagreeing.size() << " messages give a plural field \"claims\", for example: "
                                   << disagreeing.front();
  // Refusals the damage must have met, in their words: a cut inside the
  // version 48 game's animation definitions, a count that cannot hold, a
  // version no player reads, an actor record read once the game plays.
  for (const char* expected : {"The game data is damaged: it ends inside the animation definitions.",
                               "The game data is damaged: the actor animations claim ",
                               "The game data is damaged: the timer list claims ",
                               "This game needs a newer player: its game file version is ",
                               "The game data is damaged: it ends inside the actor record."}) {
    bool met = false;
    for (const std::string& message : messages) met = met || message.rfind(expected, 0) == 0;
    EXPECT_TRUE(met) << "no message starts with: " << expected;
  }
}

}  // namespace
