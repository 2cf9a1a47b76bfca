// The synchronous timer list, run on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "game/GameClock.h"
#include "game/TimerList.h"
#include "platform/ClockHooks.h"

namespace {

// A timer whose callback is a test lambda; records each run's game time.
struct ProbeTimer {
  std::function<uint32_t(uint32_t)> onRun;
  std::vector<uint32_t> runs;
  tvkTimerID id = nullptr;
};

uint32_t RunProbe(uint32_t interval, void* param) {
  ProbeTimer* probe = static_cast<ProbeTimer*>(param);
  probe->runs.push_back(tvkGetTicks());
  return probe->onRun ? probe->onRun(interval) : interval;
}

class TimerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameClock();
    tvkRemoveAllTimers();
  }
  void TearDown() override { tvkRemoveAllTimers(); }

  void Add(ProbeTimer& probe, uint32_t interval) { probe.id = tvkAddTimer(interval, RunProbe, &probe); }
  // Runs the list at every millisecond up to `until`.
  void RunUntil(uint32_t until) {
    while (clock_.Now() < until) {
      clock_.Advance(1);
      tvkRunDueTimers();
    }
  }

  ScopedVirtualClock clock_{1000};
};

TEST_F(TimerListTest, DueAfterTheWholeIntervalNotOneMillisecondEarlier) {
  ProbeTimer probe;
  Add(probe, 100);
  clock_.Set(1099);
  EXPECT_FALSE(tvkRunDueTimers());
  clock_.Set(1100);
  EXPECT_TRUE(tvkRunDueTimers());
  ASSERT_EQ(probe.runs, std::vector<uint32_t>({1100}));
  // Run late at 1150: the next run counts from there.
  clock_.Set(1150);
  EXPECT_FALSE(tvkRunDueTimers());
  probe.runs.clear();
  clock_.Set(1199);
  tvkRunDueTimers();
  clock_.Set(1200);
  tvkRunDueTimers();
  ASSERT_EQ(probe.runs, std::vector<uint32_t>({1200}));
}

TEST_F(TimerListTest, LateRunSetsTheNextDueTime) {
  ProbeTimer probe;
  Add(probe, 100);
  clock_.Set(1150);
  ASSERT_TRUE(tvkRunDueTimers());
  clock_.Set(1249);
  EXPECT_FALSE(tvkRunDueTimers());
  clock_.Set(1250);
  EXPECT_TRUE(tvkRunDueTimers());
  EXPECT_EQ(probe.runs, std::vector<uint32_t>({1150, 1250}));
}

TEST_F(TimerListTest, CallbackResultSetsTheNextIntervalAndZeroRemoves) {
  ProbeTimer changing;
  changing.onRun = [](uint32_t) { return 50u; };
  Add(changing, 100);
  ProbeTimer once;
  once.onRun = [](uint32_t) { return 0u; };
  Add(once, 100);
  RunUntil(1300);
  EXPECT_EQ(changing.runs, std::vector<uint32_t>({1100, 1150, 1200, 1250, 1300}));
  EXPECT_EQ(once.runs, std::vector<uint32_t>({1100}));
  EXPECT_EQ(tvkTimerCount(), 1);
  EXPECT_FALSE(tvkRemoveTimer(once.id));
}

TEST_F(TimerListTest, ZeroIntervalIsNeverDue) {
  ProbeTimer probe;
  Add(probe, 0);
  RunUntil(3000);
  EXPECT_TRUE(probe.runs.empty());
}

TEST_F(TimerListTest, PausedClockHoldsTimersBack) {
  ProbeTimer probe;
  Add(probe, 100);
  clock_.Set(1050);
  PauseGameClock();
  clock_.Set(5000);
  EXPECT_FALSE(tvkRunDueTimers());
  ResumeGameClock();
  clock_.Set(5049);
  EXPECT_FALSE(tvkRunDueTimers());
  clock_.Set(5050);
  EXPECT_TRUE(tvkRunDueTimers());
  ResetGameClock();
}

TEST_F(TimerListTest, RemovedTimerNeverRunsAndRemovingTwiceFails) {
  ProbeTimer probe;
  Add(probe, 10);
  EXPECT_TRUE(tvkRemoveTimer(probe.id));
  EXPECT_FALSE(tvkRemoveTimer(probe.id));
  RunUntil(1100);
  EXPECT_TRUE(probe.runs.empty());
  EXPECT_EQ(tvkTimerCount(), 0);
}

