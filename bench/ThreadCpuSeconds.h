// The calling thread's CPU time, the clock the script benchmarks time their
// passes on: a busy machine's other work does not count against a pass, so a
// ratio of two passes in the same run stays fair.
#ifndef TVK_BENCH_THREADCPUSECONDS_H
#define TVK_BENCH_THREADCPUSECONDS_H

#include <ctime>

// Seconds of CPU the calling thread has used so far.
inline double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

#endif
