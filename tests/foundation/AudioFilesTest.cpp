// Sound and music loading through the stream layer and SDL_mixer, headless
// (dummy audio driver): plain files, packed sounds of a standalone game in
// each framing and codec, and damaged packed sounds.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/ContainerWriter.h"
#include "tests/fixture/WavWriter.h"

using fixture::Bytes;
using fixture::Codec;

namespace {

const int kRate = 22050;

class SoundLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 512), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_Quit();
  }
  void SetUp() override {
    savedVersion_ = GetGameFileVersion();
    savedPrefixed_ = IsStreamStringPrefixed();
  }
  void TearDown() override {
    if (container_) tvkRWclose(container_);
    FreeEmbeddedFiles();
    SetStandaloneGame(false);
    SetGameFileVersion(savedVersion_);
    SetStreamStringPrefixed(savedPrefixed_);
    remove(path_.c_str());
  }

  // Writes a container holding the files and registers it as a packed game.
  void RegisterContainer(fixture::ContainerWriter& writer) {
    SetStreamStringPrefixed(false);
    writer.PrefixedNames(false);
    ASSERT_TRUE(fixture::ByteWriter().Raw(writer.Build()).SaveToFile(path_));
    container_ = tvkRWFromFile(path_.c_str(), "rb");
    ASSERT_NE(container_, nullptr);
    tvkRWseek(container_, int(writer.TableStart()), SEEK_SET);
    stEmbeddedFile* list = nullptr;
    ASSERT_TRUE(ReadEmbeddedFileTable(container_, &list));
    RegisterEmbeddedFiles(container_, writer.FilesBase(), list);
    SetStandaloneGame(true);
  }

  // Files are named as a game names them: inside the game's directory.
  fixture::ScopedScratchDirectory scratch_;
  const std::string path_ = fixture::TemporaryName("sounds");
  tvkRWops* container_ = nullptr;
  uint32_t savedVersion_ = 0;
  bool savedPrefixed_ = false;
};

// The tiny WAV holds 256 mono 16-bit samples at the mixer's own rate, so the
// chunk keeps its 512 bytes.
const Uint32 kTinyWavBytes = 512;

TEST_F(SoundLoadingTest, LoadsAPlainSoundFileFromDisk) {
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::TinyWav()).SaveToFile(path_));
  Mix_Chunk* chunk = LoadSoundFile(path_.c_str());
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->alen, kTinyWavBytes);
  Mix_FreeChunk(chunk);
  EXPECT_EQ(LoadSoundFile((path_ + ".missing").c_str()), nullptr);
  EXPECT_STREQ(SDL_GetError(), "");  // a missing sound leaves no error behind
  EXPECT_EQ(LoadSoundFile(""), nullptr);
}

TEST_F(SoundLoadingTest, LoadsPackedSoundsInEveryFramingAndCodec) {
  Bytes wav = fixture::TinyWav();
  struct Case {
    const char* name;
    Bytes packed;
    uint32_t version;
  } cases[] = {
      {"raw.wav", fixture::SizeFramedRaw(wav), 30},
      {"arith.wav", fixture::SizeFramed(wav, Codec::kArithmetic), 18},
      {"lzo.wav", fixture::SizeFramed(wav, Codec::kLzo), 19},
      {"ucl.wav", fixture::SizeFramed(wav, Codec::kUcl), 30},
  };
  fixture::ContainerWriter writer;
  for (const Case& c : cases) writer.AddFile(std::string("sounds\\") + c.name, c.packed);
  RegisterContainer(writer);
  for (const Case& c : cases) {
    SetGameFileVersion(c.version);
    Mix_Chunk* chunk = LoadSoundFile((std::string("sounds\\") + c.name).c_str());
    ASSERT_NE(chunk, nullptr) << c.name;
    EXPECT_EQ(chunk->alen, kTinyWavBytes) << c.name;
    Mix_FreeChunk(chunk);
  }
}

TEST_F(SoundLoadingTest, DamagedPackedSoundsLoadNothing) {
  Bytes wav = fixture::TinyWav();
  Bytes compressed = fixture::SizeFramed(wav, Codec::kUcl);
  Bytes cut(compressed.begin(), compressed.end() - 20);
  Bytes garbled = compressed;
  for (size_t i = 12; i < garbled.size(); i += 5) garbled[i] ^= 0x5A;
  Bytes hugeClaim = fixture::ByteWriter().LE32(0xFFFFFFF0u).LE32(4).Fill(0, 4).Data();
  // A wave whose data chunk claims 2.8 GB: refused before the media library
  // would allocate that much.
  Bytes hugeChunk = wav;
  hugeChunk.resize(44);
  hugeChunk[40] = 0x77, hugeChunk[41] = 0x00, hugeChunk[42] = 0x01, hugeChunk[43] = 0xA9;
  ASSERT_EQ(0, memcmp(&hugeChunk[36], "data", 4));
  fixture::ContainerWriter writer;
  writer.AddFile("cut.wav", cut).AddFile("garbled.wav", garbled).AddFile("huge.wav", hugeClaim);
  writer.AddFile("header.wav", Bytes(5, 1));
  writer.AddFile("chunk.wav", fixture::SizeFramedRaw(hugeChunk));
  // A wave that ends before its sound data: the library would take a length
  // word read past the end for the size of the next chunk.
  Bytes noData(wav.begin(), wav.begin() + 38);
  writer.AddFile("nodata.wav", fixture::SizeFramedRaw(noData));
  // A damaged sample rate (1.16 GHz): converting it to the device's rate
  // would take more steps than the media library has room for.
  Bytes rate = wav;
  rate[24] = 'W', rate[25] = 'A', rate[26] = 'V', rate[27] = 'E';
  writer.AddFile("rate.wav", fixture::SizeFramedRaw(rate));
  // 1024 channels: mixing them down to the device's takes more halving
  // steps than the media library has room for.
  Bytes channels = wav;
  channels[22] = 0x00, channels[23] = 0x04;
  writer.AddFile("channels.wav", fixture::SizeFramedRaw(channels));
  // A wave in an encoding the media library does not decode: its loader
  // fails after it has already closed the stream.
  Bytes encoded = wav;
  encoded[20] = 0x55;
  writer.AddFile("encoded.wav", fixture::SizeFramedRaw(encoded));
  RegisterContainer(writer);
  SetGameFileVersion(30);
  for (const char* name :
       {"cut.wav", "garbled.wav", "huge.wav", "header.wav", "chunk.wav", "nodata.wav", "rate.wav",
        "channels.wav", "encoded.wav", "absent.wav"}) {
    tvkLogCapture log;
    EXPECT_EQ(LoadSoundFile(name), nullptr) << name;
    EXPECT_STREQ(SDL_GetError(), "") << name;
    // Each refusal is reported once with the sound's name; a name that is
    // not there is no refusal.
    const bool absent = std::string(name) == "absent.wav";
    EXPECT_EQ(absent ? 0u : 1u, log.Count(TVK_LOG_WARNING, "AUDIO")) << name;
    if (!absent) {
      EXPECT_TRUE(log.Contains("AUDIO", name)) << name;
    }
    if (std::string(name) == "chunk.wav" || std::string(name) == "nodata.wav") {
      EXPECT_TRUE(log.Contains("AUDIO", "claim more bytes")) << name;
    }
    if (std::string(name) == "rate.wav") {
      EXPECT_TRUE(log.Contains("AUDIO", "sample rate is out of range")) << name;
    }
    if (std::string(name) == "channels.wav") {
      EXPECT_TRUE(log.Contains("AUDIO", "channel count is out of range")) << name;
    }
  }
}

TEST_F(SoundLoadingTest, WaveMusicTheMediaLibraryCannotConvertIsRefused) {
  Bytes wav = fixture::WavFile(std::vector<int16_t>(4096, 100), 1, kRate);
  Bytes channels = wav;
  channels[22] = 0x00, channels[23] = 0x04;  // 1024 channels
  Bytes rate = wav;
  rate[24] = 0x01, rate[25] = 0x00, rate[26] = 0x00, rate[27] = 0x00;  // 1 Hz
  fixture::ContainerWriter writer;
  writer.AddFile("good.wav", wav).AddFile("channels.wav", channels).AddFile("rate.wav", rate);
  RegisterContainer(writer);
  Mix_Music* good = LoadMusicFile("good.wav");
  EXPECT_NE(good, nullptr);
  if (good) Mix_FreeMusic(good);
  for (const char* name : {"channels.wav", "rate.wav"}) {
    tvkLogCapture log;
    EXPECT_EQ(LoadMusicFile(name), nullptr) << name;
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "AUDIO")) << name;
    EXPECT_TRUE(log.Contains("AUDIO", name)) << name;
  }
}

// The media library leaves some music it cannot load open (a format it does
// not know, an empty entry): a game asking for it again and again would hold
// one more open file (and its records) each time.
TEST_F(SoundLoadingTest, MusicThatCannotLoadLeavesNoStreamOpen) {
  fixture::ContainerWriter writer;
  writer.AddFile("empty.ogg", {}).AddFile("noise.ogg", Bytes(300, 0x42));
  RegisterContainer(writer);
  const std::string garbage = path_ + ".garbage.ogg";
  const std::string empty = path_ + ".empty.ogg";
  ASSERT_TRUE(fixture::ByteWriter().Fill(0x42, 300).SaveToFile(garbage));
  ASSERT_TRUE(fixture::ByteWriter().SaveToFile(empty));
  const int before = OpenDescriptorCount();
  ASSERT_GT(before, 0);
  for (const std::string& name : {garbage, empty, std::string("empty.ogg"), std::string("noise.ogg")}) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadMusicFile(name.c_str()), nullptr) << name;
    EXPECT_EQ(OpenDescriptorCount(), before) << name;
  }
  remove(garbage.c_str());
  remove(empty.c_str());
}

TEST_F(SoundLoadingTest, LoadsMusicFromDiskAndFromTheContainer) {
  Bytes wav = fixture::WavFile(std::vector<int16_t>(4096, 100), 1, kRate);
  fixture::ContainerWriter writer;
  writer.AddFile("music\\theme.wav", wav);
  RegisterContainer(writer);
  Mix_Music* embedded = LoadMusicFile("music/theme.wav");
  ASSERT_NE(embedded, nullptr);
  Mix_FreeMusic(embedded);
  std::string diskPath = path_ + ".music.wav";
  ASSERT_TRUE(fixture::ByteWriter().Raw(wav).SaveToFile(diskPath));
  Mix_Music* fromDisk = LoadMusicFile(diskPath.c_str());
  ASSERT_NE(fromDisk, nullptr);
  Mix_FreeMusic(fromDisk);
  remove(diskPath.c_str());
  EXPECT_EQ(LoadMusicFile("music/absent.ogg"), nullptr);
  std::string garbagePath = path_ + ".garbage.ogg";
  ASSERT_TRUE(fixture::ByteWriter().Fill(0x42, 300).SaveToFile(garbagePath));
  EXPECT_EQ(LoadMusicFile(garbagePath.c_str()), nullptr);  // and its stream is closed
  remove(garbagePath.c_str());
  EXPECT_EQ(LoadMusicFile(""), nullptr);
}

}  // namespace
