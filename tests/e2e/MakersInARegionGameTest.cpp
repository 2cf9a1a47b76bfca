// A region whose every actor makes another in its Create Actor event: the
// region's load walks its actors, and starts over after each event that
// added one. Each look at an actor is counted: walking the whole region
// again after every event costs about count * count / 2 looks (2,000,000 at
// 2,000 makers), a walk that goes on where there is something to do about
// count * 2 (each maker, and each actor made, once).
#include <gtest/gtest.h>

#include <string>

#include "actors/ActorNameRegistry.h"
#include "actors/CreateEventWalk.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/fixture/ManyActorsGame.h"

namespace {

// Fewer under AddressSanitizer, which slows the play, not the count.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAKERS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MAKERS_UNDER_ASAN)
constexpr int kMakers = 1000;
#else
constexpr int kMakers = 2000;
#endif
constexpr int kFrames = 3;

struct Counts {
  int makers = 0;
  int made = 0;
};

int ActorsNamed(const char* name) {
  GlSList<Actor*>* list = ActorsByName().Find(tvkString(name));
  int count = 0;
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next()) ++count;
  return count;
}

void Count(int frame, void* context) {
  if (frame != kFrames) return;
  Counts* counts = static_cast<Counts*>(context);
  counts->makers = ActorsNamed("maker");
  counts->made = ActorsNamed("made");
}

TEST(MakersInARegionGame, EveryMakerMakesOneAndTheLoadLooksAtEachActorAFewTimes) {
  std::string path = e2e::WriteGame(fixture::ManyMakersSpec(kMakers), "makers-in-a-region");
  uint64_t before = CreateEventWalk::StepsTaken();
  Counts counts;
  harness::RunResult run = e2e::PlayGame(path, kFrames, {}, {}, Count, &counts);
  uint64_t steps = CreateEventWalk::StepsTaken() - before;
  ASSERT_TRUE(run.opened) << run.output;
  ASSERT_EQ(run.framesRun, kFrames);
  // Each maker's event ran once: one actor made each (a maker walked again
  // would not run it twice, and the template is not counted: it is loaded
  // only when the first is made).
  EXPECT_EQ(counts.makers, kMakers);
  EXPECT_GE(counts.made, kMakers);
  EXPECT_LE(counts.made, kMakers + 1);
  EXPECT_GE(steps, uint64_t(kMakers));
  EXPECT_LE(steps, uint64_t(4 * kMakers)) << "looks at actors: " << steps;
}

}  // namespace
