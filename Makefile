# Top-level commands. `make play` builds the players and plays the demo game;
# `make tools` builds the command-line tools and the benchmarks.
# `make test` sets up a fresh machine, builds everything
# and runs the whole suite: a release build with benchmarks, then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs every
# fuzz target for a short, bounded time, then the music-loading thread tests
# in a ThreadSanitizer tree of their own.

JOBS ?= $(shell nproc)
BUILD_DIR ?= build
SAN_DIR ?= build-san
TSAN_DIR ?= build-tsan
FUZZ_SECONDS ?= 10

.PHONY: all deps build play tools test test-release test-sanitize test-threads clean

all: build

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVK_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds both players and the demo game, then plays the demo in a window (or,
# without a display, headless for a few seconds with a screenshot).
play: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVK_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target player-handheld player-windows demo-game
	bash scripts/play.sh $(BUILD_DIR)

# Builds the command-line tools (tvk-headless, tvk-script-runner) and the
# benchmarks in the release tree, without building or running the tests.
tools: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVK_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tvk-tools
	@echo "Tools built:"
	@echo "  $(BUILD_DIR)/tests/harness/tvk-headless"
	@echo "  $(BUILD_DIR)/tests/runner/tvk-script-runner"
	@echo "  $(BUILD_DIR)/bench/bench_*  (benchmarks)"

test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
	  -DTVK_SANITIZE=ON -DTVK_FUZZ=ON -DTVK_BENCH=OFF \
	  -DTVK_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(SAN_DIR) -j $(JOBS)
	cd $(SAN_DIR) && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test-threads: deps
	JOBS=$(JOBS) bash scripts/tsan-music.sh $(TSAN_DIR)

test: test-release test-sanitize test-threads

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(TSAN_DIR)
