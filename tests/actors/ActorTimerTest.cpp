// Actor timers through Create Timer and Destroy Timer: repeat counts, random
// delays, the one-frame minimum, one timer of a name per actor, keys that
// survive names longer than their stored field, inactive and destroyed
// owners; and the counting of "All Actors" activation senders.
#include <gtest/gtest.h>

#include <string>

#include "actors/ActionExecutors.h"
#include "tests/actors/ExecutorTestFixture.h"

namespace {

class ActorTimerTest : public ExecutorTestFixture {
 protected:
  Actor* Hero(const std::string& timerName = "tick") {
    MakeAction("hero", {TimerEventRecord(timerName, "tick")});
    return ActorWithAction("hero");
  }
  void Define(const char* name, uint32_t interval, uint32_t minimum, int32_t count, uint8_t type) {
    stTimerDefinition definition;
    definition.interval = interval;
    definition.minimum = minimum;
    definition.repeatCount = count;
    definition.type = type;
    controller->timerDefinitions.Add(tvkString(name), definition);
  }
  // The gaps between successive firings.
  static std::vector<uint32_t> Gaps(const std::vector<uint32_t>& times) {
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    return gaps;
  }
};

struct CountCase {
  int32_t count;
  size_t firings;  // in 2 s of a 100 ms timer
};

class TimerCounts : public ActorTimerTest, public testing::WithParamInterface<CountCase> {};

TEST_P(TimerCounts, FiresAsOftenAsItsDefinitionSays) {
  Define("tick", 500, 0, GetParam().count, 2);
  Actor* hero = Hero();
  uint32_t start = clock->Now();
  ASSERT_EQ(ExecCreateTimer("hero", "tick", 100), 1);
  RunTimersFor(2000);
  std::vector<uint32_t> times = TimesOf("tick");
  ASSERT_EQ(times.size(), GetParam().firings);
  // The action's interval counts, not the definition's.
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], start + 100 * (i + 1));
  bool forever = GetParam().count == stTimer::kForever;
  EXPECT_EQ(tvkTimerCount(), forever ? 1 : 0);
  EXPECT_EQ(stTimer::LiveCount(), forever ? 1 : 0);
  EXPECT_EQ(hero->timers.numItems, forever ? 1u : 0u);
  EXPECT_EQ(hero->GetAction()->GetTimerIdsByKey().numItems, forever ? 1u : 0u);
  EXPECT_EQ(hero->GetAction()->GetTimersById().numItems, forever ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, TimerCounts,
                         testing::Values(CountCase{1, 1}, CountCase{3, 3}, CountCase{-10, 20}));

TEST_F(ActorTimerTest, AnUndefinedTimerRunsForeverAndAnEndedOneCanStartAgain) {
  Define("once", 0, 0, 1, 2);
  MakeAction("hero", {TimerEventRecord("once", "once"), TimerEventRecord("free", "free")});
  ActorWithAction("hero");
  ExecCreateTimer("hero", "free", 50);
  ExecCreateTimer("hero", "once", 50);
  RunTimersFor(500);
  EXPECT_EQ(TimesOf("free").size(), 10u);
  EXPECT_EQ(TimesOf("once").size(), 1u);
  // The ended timer's key went with it: the same name starts again.
  ExecCreateTimer("hero", "once", 50);
  RunTimersFor(100);
  EXPECT_EQ(TimesOf("once").size(), 2u);
}

TEST_F(ActorTimerTest, ATimerOfAnActorWithoutActionFiresOnceAndGoes) {
  Actor* plain = Running("plain");
  ASSERT_NE(plain->CreateTimer(40, stTimer::kForever, stTimer::kRegular, 0), nullptr);
  EXPECT_EQ(stTimer::LiveCount(), 1);
  RunTimersFor(200);
  EXPECT_EQ(tvkTimerCount(), 0);
  EXPECT_EQ(stTimer::LiveCount(), 0);
  EXPECT_EQ(plain->timers.numItems, 0u);
}

