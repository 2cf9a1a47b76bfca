#!/usr/bin/env bash
# Replays every seed of every fuzz target once, in the sanitizer tree, and
# prints the slowest seed of each target with its time in milliseconds
# (libFuzzer's own per-input time, without the process start-up). The CI
# fuzz runs give each input a timeout; a seed near it fails a busy machine.
#
# usage: scripts/fuzz-seed-times.sh [sanitizer tree] [target name regex]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-"$root/build-san"}
only=${2:-.}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

printf '%-24s %6s %8s  %s\n' target seeds slowest_ms seed
status=0
for corpus in "$root"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  [[ $name =~ $only ]] || continue
  binary="$tree/fuzz/fuzz_$name"
  if [ ! -x "$binary" ]; then
    printf '%-24s %s\n' "$name" "(not built)"
    continue
  fi
  seeds=("$corpus"*)
  log=$(mktemp)
  # Files (not a directory) make libFuzzer run each once and report its time.
  if ! "$binary" -timeout=60 -rss_limit_mb=2048 "${seeds[@]}" >"$log" 2>&1; then
    printf '%-24s failed: see below\n' "$name"
    tail -n 30 "$log"
    status=1
  fi
  awk -v name="$name" -v count="${#seeds[@]}" '
    /^Executed .* in [0-9]+ ms$/ {
      ms = $(NF - 1); file = $2
      if (ms + 0 >= worst + 0) { worst = ms; slowest = file }
    }
    END {
      n = split(slowest, parts, "/")
      printf "%-24s %6d %8d  %s\n", name, count, worst, parts[n]
    }' "$log"
  rm -f "$log"
done
exit $status
