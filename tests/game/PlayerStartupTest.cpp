// Start-up's pieces that run inside a process: the exit handler, what
// start-up installs into the libraries, and the draw benchmark.
#include "game/PlayerStartup.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "foundation/ImageFiles.h"
#include "game/DrawBenchmark.h"
#include "game/GameControl.h"
#include "game/StartupHooks.h"
#include "platform/PlatformHooks.h"
#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidgetHooks.h"
#include "tests/fixture/ByteWriter.h"

namespace {

std::vector<std::string> gCalls;

// Every hook below appends one string here, so a test can check both which hooks ran and in what
// order.
void Record(const std::string& call) { gCalls.push_back(call); }
void MenuCalled() { Record("menu"); }
// Builds the entry as caption, a colon and the message, so the out-of-memory case expects the
// caption "Error 2" before its text.
void MessageShown(const char* message, const char* caption) { Record(std::string(caption) + ": " + message); }
void ExitCalled(int code) { Record("exit " + std::to_string(code)); }
void Nothing() {}

class ExitHandlerTest : public ::testing::Test {
 protected:
  // Each platform hook is replaced by a recorder or a no-op, so ExitProcess only records its code
  // and the test process keeps running.
  void SetUp() override {
    PlatformHooks hooks = DefaultPlatformHooks();
    hooks.CloseAudio = Nothing;
    hooks.QuitMedia = Nothing;
    hooks.ReturnToDeviceMenu = MenuCalled;
    hooks.ShowFatalError = MessageShown;
    hooks.ExitProcess = ExitCalled;
    hooks_ = new ScopedPlatformHooks(hooks);
    gCalls.clear();
  }
  void TearDown() override {
    delete hooks_;
    // Leaves the running flag set for the next test, since every case ends with it cleared.
    SetPlayerRunning(true);
  }
  ScopedPlatformHooks* hooks_ = nullptr;
};

TEST_F(ExitHandlerTest, ReportsLackOfMemoryOnlyForThatExit) {
  const struct {
    bool running;
    int code;
    std::vector<std::string> calls;
  } cases[] = {
      // No video mode: the device is handed back, silently.
      {true, kExitNoVideoMode, {"exit 3", "menu"}},
      {true, kExitSdlInitFailed, {"exit 255", "menu"}},
      {true, kExitOutOfMemory, {"exit 5", "menu", "Error 2: Not Enough Memory to execute the game"}},
      // A normal return (or the memory policy's own exit) cleared the flag.
      {false, kExitNormal, {"exit 0"}},
  };
  // Each case clears the record, so the expected list holds only what ExitPlayer and
  // OnUnexpectedExit recorded together, in call order.
  for (const auto& c : cases) {
    gCalls.clear();
    SetPlayerRunning(c.running);
    ExitPlayer(c.code);
    OnUnexpectedExit();
    // The menu is returned only while the player was running, and the fatal message is shown only
    // for kExitOutOfMemory, after the menu.
    EXPECT_EQ(gCalls, c.calls) << "code " << c.code;
    EXPECT_FALSE(IsPlayerRunning());
  }
}

TEST(StartupHooks, TheLibrariesAskTheController) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  // Clearing readers 2 and 5 first means the non-null checks after InstallStartupHooks prove that
  // it set them.
  KrResourceFactory::SetReader(2, nullptr);
  KrResourceFactory::SetReader(5, nullptr);
  InstallStartupHooks(false);
  EXPECT_NE(KrResourceFactory::GetReader(2), nullptr);
  EXPECT_NE(KrResourceFactory::GetReader(5), nullptr);
  {
    GameControl controller;
    EXPECT_FALSE(CurrentWidgetHooks().InGameMode());
    EXPECT_FALSE(CurrentWidgetHooks().IsStandalone());
    // The widget hooks read these controller fields at each call, so a change is seen without
    // reinstalling anything.
    controller.gameMode = 1;
    controller.standalone = 1;
    EXPECT_TRUE(CurrentWidgetHooks().InGameMode());
    EXPECT_TRUE(CurrentWidgetHooks().IsStandalone());
    // Both flags are set back to 0 before the controller is destroyed at the end of the block.
    controller.gameMode = 0;
    controller.standalone = 0;
  }
  // Without a controller: the widgets' defaults.
  EXPECT_FALSE(CurrentWidgetHooks().InGameMode());
  EXPECT_TRUE(CurrentWidgetHooks().ActorAcceptsInput(reinterpret_cast<void*>(0x1000)));
  // Puts the widget defaults back so later tests do not see the startup hooks.
  SetWidgetHooks(DefaultWidgetHooks());
  SDL_Quit();
}