TEST_F(ActorTimerTest, RandomDelaysStayBetweenTheMinimumAndTheInterval) {
  Define("random", 0, 100, stTimer::kForever, stTimerDefinition::kRandomType);
  Hero("random");
  srand(7);
  ExecCreateTimer("hero", "random", 300);
  RunTimersFor(30000);
  std::vector<uint32_t> gaps = Gaps(TimesOf("tick"));
  ASSERT_GT(gaps.size(), 80u);
  uint32_t shortest = 1000, longest = 0;
  for (uint32_t gap : gaps) {
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  EXPECT_GE(shortest, 100u);
  EXPECT_LE(longest, 300u);
  // Drawn, not fixed: the delays spread over the range.
  EXPECT_LT(shortest, 150u);
  EXPECT_GT(longest, 250u);
}

TEST_F(ActorTimerTest, ARandomIntervalBelowTheMinimumWaitsTheMinimum) {
  Define("random", 0, 200, stTimer::kForever, stTimerDefinition::kRandomType);
  Hero("random");
  uint32_t start = clock->Now();
  ExecCreateTimer("hero", "random", 50);
  RunTimersFor(1000);
  std::vector<uint32_t> times = TimesOf("tick");
  ASSERT_EQ(times.size(), 5u);
  EXPECT_EQ(times[0], start + 200);
  for (uint32_t gap : Gaps(times)) EXPECT_EQ(gap, 200u);
}

TEST_F(ActorTimerTest, AfterItsFirstFiringATimerWaitsAtLeastOneFrame) {
  controller->frameRate = 30;
  Hero();
  uint32_t start = clock->Now();
  ExecCreateTimer("hero", "tick", 1);
  RunTimersFor(200);
  std::vector<uint32_t> times = TimesOf("tick");
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times[0], start + 1);
  for (uint32_t gap : Gaps(times)) EXPECT_EQ(gap, 1000u / 30);
}

// An interval of 0 or less is no delay: the timer fires at once and then
// once per frame, and goes on (never a wrapped 49-day wait, never a silent
// stop that would leave its name taken).
TEST_F(ActorTimerTest, IntervalsOfZeroOrLessFireEveryFrame) {
  controller->frameRate = 25;
  for (int interval : {0, -300}) {
    Ran().clear();
    Actor* hero = Hero();
    uint32_t start = clock->Now();
    ExecCreateTimer("hero", "tick", interval);
    RunTimersFor(200);
    std::vector<uint32_t> times = TimesOf("tick");
    ASSERT_EQ(times.size(), 5u) << interval;
    EXPECT_EQ(times[0], start + 1);
    for (uint32_t gap : Gaps(times)) EXPECT_EQ(gap, 40u);
    EXPECT_EQ(tvkTimerCount(), 1);
    delete hero;
  }
}

TEST_F(ActorTimerTest, OneTimerOfANamePerActorButOnePerClone) {
  MakeAction("hero", {TimerEventRecord("tick", "tick")});
  Actor* first = ActorWithAction("hero");
  Actor* second = ActorWithAction("hero");
  ASSERT_EQ(ExecCreateTimer("hero", "tick", 100), 1);
  ASSERT_EQ(ExecCreateTimer("hero", "tick", 100), 1);
  EXPECT_EQ(tvkTimerCount(), 2);
  EXPECT_EQ(first->timers.numItems, 1u);
  EXPECT_EQ(second->timers.numItems, 1u);
  RunTimersFor(100);
  ASSERT_EQ(Ran().size(), 2u);
  EXPECT_NE(Ran()[0].eventActor, Ran()[1].eventActor);
}

TEST_F(ActorTimerTest, DestroyTimerStopsOnlyTheEventActorsTimer) {
  MakeAction("hero", {TimerEventRecord("tick", "tick")});
  Actor* first = ActorWithAction("hero");
  Actor* second = ActorWithAction("hero");
  ExecCreateTimer("hero", "tick", 100);
  AsEventOf(second, nullptr, [] { EXPECT_EQ(ExecDestroyTimer("tick"), 1); });
  EXPECT_EQ(first->timers.numItems, 1u);
  EXPECT_EQ(second->timers.numItems, 0u);
  EXPECT_EQ(tvkTimerCount(), 1);
  // A name no timer has still answers 1; no name answers 0.
  AsEventOf(second, nullptr, [] {
    EXPECT_EQ(ExecDestroyTimer("nothing"), 1);
    EXPECT_EQ(ExecDestroyTimer(nullptr), 0);
  });
  RunTimersFor(100);
  ASSERT_EQ(Ran().size(), 3u);  // the two event runs above, then first's timer
  EXPECT_EQ(Ran()[2].eventActor, first);
}

