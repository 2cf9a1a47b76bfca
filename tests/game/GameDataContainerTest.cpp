// The game-data container: which files are tried, the trailer search, the
// regions found through the trailer, and refusals with their reasons.
#include "game/GameDataContainer.h"

#include <SDL/SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/GameFilePath.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/game/ControllerInFolderTest.h"

namespace {

std::vector<std::string> Candidates(const char* path, const char* startDirectory, std::string* rewritten = nullptr) {
  tvkString text(path);
  tvkString names[kGameDataCandidateCount];
  MakeGameDataCandidates(text, tvkString(startDirectory), names);
  if (rewritten) *rewritten = text.GetCharBuf();
  std::vector<std::string> result;
  for (tvkString& name : names) result.push_back(name.GetCharBuf());
  return result;
}

TEST(GameDataCandidates, TriedInTheDocumentedOrder) {
  std::string rewritten;
  EXPECT_EQ(Candidates("game.tvkx", "/games", &rewritten),
            (std::vector<std::string>{"/games/game.dat", "/games/game.exe", "/games/game.tvkx", "/games/game.tvx",
                                      "/games/game", "/games/game.tvkx"}));
  EXPECT_EQ(rewritten, "/games/game");
  // No extension: the bare path is the last candidate too.
  EXPECT_EQ(Candidates("game", "d").back(), "d/game");
  EXPECT_EQ(Candidates("game", "d")[4], "d/game");
  // Only the file name's dot is an extension.
  EXPECT_EQ(Candidates("v1.2/game", "d")[0], "d/v1.2/game.dat");
  EXPECT_EQ(Candidates("v1.2\\game.x", "d")[5], "d/v1.2\\game.x");
  // An absolute path keeps its own directory.
  EXPECT_EQ(Candidates("/abs/game.dat", "d")[1], "/abs/game.exe");
}

// The trailer search on a file of given bytes.
struct SearchResult {
  bool ok;
  bool found;
  ContainerTrailer trailer;
};

SearchResult Search(const fixture::Bytes& bytes) {
  SearchResult result = {};
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  result.ok = FindContainerTrailer(stream, &result.trailer, &result.found);
  tvkRWclose(stream);
  return result;
}

fixture::Bytes ContainerWithTrailing(size_t trailing) {
  fixture::ContainerWriter writer;
  writer.PlayerImage(fixture::Bytes(100, 0x11)).Vault(fixture::Bytes(20, 0x22)).TrailingBytes(trailing);
  return writer.Build();
}

TEST(ContainerTrailer, FoundWithTrailingBytesWithinTheSearchDistance) {
  fixture::ContainerWriter writer;
  writer.PlayerImage(fixture::Bytes(100, 0x11)).Vault(fixture::Bytes(20, 0x22)).AddFile("a", {1, 2, 3});
  writer.TrailingBytes(10);
  fixture::Bytes bytes = writer.Build();
  SearchResult result = Search(bytes);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.trailer.magicOffset, bytes.size() - 14);
  EXPECT_EQ(result.trailer.dataStart, 100u);
  EXPECT_EQ(result.trailer.filesBase, 120u);
  EXPECT_EQ(result.trailer.tableStart, 123u);

  // The magic may start 65535 bytes before the end, not one byte more.
  EXPECT_TRUE(Search(ContainerWithTrailing(65531)).ok);
  SearchResult tooFar = Search(ContainerWithTrailing(65532));
  EXPECT_FALSE(tooFar.ok);
  EXPECT_FALSE(tooFar.found);
}

TEST(ContainerTrailer, DamagedTrailersAreRefusedWithAReason) {
  fixture::Bytes cutShort = {'x', 0, 0, 0, 'T', 'V', 'K', 'X'};
  fixture::Bytes good = ContainerWithTrailing(0);
  auto withField = [&](size_t fieldFromEnd, uint32_t value) {
    fixture::Bytes bytes = good;
    size_t at = bytes.size() - 4 - fieldFromEnd;
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    return bytes;
  };
  const struct {
    const char* what;
    fixture::Bytes bytes;
    const char* reason;
  } cases[] = {
      {"trailer cut short", cutShort, "cut short"},
      {"vault beyond the data", withField(12, 5000), "points outside"},
      {"files beyond the data", withField(8, 5000), "points outside"},
      {"table beyond the data", withField(4, 5000), "points outside"},
      {"table without room for its count", withField(4, uint32_t(good.size() - 16 - 2)), "points outside"},
  };
  for (const auto& c : cases) {
    tvkLogCapture log;
    SDL_ClearError();
    SearchResult result = Search(c.bytes);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_TRUE(result.found) << c.what;
    EXPECT_TRUE(log.Contains("GAME", c.reason)) << c.what;
    EXPECT_NE(std::string(SDL_GetError()).find(c.reason), std::string::npos) << c.what;
  }
}

// A controller over an engine on a software screen, in a scratch directory.
class OpenGameTest : public ControllerInFolderTest {
 protected:
  OpenGameTest() : ControllerInFolderTest("open-game") {}

