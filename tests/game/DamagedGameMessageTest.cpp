// Refusals of damaged game data, as the player shows them: small games
// damaged every way a byte can damage them (the game stream cut at every
// offset, every byte of the file inverted) are
// opened as the player opens a game, and read in full when they open. Each
// message says what was refused once: one clause naming the game, one
// "damaged", and a count's verb that agrees with its field. The message is
// the one report: standard error at the default level (warnings and errors)
// says nothing beside it.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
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

// What a logged line says, without whom it says it of: its level, its tag
// and its last clause (the text after its last ": "), the clause's quoted
// texts emptied and its words holding a digit made "#".
std::string KindOf(const tvkLogEntry& entry) {
  std::string kind = std::string(tvkLogLevelName(entry.level)) + " " + entry.tag + ":";
  size_t colon = entry.text.rfind(": ");
  std::string clause = colon == std::string::npos ? entry.text : entry.text.substr(colon + 2);
  std::string word;
  bool quoted = false;
  auto endWord = [&]() {
    bool digit = word.find_first_of("0123456789") != std::string::npos;
    kind += digit ? "#" : word;
    word.clear();
  };
  for (char c : clause) {
    if (c == '"') {
      if (quoted) kind += "\"\"";
      quoted = !quoted;
    } else if (!quoted && c == ' ') {
      endWord();
      kind += c;
    } else if (!quoted) {
      word += c;
    }
  }
  endWord();
  return kind;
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

  // What the player said of one damaged file: the message, and the lines
  // standard error shows at the default level (warnings and errors).
  struct Said {
    std::string message;
    std::vector<tvkLogEntry> shown;
  };

  Said SaidOf(const fixture::Bytes& file) {
    tvkLogCapture log;
    Said said;
    said.message = MessageFor(file);
    for (const tvkLogEntry& entry : log.Entries())
      if (entry.level <= TVK_LOG_WARNING) said.shown.push_back(entry);
    return said;
  }

  void ReadEveryActor() {
    std::vector<tvkString> names;
    GlMapIterator<tvkString, stActorState, GlStringHash> it(controller_->actorStates);
    for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
    for (const tvkString& name : names) controller_->FindActor(name, kLoadIfMissing);
  }

  // What the player said of each variant of the game: its stream cut at
  // every offset (the file around it whole), each byte of the whole file
  // inverted (vault, stream, file table and trailer).
  void AddDamaged(const fixture::GameSpec& game, std::vector<Said>* said) {
    const fixture::Bytes stream = fixture::WriteGameStream(game);
    for (size_t at = 0; at < stream.size(); ++at) {
      fixture::GameFileWriter cut = fixture::MinimalGame();
      cut.GameStream(fixture::Bytes(stream.begin(), stream.begin() + long(at)));
      said->push_back(SaidOf(cut.Build()));
    }
    const fixture::Bytes whole = fixture::MinimalGameOf(game).Build();
    for (size_t at = 0; at < whole.size(); ++at) {
      fixture::Bytes inverted = whole;
      inverted[at] ^= 0xFF;
      said->push_back(SaidOf(inverted));
    }
  }

  std::string path_;
};

TEST_F(DamagedGameMessageTest, EachRefusalSaysWhatWasRefusedOnce) {
  ScopedVirtualClock clock;
  tvkLogCapture log;
  std::vector<Said> said;
  for (uint32_t version : {8u, 14u, 20u, 48u}) {
    fixture::GameSpec game = fixture::SmallGame(version);
    // A key map (read from version 18 on), whose damaged codes are read past.
    game.properties.keyMap = {{SDLK_a, SDLK_b}};
    AddDamaged(game, &said);
  }
  // Damage the player reads past (a variable skipped, a font missing) is
  // logged whether or not something else ends the game: what is also
  // logged while the game plays on is no report of a refusal shown.
  std::set<std::string> readPast;
  for (const Said& one : said)
    if (one.message.empty())
      for (const tvkLogEntry& line : one.shown) readPast.insert(KindOf(line));
  std::set<std::string> messages;
  std::map<std::string, std::string> reportedAgain;  // message -> a line beside it
  for (const Said& one : said) {
    if (one.message.empty()) continue;
    messages.insert(one.message);
    for (const tvkLogEntry& line : one.shown)
      if (!readPast.count(KindOf(line)))
        reportedAgain.emplace(one.message, std::string(tvkLogLevelName(line.level)) + " " +
                                               line.tag + ": " + line.text);
  }
  std::vector<std::string> repeating, disagreeing;
  for (const std::string& message : messages) {
    if (ClausesNamingTheGame(message) > 1 || Occurrences(message, "damaged") > 1) repeating.push_back(message);
    if (Occurrences(message, "s claims ") > 0) disagreeing.push_back(message);
  }
  EXPECT_TRUE(repeating.empty()) << repeating.size() << " of " << messages.size()
                                 << " messages say what was refused twice, for example: " << repeating.front();
  EXPECT_TRUE(disagreeing.empty()) << disagreeing.size() << " messages give a plural field \"claims\", for example: "
                                   << disagreeing.front();
  std::string examples;
  for (const auto& again : reportedAgain)
    examples += "\n" + again.first + "\n  beside: " + again.second;
  EXPECT_TRUE(reportedAgain.empty())
      << reportedAgain.size() << " of " << messages.size()
      << " messages are reported again on standard error:" << examples;
  // Refusals the damage must have met, in their words: a cut inside the
  // version 48 game's animation definitions, counts that cannot hold, a
  // screen no machine gives, a vault and a file table that say where they
  // are damaged, a version no player reads, an actor record read once the
  // game plays.
  for (const char* expected :
       {"The game data is damaged: it ends inside the animation definitions.",
        "The game data is damaged: the actor animations claim ",
        "The game data is damaged: the timer list claims ",
        "The game data is damaged: the region list claims ",
        "This game requires a screen resolution (",
        "The game's resources are damaged: their magic ",
        "The game data is damaged: its file table is cut short: entry ",
        "This game needs a newer player: its game file version is ",
        "The game data is damaged: it ends inside the actor record."}) {
    bool met = false;
    for (const std::string& message : messages) met = met || message.rfind(expected, 0) == 0;
    EXPECT_TRUE(met) << "no message starts with: " << expected;
  }
}

}  // namespace
