#!/usr/bin/env bash
# Builds the controller's tests with ThreadSanitizer in a tree of their own
# (build-tsan, or the directory given) and runs the music-loading thread
# tests there: many requests from the main thread, loader threads, and the
# controller closing audio while they run. Any data race fails the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-"$root/build-tsan"}
jobs=${JOBS:-4}

CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DTVK_TSAN=ON -DTVK_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$tree" -j "$jobs" --target game_tests
SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt" \
  "$tree/tests/game/game_tests" --gtest_filter='MusicLoaderTest.*:DesktopMusicTest.*'