// The list runs from the head: the last added timer first.
TEST_F(TimerListTest, CallbackThatAddsATimerEndsTheWalk) {
  ProbeTimer older, adder, added;
  Add(older, 100);
  adder.onRun = [&](uint32_t interval) {
    if (!added.id) added.id = tvkAddTimer(500, RunProbe, &added);
    return interval;
  };
  Add(adder, 100);
  clock_.Set(1100);
  EXPECT_TRUE(tvkRunDueTimers());
  EXPECT_EQ(adder.runs.size(), 1u);
  EXPECT_TRUE(older.runs.empty()) << "the walk goes on after a timer was added";
  EXPECT_TRUE(tvkRunDueTimers());
  EXPECT_EQ(older.runs, std::vector<uint32_t>({1100}));
  EXPECT_EQ(adder.runs.size(), 1u) << "a timer ran twice at one time";
}

TEST_F(TimerListTest, CallbackThatRemovesTheNextTimerEndsTheWalkSafely) {
  ProbeTimer victim, remover;
  Add(victim, 100);
  remover.onRun = [&](uint32_t interval) {
    tvkRemoveTimer(victim.id);
    return 70u;
  };
  Add(remover, 100);
  clock_.Set(1100);
  EXPECT_TRUE(tvkRunDueTimers());
  EXPECT_TRUE(victim.runs.empty());
  EXPECT_EQ(tvkTimerCount(), 1);
  // The callback's result still sets the interval of a timer that stayed.
  clock_.Set(1169);
  EXPECT_FALSE(tvkRunDueTimers());
  clock_.Set(1170);
  EXPECT_TRUE(tvkRunDueTimers());
}

TEST_F(TimerListTest, ZeroResultWhileTheListChangedKeepsTheTimer) {
  ProbeTimer other, adder;
  adder.onRun = [&](uint32_t) {
    if (!other.id) other.id = tvkAddTimer(1000, RunProbe, &other);
    return 0u;
  };
  Add(adder, 100);
  clock_.Set(1100);
  tvkRunDueTimers();
  EXPECT_EQ(tvkTimerCount(), 2);
  clock_.Set(1200);
  tvkRunDueTimers();
  EXPECT_EQ(adder.runs.size(), 2u);
  EXPECT_EQ(tvkTimerCount(), 1);
}

// A callback that removes its own timer and adds another may get the freed
// record back: the new timer must keep its own interval.
TEST_F(TimerListTest, SelfRemovalThenAddLeavesTheNewTimerAlone) {
  ProbeTimer first, second;
  first.onRun = [&](uint32_t) {
    tvkRemoveTimer(first.id);
    second.id = tvkAddTimer(300, RunProbe, &second);
    return 5u;
  };
  Add(first, 100);
  clock_.Set(1100);
  EXPECT_TRUE(tvkRunDueTimers());
  EXPECT_EQ(tvkTimerCount(), 1);
  RunUntil(1399);
  EXPECT_TRUE(second.runs.empty()) << "the removed timer's result changed the new timer";
  RunUntil(1400);
  EXPECT_EQ(second.runs, std::vector<uint32_t>({1400}));
  EXPECT_EQ(first.runs.size(), 1u);
}

