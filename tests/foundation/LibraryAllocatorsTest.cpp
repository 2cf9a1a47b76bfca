// The media libraries allocate through the retrying allocator: an injected
// failure inside SDL, the mixer or the Tremor decoder is taken by the policy,
// which purges a purgeable block and retries.
#include "foundation/LibraryAllocators.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <tremor/ivorbisfile.h>

#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "platform/PlatformHooks.h"

namespace {

int gEnds = 0;
void CountEnd(int) {
  ++gEnds;
  InjectAllocationFailures(0);
}
void Quiet(const char*, const char*) {}
void Nothing() {}

class LibraryAllocatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformHooks hooks = DefaultPlatformHooks();
    hooks.CloseAudio = Nothing;
    hooks.QuitMedia = Nothing;
    hooks.ShowFatalError = Quiet;
    hooks.ExitProcess = CountEnd;
    saved_ = CurrentPlatformHooks();
    SetPlatformHooks(hooks);
    gEnds = 0;
    PurgeMemory(SIZE_MAX / 4);
    ASSERT_EQ(PurgeableRecordCount(), 0);
    AllocPurgeable(&cache_, 1 << 20);  // larger than any request below
    ASSERT_NE(cache_, nullptr);
    UnlockPurgeable(cache_);
  }
  void TearDown() override {
    InjectAllocationFailures(0);
    FreePurgeable(cache_);
    PurgeMemory(SIZE_MAX / 4);
    SetPlayerRunning(true);
    SetPlatformHooks(saved_);
    EXPECT_EQ(gEnds, 0);
  }

  // Runs the library call with one failing allocation; the call must take
  // that failure (the policy purged the cache block and retried).
  template <typename Call>
  void ExpectTakenByPolicy(const char* what, Call call) {
    InjectAllocationFailures(1);
    call();
    EXPECT_EQ(PendingAllocationFailures(), 0) << what << " did not allocate through the policy";
    EXPECT_EQ(cache_, nullptr) << what << ": no purge before the retry";
    InjectAllocationFailures(0);
  }

  void* cache_ = nullptr;
  PlatformHooks saved_;
};

}  // namespace

TEST_F(LibraryAllocatorsTest, MediaLibrarySlotsAreBoundOnce) {
  // One slot per imported malloc, calloc and realloc (three each here).
  EXPECT_GT(BoundAllocatorSlots("libSDL-1.2."), 0);
  EXPECT_GT(BoundAllocatorSlots("libSDL_mixer-1.2."), 0);
  EXPECT_EQ(BoundAllocatorSlots("libc."), 0);  // the C library keeps its own
  EXPECT_EQ(BoundAllocatorSlots(nullptr), 0);
  EXPECT_EQ(BindLibraryAllocators(), 0);  // nothing left to bind
}

TEST_F(LibraryAllocatorsTest, SdlSurfaceAllocationIsRetriedAfterPurge) {
  SDL_Surface* surface = nullptr;
  ExpectTakenByPolicy("SDL_CreateRGBSurface", [&] {
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  });
  ASSERT_NE(surface, nullptr);
  std::memset(surface->pixels, 0x7F, surface->pitch * surface->h);
  SDL_FreeSurface(surface);
}

TEST_F(LibraryAllocatorsTest, TremorAllocationIsRetriedAfterPurge) {
  static const char notVorbis[] = "this is not an ogg stream at all, just bytes";
  ExpectTakenByPolicy("ov_open_callbacks", [&] {
    OggVorbis_File file;
    ov_callbacks none = {nullptr, nullptr, nullptr, nullptr};
    int result = ov_open_callbacks(nullptr, &file, notVorbis, sizeof notVorbis, none);
    EXPECT_NE(result, 0);
    if (result == 0) ov_clear(&file);
  });
}

TEST_F(LibraryAllocatorsTest, MixerChunkAllocationIsRetriedAfterPurge) {
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  static Uint8 samples[4096];
  Mix_Chunk* chunk = nullptr;
  ExpectTakenByPolicy("Mix_QuickLoad_RAW", [&] { chunk = Mix_QuickLoad_RAW(samples, sizeof samples); });
  ASSERT_NE(chunk, nullptr);
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_Quit();
}