  std::string Write(const std::string& name, fixture::GameFileWriter& game) {
    std::string path = directory_ + "/" + name;
    EXPECT_TRUE(game.WriteTo(path));
    written_.push_back(path);
    return path;
  }
  void WriteRaw(const std::string& name, const fixture::Bytes& bytes) {
    std::string path = directory_ + "/" + name;
    ASSERT_TRUE(fixture::ByteWriter().Raw(bytes).SaveToFile(path));
    written_.push_back(path);
  }
  bool Open(const char* name) {
    tvkString path(name);
    return controller_->OpenGame(path);
  }
  std::string ReadEmbedded(const char* name) {
    tvkRWops* stream = tvkRWFromFile(name, "rb");
    if (!stream) return "<none>";
    char buffer[64] = {};
    int count = tvkRWread(stream, buffer, 1, sizeof buffer - 1);
    tvkRWclose(stream);
    return std::string(buffer, count > 0 ? count : 0);
  }
};

TEST_F(OpenGameTest, ADatNextToTheGivenFileWinsAndItsFilesOpenByName) {
  fixture::GameFileWriter game = fixture::MinimalGame();
  game.Prefix(fixture::Bytes(333, 0x90)).AddFile("readme.txt", {'h', 'e', 'l', 'l', 'o'}).AddFile("b", {'B'});
  Write("game.dat", game);
  WriteRaw("game.tvkx", fixture::Bytes(64, 0));  // no game data: would be refused
  ASSERT_TRUE(Open("game.tvkx")) << SDL_GetError();
  EXPECT_TRUE(controller_->IsStandalone());
  EXPECT_TRUE(controller_->InGameMode());
  EXPECT_EQ(ReadEmbedded("readme.txt"), "hello");
  EXPECT_EQ(ReadEmbedded("b"), "B");
  // The vault was read at the data start: its record is there by name.
  EXPECT_NE(stage_->Vault()->GetTextData(tvkString("notes")), nullptr);
}

TEST_F(OpenGameTest, GameFilePathsLieInTheGamesDirectory) {
  fixture::GameFileWriter game = fixture::MinimalGame();
  Write("paths.dat", game);
  ASSERT_TRUE(Open("paths")) << SDL_GetError();
  const char* path = MakeGameFilePath("saves\\level.dat");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), directory_ + "/level.dat");
  EXPECT_EQ(std::string(MakeGameFilePath("/etc/passwd")), directory_ + "/passwd");
  EXPECT_EQ(std::string(MakeGameFilePath("../outside.dat")), directory_ + "/outside.dat");
  tvkLogCapture log;
  EXPECT_EQ(MakeGameFilePath("saves\\"), nullptr);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "FILE"), 1u);
}

TEST_F(OpenGameTest, AnEmptyFileTableLeavesNamesToTheDisk) {
  fixture::GameFileWriter game = fixture::MinimalGame();
  Write("plain.dat", game);
  ASSERT_TRUE(Open("plain")) << SDL_GetError();
  EXPECT_EQ(controller_->embeddedFiles, nullptr);
  EXPECT_EQ(ReadEmbedded("readme.txt"), "<none>");
}

TEST_F(OpenGameTest, NoGameFileIsAFailureNamingTheTriedFiles) {
  tvkLogCapture log;
  EXPECT_FALSE(Open("missing.tvkx"));
  // In full for start-up to show; SDL's own text is too short for it.
  std::string error = GameOpenFailureReason();
  EXPECT_EQ(std::string(SDL_GetError()).rfind("No game to play", 0), 0u);
  for (const char* name : {"missing.dat", "missing.exe", "missing.tvkx", "missing.tvx"}) {
    EXPECT_NE(error.find(directory_ + "/" + name), std::string::npos) << error;
  }
  EXPECT_FALSE(controller_->IsStandalone());
  EXPECT_FALSE(controller_->InGameMode());
}

TEST_F(OpenGameTest, RefusedDataIsAFailureWithItsReason) {
  fixture::GameFileWriter badVault = fixture::MinimalGame();
  badVault.Vault().Magic("NOPE");
  const struct {
    const char* name;
    fixture::Bytes bytes;
    const char* reason;
  } cases[] = {
      {"nomagic.dat", fixture::Bytes(500, 'z'), "TVKX"},
      {"badvault.dat", badVault.Build(), "resources"},
  };
  for (const auto& c : cases) {
    tvkLogCapture log;
    WriteRaw(c.name, c.bytes);
    EXPECT_FALSE(Open(c.name)) << c.name;
    EXPECT_NE(std::string(SDL_GetError()).find(c.reason), std::string::npos) << c.name << ": " << SDL_GetError();
    EXPECT_FALSE(controller_->InGameMode()) << c.name;
  }
}

