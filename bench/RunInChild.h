// Runs a job in a child process and hands back the plain record it wrote:
// the benchmarks that play a whole game start each play afresh, so that one
// play's leftovers (memory the C allocator keeps, tables grown) do not
// weigh on the next.
#ifndef TVK_BENCH_RUNINCHILD_H
#define TVK_BENCH_RUNINCHILD_H

#include <sys/wait.h>
#include <unistd.h>

// Runs job(&record) in a child and copies the record it filled back into
// *result; false when the child could not start, the job failed or it wrote
// nothing. Result must be trivially copyable.
template <typename Result, typename Job>
bool RunInChild(Job job, Result* result) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    Result out{};
    bool ok = job(&out) && write(pipeEnds[1], &out, sizeof out) == ssize_t(sizeof out);
    _exit(ok ? 0 : 1);
  }
  close(pipeEnds[1]);
  ssize_t got = read(pipeEnds[0], result, sizeof *result);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == ssize_t(sizeof *result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif
