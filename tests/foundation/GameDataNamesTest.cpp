// Sounds and music named by game data stay inside the game's directory on
// disk; names the container holds are found there whatever they look like.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/GameFilePath.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ContainerWriter.h"
#include "tests/fixture/WavWriter.h"

namespace {

// Each test starts with SDL audio and the mixer open and a tiny WAV saved under sound_. TearDown
// undoes all of it, including any embedded-file registration a test made.
class GameDataNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL is opened before the mixer, and TearDown closes them in the reverse order.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512), 0) << Mix_GetError();
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::TinyWav()).SaveToFile(sound_));
  }
  void TearDown() override {
    // container_ stays null unless a test opened one, so the close is skipped otherwise.
    if (container_) tvkRWclose(container_);
    FreeEmbeddedFiles();
    std::remove(sound_.c_str());
    std::remove(containerPath_.c_str());
    Mix_CloseAudio();
    SDL_Quit();
  }
  // Loads the name as a sound and as music; true when both load.
  static bool Loads(const std::string& name) {
    // Both loaders are tried on every name so that a refusal by either one shows. Whichever one
    // loaded is freed before returning, so no case leaks into the next.
    Mix_Chunk* chunk = LoadSoundFile(name.c_str());
    Mix_Music* music = LoadMusicFile(name.c_str());
    bool both = chunk && music;
    if (chunk) Mix_FreeChunk(chunk);
    if (music) Mix_FreeMusic(music);
    return both;
  }

  // Declared before the names, so it is constructed before them and destroyed after them.
  fixture::ScopedScratchDirectory scratch_;
  std::string sound_ = fixture::TemporaryName("beep.wav");
  std::string containerPath_ = fixture::TemporaryName("names.dat");
  tvkRWops* container_ = nullptr;
};

TEST_F(GameDataNamesTest, DiskNamesLeavingTheGamesDirectoryAreRefused) {
  std::string directory = fixture::TemporaryDirectory();
  // last is the final component of the scratch directory. It builds a name that goes up one level
  // and comes back into the same directory.
  std::string last = directory.substr(directory.rfind('/') + 1);
  const struct {
    std::string name;
    bool loads;
  } cases[] = {
      {sound_, true},
      {"./" + sound_, true},
      {directory + "/" + sound_, false},        // absolute, although it is the same file
      {"../" + last + "/" + sound_, false},     // out and back in
      {"..\\" + last + "\\" + sound_, false},
      {"C:" + sound_, false},
  };
  // A fresh capture per case checks each name's log on its own: refused names must log the FILE
  // warning, and accepted ones must not.
  for (const auto& c : cases) {
    tvkLogCapture log;
    EXPECT_EQ(Loads(c.name), c.loads) << c.name;
    EXPECT_EQ(log.Contains("FILE", "leaves the game's directory"), !c.loads) << c.name;
  }
}

TEST_F(GameDataNamesTest, ContainerNamesAreNotAskedAbout) {
  fixture::ContainerWriter writer;
  writer.Vault(fixture::Bytes(8, 0)).AddFile("../sounds/odd.wav", fixture::TinyWav()).PrefixedNames(false);
  ASSERT_TRUE(fixture::ByteWriter().Raw(writer.Build()).SaveToFile(containerPath_));
  bool prefixed = IsStreamStringPrefixed();
  // The table is written without prefixed names, so reading switches the stream setting off and
  // then puts the old value back for later tests.
  SetStreamStringPrefixed(false);
  container_ = tvkRWFromFile(containerPath_.c_str(), "rb");
  ASSERT_NE(container_, nullptr);
  // ReadEmbeddedFileTable reads from the current position, so the stream is placed at the table's
  // offset first.
  tvkRWseek(container_, int(writer.TableStart()), SEEK_SET);
  stEmbeddedFile* list = nullptr;
  ASSERT_TRUE(ReadEmbeddedFileTable(container_, &list));
  SetStreamStringPrefixed(prefixed);
  RegisterEmbeddedFiles(container_, writer.FilesBase(), list);
  tvkLogCapture log;
  // Once registered, the name is found in the container, so its leading "../" raises no warning.
  EXPECT_TRUE(Loads("../sounds/odd.wav"));
  EXPECT_FALSE(log.Contains("FILE", "leaves"));
}

}  // namespace
