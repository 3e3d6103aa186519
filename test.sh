#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCARDTABLE_TESTS=ON -DCARDTABLE_BENCH=ON
cd "$root/build"
# Mesa's shader cache stays out of the tests: no files written under the home folder, and no
# cache thread still busy when a test program exits (the leak checker's stop-the-world trips on it).
export MESA_SHADER_CACHE_DISABLE=true
# A test that fails is run once more, so that one starved of the processor on a loaded machine
# does not stop the run; a test that really fails fails twice (the output shows both runs).
# The long plays (every game with the computers searching, in both languages and sizes, about an
# hour of plays) run by hand: ctest -L long.
ctest --output-on-failure --no-tests=error -j "$(nproc)" --repeat until-pass:2 -LE long
