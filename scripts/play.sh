#!/usr/bin/env bash
# Plays the demo game with player-windows. With a display that answers it
# opens a window (closing it or Esc quits). Without one (no DISPLAY, or one
# whose server is gone) it plays headless in a virtual X display for a few
# seconds, then writes a screenshot and names it.
#
# usage: scripts/play.sh <build dir> [seconds]
set -euo pipefail

BUILD_DIR=${1:-build}
SECONDS_TO_PLAY=${2:-4}
PLAYER="$BUILD_DIR/players/player-windows"
GAME="$(cd "$BUILD_DIR/demo" && pwd)/demo.dat"
SHOT="$(cd "$BUILD_DIR" && pwd)/play-screenshot.png"

# True when DISPLAY names a display whose server answers. Without xdpyinfo a
# local display counts when its socket exists.
display_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
    return
  fi
  case "$DISPLAY" in
    :*)
      local number=${DISPLAY#:}
      number=${number%%.*}
      [ -S "/tmp/.X11-unix/X$number" ]
      ;;
    *) return 0 ;;
  esac
}

if display_answers; then
  exec "$PLAYER" "$GAME"
fi
if [ -n "${DISPLAY:-}" ]; then
  echo "The display $DISPLAY does not answer: playing the demo headless for $SECONDS_TO_PLAY seconds..."
else
  echo "No display: playing the demo headless for $SECONDS_TO_PLAY seconds..."
fi

# Headless: the virtual display keeps its framebuffer in a file, which is the
# screenshot's source.
FRAMEBUFFER_DIR=$(mktemp -d)
trap 'rm -rf "$FRAMEBUFFER_DIR"' EXIT
export PLAYER GAME SECONDS_TO_PLAY FRAMEBUFFER_DIR
play_headless() {
  xvfb-run -n "$1" -s "-screen 0 640x480x24 -fbdir $FRAMEBUFFER_DIR" bash -c '
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$PLAYER" "$GAME" &
    player=$!
    sleep "$SECONDS_TO_PLAY"
    cp "$FRAMEBUFFER_DIR/Xvfb_screen0" "$FRAMEBUFFER_DIR/shot.xwd"
    kill -TERM "$player" 2>/dev/null || true
    wait "$player"'
}
# Other programs may use virtual displays too: a few numbers are tried.
for attempt in 1 2 3 4 5; do
  display=$(( 200 + (RANDOM % 600) ))
  [ -e "/tmp/.X${display}-lock" ] && continue
  if play_headless "$display" && [ -s "$FRAMEBUFFER_DIR/shot.xwd" ]; then
    python3 "$(dirname "$0")/screen_dump.py" "$FRAMEBUFFER_DIR/shot.xwd" "$SHOT" 320 240
    echo "Played the demo headless for $SECONDS_TO_PLAY seconds."
    echo "Screenshot: $SHOT"
    exit 0
  fi
done
echo "The demo could not be played headless (see the messages above)." >&2
exit 1