TEST_F(OpenGameTest, ADamagedFileTableIsRefused) {
  fixture::GameFileWriter game = fixture::MinimalGame();
  game.AddFile("f", {1, 2});
  fixture::Bytes bytes = game.Build();
  // The table's one entry claims a second one that is not there.
  uint32_t tableStart = game.Container().TableStart();
  bytes[tableStart] = 2;
  tvkLogCapture log;
  WriteRaw("table.dat", bytes);
  EXPECT_FALSE(Open("table.dat"));
  EXPECT_NE(std::string(SDL_GetError()).find("file table"), std::string::npos) << SDL_GetError();
}

// A trailer that puts the file table where the file cannot stand (2^31 - 1
// lies past this file; 2^31 and 2^32 - 1 are no position at all) or past
// its end: the game cannot be opened, and says so with its reason.
TEST_F(OpenGameTest, AFileTableOutsideTheFileIsRefused) {
  fixture::GameFileWriter game = fixture::MinimalGame();
  game.AddFile("f", {1, 2});
  const fixture::Bytes whole = game.Build();
  // The trailer ends the file: LE32 dataStart, filesBase, tableStart, "TVKX".
  const size_t tableStartAt = whole.size() - 8;
  ASSERT_EQ(fixture::Bytes(whole.end() - 4, whole.end()), (fixture::Bytes{'T', 'V', 'K', 'X'}));
  const uint32_t written = uint32_t(whole[tableStartAt]) | uint32_t(whole[tableStartAt + 1]) << 8 |
                           uint32_t(whole[tableStartAt + 2]) << 16 | uint32_t(whole[tableStartAt + 3]) << 24;
  ASSERT_EQ(written, game.Container().TableStart());
  for (uint32_t tableStart : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, uint32_t(whole.size()) + 10}) {
    SCOPED_TRACE(tableStart);
    fixture::Bytes bytes = whole;
    for (int i = 0; i < 4; ++i) bytes[tableStartAt + size_t(i)] = uint8_t(tableStart >> (8 * i));
    WriteRaw("far.dat", bytes);
    tvkLogCapture log;
    SDL_ClearError();
    EXPECT_FALSE(Open("far.dat"));
    EXPECT_NE(std::string(SDL_GetError()).find("damaged"), std::string::npos) << SDL_GetError();
    EXPECT_FALSE(controller_->InGameMode());
  }
}

// A plain ("TVKR") vault does not take the container file as an indexed one
// does: when the game is refused after it, the file is closed all the same.
TEST_F(OpenGameTest, ARefusedGameBehindAPlainVaultLeavesNoFileOpen) {
  fixture::GameFileWriter damagedStream = fixture::MinimalGame();
  damagedStream.Vault().Magic("TVKR");
  fixture::GameFileWriter damagedTable = fixture::MinimalGame();
  damagedTable.Vault().Magic("TVKR");
  damagedTable.AddFile("f", {1, 2});
  fixture::Bytes table = damagedTable.Build();
  table[damagedTable.Container().TableStart()] = 2;  // claims a second entry
  const struct {
    const char* name;
    fixture::Bytes bytes;
  } cases[] = {{"stream.dat", damagedStream.Build()}, {"table.dat", table}};
  for (const auto& c : cases) {
    WriteRaw(c.name, c.bytes);
    tvkLogCapture log;
    const int before = OpenDescriptorCount();
    ASSERT_GT(before, 0);
    EXPECT_FALSE(Open(c.name)) << c.name;
    EXPECT_EQ(stage_->Vault()->HeldStream(), nullptr) << c.name;
    EXPECT_EQ(OpenDescriptorCount(), before) << c.name << ": " << SDL_GetError();
  }
}

// A sparse file: its size without the disk space. Its last bytes are a small
// game's, trailer included.
bool WriteSparseGame(const std::string& path, off_t size) {
  fixture::Bytes game = fixture::MinimalGame().Build();
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd < 0) return false;
  bool written = ftruncate(fd, size) == 0 &&
                 pwrite(fd, game.data(), game.size(), size - off_t(game.size())) == ssize_t(game.size());
  close(fd);
  return written;
}

// Streams seek by int: a file of 2 GiB or more seems to end at INT_MAX and
// to have no trailer. It is refused for what it is; one of exactly INT_MAX
// bytes is not too large and is searched as usual.
TEST_F(OpenGameTest, AFileOf2GiBOrMoreIsRefusedAsTooLarge) {
  const struct {
    const char* name;
    off_t size;
    bool tooLarge;
  } cases[] = {
      {"huge.dat", off_t(1) << 31, true},
      {"huger.dat", (off_t(1) << 32) + 100, true},
      {"edge.dat", off_t(INT_MAX), false},
  };
  for (const auto& c : cases) {
    std::string path = directory_ + "/" + c.name;
    ASSERT_TRUE(WriteSparseGame(path, c.size)) << c.name;
    written_.push_back(path);
    tvkLogCapture log;
    EXPECT_FALSE(Open(c.name)) << c.name;
    std::string expected = "The file " + path + " is too large to be a game file (2 GiB or more)";
    EXPECT_EQ(SDL_GetError() == expected, c.tooLarge) << c.name << ": " << SDL_GetError();
  }
}

}  // namespace
