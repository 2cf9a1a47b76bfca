// Posting an event only while none of its type waits: one waits per type,
// other types post beside it, a full queue is told apart from a waiting
// event, and types SDL cannot look for are posted every time.
#include "platform/EventPostOnce.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class EventPostOnceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  static SDL_Event Of(int type) {
    SDL_Event event = {};
    event.type = Uint8(type);
    return event;
  }
  // The types waiting, in order, taken off the queue.
  static std::vector<int> TakeAll() {
    std::vector<int> types;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1) types.push_back(event.type);
    return types;
  }
};

TEST_F(EventPostOnceTest, OneEventOfATypeWaitsAndOtherTypesPostBesideIt) {
  const struct {
    int type;
    EventPost expected;
  } posts[] = {
      {25, EventPost::kPosted},       {25, EventPost::kAlreadyQueued}, {SDL_QUIT, EventPost::kPosted},
      {25, EventPost::kAlreadyQueued}, {SDL_QUIT, EventPost::kAlreadyQueued}, {31, EventPost::kPosted},
      // 32 is past the types SDL can look for: posted each time.
      {32, EventPost::kPosted},       {32, EventPost::kPosted},
  };
  for (const auto& post : posts) EXPECT_EQ(PostEventOnce(Of(post.type)), post.expected) << post.type;
  EXPECT_EQ(TakeAll(), (std::vector<int>{25, SDL_QUIT, 31, 32, 32}));
  EXPECT_EQ(PostEventOnce(Of(25)), EventPost::kPosted);
  EXPECT_EQ(TakeAll(), (std::vector<int>{25}));
}

TEST_F(EventPostOnceTest, AFullQueueIsToldApartFromAWaitingEvent) {
  ASSERT_EQ(PostEventOnce(Of(25)), EventPost::kPosted);
  SDL_Event filler = Of(SDL_USEREVENT);
  int room = 1;
  while (SDL_PushEvent(&filler) == 0) ++room;
  EXPECT_EQ(PostEventOnce(Of(25)), EventPost::kAlreadyQueued);
  EXPECT_EQ(PostEventOnce(Of(SDL_QUIT)), EventPost::kQueueFull);
  EXPECT_EQ(int(TakeAll().size()), room);
}

}  // namespace