// Removals at the head, in the middle and at the tail, before a walk and
// from a callback during one: the rest keep their list order (last added
// first), the removed never run, and the count follows. Five timers are
// added as t0..t4, so the list runs t4, t3, t2, t1, t0.
TEST_F(TimerListTest, RemovalsAnywhereKeepTheOthersInListOrder) {
  struct Case {
    const char* what;
    std::vector<int> removedBefore;  // removed before the walk
    int remover;                     // whose callback removes (-1: none)
    int removedByCallback;
    std::vector<int> firstWalk;      // runs of the walk at 1100
    std::vector<int> secondWalk;     // runs of a second walk at 1100
  };
  const Case cases[] = {
      {"head, middle, tail before the walk", {4, 2, 0}, -1, -1, {3, 1}, {}},
      {"middle from the head's callback", {}, 4, 2, {4}, {3, 1, 0}},
      {"tail from a middle callback", {}, 3, 0, {4, 3}, {2, 1}},
      {"head from the tail's callback", {}, 0, 4, {4, 3, 2, 1, 0}, {}},
      {"the next from a middle callback", {}, 2, 1, {4, 3, 2}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameClock();
    clock_.Set(1000);
    std::vector<int> order;
    ProbeTimer probes[5];
    for (int i = 0; i < 5; ++i) {
      probes[i].onRun = [&, i](uint32_t interval) {
        order.push_back(i);
        if (i == c.remover) {
          EXPECT_TRUE(tvkRemoveTimer(probes[c.removedByCallback].id));
        }
        return interval;
      };
      Add(probes[i], 100);
    }
    for (int i : c.removedBefore) EXPECT_TRUE(tvkRemoveTimer(probes[i].id));
    int removed = int(c.removedBefore.size()) + (c.remover >= 0 ? 1 : 0);
    clock_.Set(1100);
    tvkRunDueTimers();
    EXPECT_EQ(order, c.firstWalk);
    order.clear();
    tvkRunDueTimers();
    EXPECT_EQ(order, c.secondWalk);
    EXPECT_EQ(tvkTimerCount(), 5 - removed);
    for (int i : c.removedBefore) EXPECT_FALSE(tvkRemoveTimer(probes[i].id));
    if (c.remover >= 0) {
      EXPECT_FALSE(tvkRemoveTimer(probes[c.removedByCallback].id));
    }
    tvkRemoveAllTimers();
    EXPECT_EQ(tvkTimerCount(), 0);
  }
}

TEST_F(TimerListTest, RemovingANullIdFails) {
  ProbeTimer probe;
  Add(probe, 10);
  EXPECT_FALSE(tvkRemoveTimer(nullptr));
  EXPECT_EQ(tvkTimerCount(), 1);
}

// A plain model of the list: timers head first, every walk looks at every
// timer. Each callback answers a new interval from a table (0 removes);
// timers come and go between walks; the clock moves by 0 to 60 ms, now and
// then backwards. The list must run exactly the model's timers in the
// model's order at every call, however often it is asked while nothing is
// due.
struct ModelTimer {
  int id;
  uint32_t interval;
  uint32_t lastRun;
};

struct Runs {
  std::vector<std::pair<int, uint32_t> > seen;  // (timer, game time)
  std::vector<uint32_t> answers;                // interval answered, by run
  size_t next = 0;
};

Runs* gRuns = nullptr;

uint32_t RecordRun(uint32_t, void* param) {
  gRuns->seen.emplace_back(int(reinterpret_cast<intptr_t>(param)), tvkGetTicks());
  return gRuns->answers[gRuns->next++ % gRuns->answers.size()];
}

TEST_F(TimerListTest, RunsWhatAWalkOfEveryTimerRunsHoweverOftenItIsAsked) {
  std::mt19937 random(19);
  Runs runs;
  for (int i = 0; i < 97; ++i) runs.answers.push_back(i % 11 == 0 ? 0 : 1 + random() % 50);
  gRuns = &runs;
  std::vector<ModelTimer> model;  // head first
  std::vector<std::pair<int, tvkTimerID> > ids;
  std::vector<std::pair<int, uint32_t> > expected;
  size_t answered = 0;
  int nextId = 1;
  for (int step = 0; step < 3000; ++step) {
    uint32_t roll = random() % 100;
    if (roll < 10) {
      int id = nextId++;
      uint32_t interval = random() % 40;  // 0: never due
      ids.emplace_back(id, tvkAddTimer(interval, RecordRun, reinterpret_cast<void*>(intptr_t(id))));
      model.insert(model.begin(), ModelTimer{id, interval, tvkGetTicks()});
    } else if (roll < 14 && !ids.empty()) {
      size_t pick = random() % ids.size();
      int id = ids[pick].first;
      EXPECT_EQ(tvkRemoveTimer(ids[pick].second), std::any_of(model.begin(), model.end(), [id](const ModelTimer& t) { return t.id == id; }));
      model.erase(std::remove_if(model.begin(), model.end(), [id](const ModelTimer& t) { return t.id == id; }), model.end());
      ids.erase(ids.begin() + long(pick));
    } else if (roll < 16) {
      clock_.Set(clock_.Now() - random() % 30);
    } else {
      clock_.Advance(random() % 60 < 20 ? 0 : random() % 60);
    }
    // One walk of the model at the current time.
    uint32_t now = tvkGetTicks();
    for (size_t i = 0; i < model.size();) {
      ModelTimer& t = model[i];
      bool due = t.lastRun < now && now - t.lastRun > t.interval - 1;
      if (!due) {
        ++i;
        continue;
      }
      expected.emplace_back(t.id, now);
      t.lastRun = now;
      uint32_t answer = runs.answers[answered++ % runs.answers.size()];
      if (answer == 0) {
        int id = t.id;
        model.erase(model.begin() + long(i));
        ids.erase(std::remove_if(ids.begin(), ids.end(), [id](const std::pair<int, tvkTimerID>& e) { return e.first == id; }), ids.end());
        continue;
      }
      t.interval = answer;
      ++i;
    }
    bool ranAny = expected.size() > runs.seen.size();
    EXPECT_EQ(tvkRunDueTimers(), ranAny) << "step " << step;
    ASSERT_EQ(runs.seen, expected) << "step " << step;
    // Asked again at once: nothing is due any more.
    EXPECT_FALSE(tvkRunDueTimers()) << "step " << step;
  }
  EXPECT_GT(expected.size(), 1000u);
  gRuns = nullptr;
}

}  // namespace
