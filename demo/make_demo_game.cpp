// Writes the demo game that `make play` plays: make-demo-game <path>.
#include <cstdio>

#include "tests/fixture/DemoGame.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <game file to write>\n", argv[0]);
    return 2;
  }
  if (!fixture::DemoGame().WriteTo(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("wrote %s\n", argv[1]);
  return 0;
}
