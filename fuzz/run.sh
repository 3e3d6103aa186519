#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz and runs each for a while, in parallel.
# Usage: fuzz/run.sh [seconds per target (default 300)] [jobs per target (default 1)]
# (eleven targets: mind the cores, each job takes one; FUZZ_TARGETS="png model" runs only those).
# Corpora grow in build-fuzz/corpus/<target>; crashes land in build-fuzz/findings/<target>.
# A game input may play the full cap of computer turns in a row at each step: slow under the
# sanitizers, hence its long timeout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
jobs=${2:-1}
build=$root/build-fuzz
"$root/scripts/setup.sh" clang libclang-rt-14-dev python3
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCARDTABLE_FUZZ=ON \
  -DCARDTABLE_TESTS=OFF -DCARDTABLE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${BUILD_JOBS:-6}"
python3 "$root/fuzz/seeds.py" "$build/seeds" "$build/game"
"$build/fuzz/make_seeds" "$build/seeds" >/dev/null
declare -A limits=(
  [inflate]="-max_len=65536 -timeout=10"
  [frame]="-max_len=16384 -timeout=10"
  [script]="-max_len=65536 -timeout=20 -dict=$root/fuzz/script.dict"
  [dispatcher]="-max_len=4096 -len_control=0 -timeout=60 -dict=$root/fuzz/dispatcher.dict"
  [game]="-max_len=32768 -timeout=120 -dict=$root/fuzz/script.dict"
  [png]="-max_len=65536 -timeout=20 -rss_limit_mb=4096 -dict=$root/fuzz/png.dict"
  [model]="-max_len=131072 -timeout=20 -rss_limit_mb=4096"
  [effect]="-max_len=32768 -timeout=20 -dict=$root/fuzz/effect.dict"
  [shader_asm]="-max_len=8192 -timeout=10 -dict=$root/fuzz/shader_asm.dict"
  [shader_script]="-max_len=16384 -timeout=20 -dict=$root/fuzz/shader_script.dict"
  [client_events]="-max_len=8192 -timeout=20 -dict=$root/fuzz/client_events.dict")
targets=${FUZZ_TARGETS:-"inflate frame script dispatcher game png model effect shader_asm shader_script client_events"}
pids=()
for target in $targets; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  (cd "$build/findings/$target" &&
   "$build/fuzz/fuzz_$target" ${limits[$target]} -max_total_time="$seconds" \
     -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
     "$build/corpus/$target" "$build/seeds/$target" >"$build/findings/$target/log.txt" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in $targets; do
  echo "== $target"; grep -h -E "stat::number_of_executed_units|ERROR|SUMMARY" "$build/findings/$target"/*.txt | sort | uniq -c | head
done
exit $status
