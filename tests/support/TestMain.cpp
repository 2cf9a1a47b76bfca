// Test entry point: every test runs SDL headless unless the caller chose a
// driver (for example a real window under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/LibraryAllocators.h"

int main(int argc, char** argv) {
  // As in the players: the media libraries allocate through the policy.
  BindLibraryAllocators();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
