#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and lays out the game folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCARDTABLE_TESTS=OFF -DCARDTABLE_BENCH=OFF
echo "Game folder: $root/build/game"
