#!/usr/bin/env bash
# Plays one whole game with the headless player and prints it: starts the server of the game
# folder (default build/game) in a folder of its own with the language asked for, plays seat 0,
# then asks the server to quit.
#   scripts/play_game.sh [--lang fr|en] [--script belote] [headless_player options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(cd "${GAME_DIR:-$root/build/game}" && pwd)
port=2004  # the port the server program listens on
lang=fr
script=belote
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --lang) lang=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
for f in server headless_player "server_listscripts_$lang.txt" games; do
  [ -e "$game/$f" ] || { echo "play_game.sh: $game/$f is missing (build first)" >&2; exit 2; }
done

table=$(mktemp -d)
printf '[Game]\r\nLang=%s\r\n[Path]\r\nGamePath=%s/user\r\n' "$lang" "$table" > "$table/game.ini"
ln -s "$game/games" "$game/server_listscripts_$lang.txt" "$table/"
token=$(sed -n 's/.*LaunchToken\[\] = "\(.*\)";.*/\1/p' "$root/common/launch_token.h")

# A server left from an earlier run would answer in place of ours.
"$game/headless_player" --quit-server --port "$port" >/dev/null 2>&1 || true
(cd "$table" && exec "$game/server" "$token") &
server=$!
cleanup() {
  "$game/headless_player" --quit-server --port "$port" >/dev/null 2>&1 || kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$table"
}
trap cleanup EXIT
rc=0
"$game/headless_player" --port "$port" --script "$script" "${args[@]}" || rc=$?
exit $rc
