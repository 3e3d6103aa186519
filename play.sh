#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and plays. With a display, the 3D client
# opens in a window and starts its own server (options: --lang en). Without one, or with
# --headless, the headless player plays seat 0 of a whole game of belote and prints it
# (options of scripts/play_game.sh: --lang en, --script tarot, --random --seed N, --summary).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
headless=0
args=()
for a in "$@"; do
  if [ "$a" = --headless ]; then headless=1; else args+=("$a"); fi
done
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCARDTABLE_TESTS=OFF -DCARDTABLE_BENCH=OFF
if [ "$headless" = 0 ] && [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/play_client.sh" "${args[@]+"${args[@]}"}"
fi
[ "$headless" = 1 ] || echo "play.sh: no display here (DISPLAY is not set), so the headless player plays instead" >&2
exec "$root/scripts/play_game.sh" "${args[@]+"${args[@]}"}"
