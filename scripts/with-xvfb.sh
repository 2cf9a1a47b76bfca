#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private virtual X server (Xvfb with
# Mesa's software OpenGL). The server picks a free display number itself
# (-displayfd), so parallel runs never race for one, and it is stopped when
# the command ends. Without Xvfb the command runs as it is (OpenGL tests then
# skip with a message).
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb not found, running without a display" >&2
  exec "$@"
fi

fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension GLX \
  3>"$fifo_dir/display" >/dev/null 2>&1 &
server=$!
display=""
read -r -t 20 display <"$fifo_dir/display" || true
rm -rf "$fifo_dir"
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start, running without a display" >&2
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  unset DISPLAY
  exec "$@"
fi

# Tests that need OpenGL fail instead of skipping once a server is up.
DISPLAY=":$display" TVK_OPENGL_EXPECTED=1 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
