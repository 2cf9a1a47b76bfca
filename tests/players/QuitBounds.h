// The bounds of the process tests that time a quit, from the quit signal to
// the end of the process. Each compares like with like, so that it holds on
// a machine busy with twice its cores of other work and in the sanitizer
// tree, and still fails with the holds these tests guard against:
//  - processor time (the child's user and system time, from wait4's
//    resource usage): the holds that were work (a load or a builtin going on
//    to its end, leaving play in time growing with the square of the actors)
//    took 12 s to minutes of it, while other work on the machine stretches
//    it little;
//  - time on the clock: the holds that waited (a quit lost in a full queue,
//    a write nobody reads, input the player never caught up with) held for
//    ever, while a busy machine stretches a quit to a few seconds.
// A ratio to a small game's quit (20 ms that load hardly moves) is no bound
// for a quit that does work: the work stretches with the load, the small
// quit does not.
#ifndef TVK_TESTS_PLAYERS_QUITBOUNDS_H
#define TVK_TESTS_PLAYERS_QUITBOUNDS_H

#include <gtest/gtest.h>

namespace players {

// A quit took 0.02 to 0.11 s of processor time in the release tree, at
// 50,000 actors, in slow builtins and in a load of 20,000 variables.
constexpr double kMostQuitCpuSeconds = 5;
// A quit ended within 0.6 s on the clock in the release tree at a load of
// 25 on 8 cores, 1.8 s after an unpaced flood of input.
constexpr double kMostQuitSeconds = 20;

// Success when the quit ended within both bounds: seconds on the clock and
// seconds of processor time, each from the signal to the end (-1: it did
// not end, or was not measured). A quit that first catches up with work the
// load set (input queued before it) is given mostCpuSeconds of its own.
inline ::testing::AssertionResult QuitWithinBounds(double seconds, double cpuSeconds,
                                                   double mostCpuSeconds = kMostQuitCpuSeconds) {
  if (seconds < 0) return ::testing::AssertionFailure() << "the process did not end after the quit";
  if (cpuSeconds < 0) return ::testing::AssertionFailure() << "the quit's processor time was not measured";
  if (seconds < kMostQuitSeconds && cpuSeconds < mostCpuSeconds)
    return ::testing::AssertionSuccess() << "the quit took " << seconds << " s, " << cpuSeconds << " s of processor time";
  return ::testing::AssertionFailure() << "the quit took " << seconds << " s (at most " << kMostQuitSeconds << "), "
                                       << cpuSeconds << " s of processor time (at most " << mostCpuSeconds << ")";
}

}  // namespace players

#endif