TEST_F(ActorTimerTest, ATimerMayDestroyItselfFromItsOwnEvent) {
  Actor* hero = Hero();
  Scripts()["tick"] = [] { ExecDestroyTimer("tick"); };
  ExecCreateTimer("hero", "tick", 100);
  RunTimersFor(500);
  EXPECT_EQ(TimesOf("tick").size(), 1u);
  EXPECT_EQ(tvkTimerCount(), 0);
  EXPECT_EQ(stTimer::LiveCount(), 0);
  EXPECT_EQ(hero->GetAction()->GetTimerIdsByKey().numItems, 0u);
}

// A name longer than the stored field: adding, ending and destroying all
// use the same cut key, so nothing is left behind or read after it went.
TEST_F(ActorTimerTest, LongTimerNamesAreAddedAndRemovedUnderOneKey) {
  std::string longName(45, 'n');
  Define(longName.c_str(), 0, 0, 2, 2);
  MakeAction("hero", {TimerEventRecord(longName.substr(0, 31), "tick")});
  Actor* hero = ActorWithAction("hero");
  ExecCreateTimer("hero", longName.c_str(), 100);
  RunTimersFor(100);
  EXPECT_EQ(TimesOf("tick").size(), 1u);
  AsEventOf(hero, nullptr, [&] { ExecDestroyTimer(longName.c_str()); });
  EXPECT_EQ(tvkTimerCount(), 0);
  EXPECT_EQ(hero->GetAction()->GetTimerIdsByKey().numItems, 0u);
  EXPECT_EQ(hero->GetAction()->GetTimersById().numItems, 0u);
  // And a timer of that name that runs out leaves no key either.
  ExecCreateTimer("hero", longName.c_str(), 100);
  RunTimersFor(300);
  EXPECT_EQ(tvkTimerCount(), 0);
  EXPECT_EQ(hero->GetAction()->GetTimerIdsByKey().numItems, 0u);
}

TEST_F(ActorTimerTest, AnInactiveOwnerGetsNoEventsAndKeepsItsCount) {
  Define("tick", 0, 0, 2, 2);
  Actor* hero = Hero();
  hero->SetActionFlag(1);
  hero->SetInView(false);
  ASSERT_FALSE(hero->IsActive());
  ExecCreateTimer("hero", "tick", 100);
  RunTimersFor(1000);
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(tvkTimerCount(), 1);
  hero->SetInView(true);
  RunTimersFor(1000);
  EXPECT_EQ(TimesOf("tick").size(), 2u);
  EXPECT_EQ(tvkTimerCount(), 0);
}

TEST_F(ActorTimerTest, ADisabledTimerEventKeepsItsTimerRunningSilently) {
  Actor* hero = Hero();
  ExecCreateTimer("hero", "tick", 100);
  hero->SetEventMask(kMaskTimer, false);
  RunTimersFor(500);
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(tvkTimerCount(), 1);
  hero->SetEventMask(kMaskTimer, true);
  RunTimersFor(100);
  EXPECT_EQ(TimesOf("tick").size(), 1u);
}

TEST_F(ActorTimerTest, ADestroyedActorTakesItsTimersAlong) {
  Actor* hero = Hero();
  ExecCreateTimer("hero", "tick", 100);
  Action* action = hero->GetAction()->Retain();
  delete hero;
  EXPECT_EQ(tvkTimerCount(), 0);
  EXPECT_EQ(stTimer::LiveCount(), 0);
  EXPECT_EQ(action->GetTimerIdsByKey().numItems, 0u);
  RunTimersFor(300);
  EXPECT_TRUE(Ran().empty());
  action->Release();
}

TEST_F(ActorTimerTest, AllActorsCountsDistinctSendersAndStartsAgain) {
  Actor* hero = Running("hero");
  hero->expectedSenders = 3;
  EXPECT_FALSE(hero->CountActivationSender("a.0"));
  EXPECT_FALSE(hero->CountActivationSender("a.0"));
  EXPECT_FALSE(hero->CountActivationSender("b.0"));
  EXPECT_TRUE(hero->CountActivationSender("c.0"));
  EXPECT_EQ(hero->sendersReceived.numItems, 0u);
  EXPECT_FALSE(hero->CountActivationSender("c.0"));
  EXPECT_FALSE(hero->CountActivationSender("a.0"));
  EXPECT_TRUE(hero->CountActivationSender("b.0"));
}

}  // namespace
