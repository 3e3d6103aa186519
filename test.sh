#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCARDTABLE_TESTS=ON -DCARDTABLE_BENCH=ON
cd "$root/build"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
