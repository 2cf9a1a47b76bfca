#!/bin/bash
# The scratch folder of a fuzz target that works on files: a run that ends
# normally leaves none behind; a killed run leaves its own, which the next
# run removes when it starts; a run never takes the folder of one still
# going. Runs in a temporary folder of its own.
# Usage: scratch-folder-test.sh TARGET FOLDER-PREFIX SEED
set -u
target=$1
prefix=$2
seed=$3
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/tvk_scratch_test_XXXXXX") || exit 1
export TMPDIR
running=
cleanup() {
  if [ -n "$running" ]; then kill -9 "$running" 2>/dev/null; wait "$running" 2>/dev/null; fi
  rm -rf "$TMPDIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
folders() { (cd "$TMPDIR" && ls -d "$prefix"* 2>/dev/null); }
count() { folders | wc -l; }

# A fuzzing run in the background; returns once it has made its folder
# (it is then running inputs), with its folder's name in $made.
start_fuzzing() {
  local before=$(folders)
  mkdir -p "$TMPDIR/corpus"
  cp "$seed" "$TMPDIR/corpus/"
  "$target" -max_total_time=600 "$TMPDIR/corpus" >"$TMPDIR/fuzzing.log" 2>&1 &
  running=$!
  for _ in $(seq 1200); do
    made=$(folders | grep -vxF "$before" | head -1)
    [ -n "$made" ] && return 0
    kill -0 "$running" 2>/dev/null || fail "the fuzzing run ended early: $(tail -5 "$TMPDIR/fuzzing.log")"
    sleep 0.1
  done
  fail "the fuzzing run made no folder in 120 s"
}
kill_fuzzing() {
  kill -9 "$running"
  wait "$running" 2>/dev/null
  running=
}
run_once() { "$target" "$seed" >"$TMPDIR/run.log" 2>&1 || fail "a run on the seed failed: $(tail -5 "$TMPDIR/run.log")"; }

run_once
[ "$(count)" -eq 0 ] || fail "a run that ended normally left $(folders)"

start_fuzzing
killed=$made
kill_fuzzing
[ "$(folders)" = "$killed" ] || fail "a killed run left $(folders), not its own folder"

start_fuzzing
[ -d "$TMPDIR/$killed" ] && fail "a new run kept the killed run's folder $killed"
live=$made
run_once
[ -d "$TMPDIR/$live" ] || fail "a run removed the folder of a run still going"
[ "$(folders)" = "$live" ] || fail "left beside the running one: $(folders)"

kill_fuzzing
run_once
[ "$(count)" -eq 0 ] || fail "left after a killed run and a normal one: $(folders)"
echo "scratch folders: none left behind, none taken from a live run"