TEST(StartupHooks, ImagesAmongTheGameDataAreDecodedOnlyWhereThereIsADecoder) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x7E0, 0x1F, 0);
  KrStage* stage = new KrStage(screen);
  // A 7×5 picture is saved as a BMP and registered under "picture" as raw binary data in the
  // stage's vault.
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  std::string bmp = fixture::TemporaryPath("picture.bmp");
  ASSERT_EQ(SDL_SaveBMP(picture, bmp.c_str()), 0);
  KrBinaryDataResource* data = new KrBinaryDataResource(tvkString("picture"));
  ASSERT_TRUE(data->LoadFile(bmp.c_str()));
  stage->Vault()->Register(data);
  // With decoding off, the registered data is still present but no surface comes back; a name that
  // is not in the vault gives null either way.
  for (bool decode : {false, true}) {
    InstallStartupHooks(decode);
    SDL_Surface* found = LoadImageFromGameData("picture");
    EXPECT_EQ(found != nullptr, decode);
    if (found) {
      EXPECT_EQ(found->w, 7);
      EXPECT_EQ(found->h, 5);
      SDL_FreeSurface(found);
    }
    EXPECT_EQ(LoadImageFromGameData("absent"), nullptr);
  }
  InstallStartupHooks(false);
  std::remove(bmp.c_str());
  SDL_FreeSurface(picture);
  KrStage::SetEngine(nullptr);
  delete stage;
  SDL_FreeSurface(screen);
  SDL_Quit();
}

TEST(DrawBenchmark, DrawsBothCanvasesAndLeavesNoEngine) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  SDL_Surface* screen = SDL_SetVideoMode(16, 8, 32, SDL_SWSURFACE);
  ASSERT_NE(screen, nullptr);
  // The red mask is checked so that filling with 0xFF0000 really paints the screen red before the
  // benchmark draws.
  ASSERT_EQ(screen->format->Rmask, 0xFF0000u);
  SDL_FillRect(screen, nullptr, 0xFF0000);
  EXPECT_GE(RunDrawBenchmark(screen), 0);
  EXPECT_EQ(KrStage::Engine(), nullptr);
  // The last frame has the canvases at x 4 and -4: both put their opaque
  // pixels where x and y are odd; the rest of the screen was redrawn with
  // the stage's background (black), none of the red is left.
  auto pixel = [&](int x, int y) {
    // The pitch is in bytes, so dividing by 4 gives Uint32s per row, and the mask drops the top
    // byte. With a pitch of 64, pixel(5, 1) reads index 21.
    return static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(5, 1), 0x010101u);
  EXPECT_EQ(pixel(1, 3), 0x010101u);
  // x 6 is even, so no canvas put a pixel there.
  EXPECT_EQ(pixel(6, 1), 0u);
  EXPECT_EQ(pixel(5, 2), 0u);
  EXPECT_EQ(pixel(0, 0), 0u);
  // The bottom-right corner has odd x and y, so it is still covered by a canvas.
  EXPECT_EQ(pixel(15, 7), 0x010101u);
  EXPECT_EQ(pixel(14, 6), 0u);
  SDL_Quit();
}

}  // namespace
