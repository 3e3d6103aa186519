#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and plays a whole game of belote:
# the server runs in the game folder and the headless player plays seat 0, printing the game.
# Arguments go to scripts/play_game.sh (for example --lang en, --script tarot).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCARDTABLE_TESTS=OFF -DCARDTABLE_BENCH=OFF
exec "$root/scripts/play_game.sh" "$@"
