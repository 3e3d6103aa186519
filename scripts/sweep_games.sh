#!/usr/bin/env bash
# Random legal play over many whole games, outside the tests: a few servers of the game folder
# (default build/game) side by side, each on a port of its own in a folder of its own, half of
# them French and half English; on each, the headless player plays seat 0 with random legal
# cards and random bids, game after game, and checks every bid, card and score against its own
# rules. The computer seats play by their rules alone (no search), at the speed of the rules.
# Prints the games, deals and faults; keeps the transcript of each game with a fault.
#   scripts/sweep_games.sh [--script coinche] [--games 4000] [--jobs 4] [--seed 1] [--out DIR]
# (--games is per job; seeds run from --seed on, one per game.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(cd "${GAME_DIR:-$root/build/game}" && pwd)
script=coinche
games=4000
jobs=4
seed=1
out=$(mktemp -d)
while [ $# -gt 0 ]; do
  case "$1" in
    --script) script=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --out) out=$2; mkdir -p "$out"; shift 2 ;;
    *) echo "sweep_games.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for f in server headless_player games; do
  [ -e "$game/$f" ] || { echo "sweep_games.sh: $game/$f is missing (build first)" >&2; exit 2; }
done
token=$(sed -n 's/.*LaunchToken\[\] = "\(.*\)";.*/\1/p' "$root/common/launch_token.h")
base=$((20000 + $$ % 20000))

# One job: its server, then its games one after the other; a line per game in $out/job<N>.txt.
sweep_job() {
  local job=$1 lang=$2 port=$((base + $1)) table first
  table=$(mktemp -d)
  printf '[Game]\r\nLang=%s\r\n[Path]\r\nGamePath=%s/user\r\n' "$lang" "$table" > "$table/game.ini"
  ln -s "$game/games" "$game/server_listscripts_$lang.txt" "$table/"
  (cd "$table" && CARDTABLE_PORT=$port CARDTABLE_SEARCH_SAMPLES=0 exec "$game/server" "$token") >/dev/null 2>&1 &
  local server=$!
  first=$((seed + job * games))
  for ((s = first; s < first + games; s++)); do
    local rc=0
    "$game/headless_player" --port "$port" --script "$script" --random --seed "$s" > "$table/game.txt" 2>&1 || rc=$?
    echo "$lang seed $s rc $rc $(tail -1 "$table/game.txt")" >> "$out/job$job.txt"
    [ "$rc" = 0 ] || cp "$table/game.txt" "$out/fault_${lang}_$s.txt"
  done
  "$game/headless_player" --quit-server --port "$port" >/dev/null 2>&1 || kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$table"
}

pids=()
for ((j = 0; j < jobs; j++)); do
  lang=fr
  [ $((j % 2)) = 0 ] || lang=en
  sweep_job "$j" "$lang" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
# Each line ends "<script>: N deals, M card moves checked, totals ..., K faults".
cat "$out"/job*.txt | awk -v script="$script" -v out="$out" '
  { n++; for (i = 1; i <= NF; i++) if ($i == "deals,") d += $(i - 1); f += $(NF - 1); if ($5 != 0) bad++ }
  END { printf "%s: %d games, %d deals, %d faults, %d games not sound (transcripts in %s)\n", script, n, d, f, bad, out;
        exit (f > 0 || bad > 0) }'
