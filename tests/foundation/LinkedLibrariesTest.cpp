// The libraries the player is built on are present, linked and usable.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <ucl/ucl.h>

TEST(LinkedLibraries, SdlIsAtLeast120) {
  const SDL_version* linked = SDL_Linked_Version();
  ASSERT_NE(linked, nullptr);
  // SDL_VERSIONNUM packs the three parts into one comparable number, so 1.2.0 becomes 1200 and any
  // later 1.2 patch compares greater.
  EXPECT_GE(SDL_VERSIONNUM(linked->major, linked->minor, linked->patch), SDL_VERSIONNUM(1, 2, 0));
}

TEST(LinkedLibraries, MixerIsLinked) {
  const SDL_version* linked = Mix_Linked_Version();
  ASSERT_NE(linked, nullptr);
  // Only the major part is checked, so any 1.x mixer passes.
  EXPECT_EQ(linked->major, 1);
}

TEST(LinkedLibraries, CompressorsInitialise) {
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  EXPECT_EQ(ucl_init(), UCL_E_OK);
}

TEST(LinkedLibraries, DummyVideoDriverOpensAScreen) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
  ASSERT_NE(screen, nullptr) << SDL_GetError();
  EXPECT_EQ(screen->w, 320);
  EXPECT_EQ(screen->format->BitsPerPixel, 16);
  // Shutting SDL down here leaves the video subsystem closed for the tests that follow.
  SDL_Quit();
}
