/*
 * Finds Xvfb on the search path and starts it in a forked child that reports its chosen display
 * number down a pipe. StartXvfb opens the pipe and forks; the child runs ExecServer, and the
 * parent reads the number with ReadDisplayNumber under a deadline.
 */
#include "tests/players/PrivateXvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace players {

namespace {

// Runs only in the child. The pipe's write end survives execv and is passed to the server.
// _exit(127) ends a child whose execv failed without running the parent's exit handlers.
[[noreturn]] void ExecServer(const std::string& xvfb, const std::vector<std::string>& arguments, int numberPipe[2]) {
  close(numberPipe[0]);
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  dup2(devNull, 2);
  std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(numberPipe[1])};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  execv(xvfb.c_str(), argv.data());
  _exit(127);
}

// The server writes its display number and a line end once it is ready.
int ReadDisplayNumber(int fd, int waitSeconds) {
  std::string text;
  pollfd ready = {fd, POLLIN, 0};
  auto start = std::chrono::steady_clock::now();
  while (text.find('\n') == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(waitSeconds)) {
    // The 200 ms poll lets the loop check the deadline even while the server stays silent.
    if (poll(&ready, 1, 200) <= 0) continue;
    char c[16];
    ssize_t n = read(fd, c, sizeof c);
    // A read of 0 means the server closed its end or died before it gave a number.
    if (n <= 0) break;
    text.append(c, size_t(n));
  }
  // atoi reads the leading digits, so "3\n" gives 3.
  return text.empty() ? -1 : std::atoi(text.c_str());
}

}  // namespace

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  // Using <= gives a trailing ':' a final empty entry. Empty entries are skipped by end > start,
  // so "/a::/b" checks only /a/Xvfb and /b/Xvfb.
  for (size_t start = 0; start <= directories.size();) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string candidate = directories.substr(start, end - start) + "/Xvfb";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

pid_t StartXvfb(const std::string& xvfb, const std::vector<std::string>& arguments, int waitSeconds,
                int* display) {
  *display = -1;
  int numberPipe[2];
  if (pipe(numberPipe) != 0) return -1;
  pid_t server = fork();
  if (server == 0) ExecServer(xvfb, arguments, numberPipe);
  // With its own write end closed, the parent sees end of file once the child exits.
  close(numberPipe[1]);
  if (server > 0) *display = ReadDisplayNumber(numberPipe[0], waitSeconds);
  close(numberPipe[0]);
  return server;
}

bool WriteXlibLeakSuppressions(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  std::fputs("leak:libX11.so\n", file);
  return std::fclose(file) == 0;
}

}  // namespace players
