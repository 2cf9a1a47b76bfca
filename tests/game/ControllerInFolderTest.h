// A controller over a stage on a software screen, started in a scratch
// folder of its own, for tests that open game files as the player does.
// Files listed in written_ are removed with the folder.
#ifndef TVK_TESTS_GAME_CONTROLLERINFOLDERTEST_H
#define TVK_TESTS_GAME_CONTROLLERINFOLDERTEST_H

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "sprite/KrStage.h"
#include "tests/fixture/GameFileWriter.h"

class ControllerInFolderTest : public ::testing::Test {
 protected:
  explicit ControllerInFolderTest(const char* folder) : folder_(folder) {}

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    directory_ = fixture::TemporaryPath(folder_);
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    screen_ = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x7E0, 0x1F, 0);
    stage_ = new KrStage(screen_);
    controller_ = new GameControl;
    controller_->SetStartDirectory(tvkString(directory_.c_str()));
  }
  void TearDown() override {
    delete controller_;
    KrStage::SetEngine(nullptr);
    delete stage_;
    SDL_FreeSurface(screen_);
    FreeEmbeddedFiles();
    SetStandaloneGame(false);
    for (const std::string& file : written_) std::remove(file.c_str());
    rmdir(directory_.c_str());
    SetGameStartDirectory(nullptr);
    SDL_Quit();
  }

  const char* folder_;
  std::string directory_;
  std::vector<std::string> written_;
  SDL_Surface* screen_ = nullptr;
  KrStage* stage_ = nullptr;
  GameControl* controller_ = nullptr;
};

#endif
