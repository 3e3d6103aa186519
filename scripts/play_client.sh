#!/usr/bin/env bash
# Opens the 3D client in a window on this machine's display; the client starts its own server.
# The game folder (default build/game) is the working folder of both programs and holds the
# player's settings (config.ini), screenshots (captures/) and the language choice (game.ini).
#   scripts/play_client.sh [--lang fr|en]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(cd "${GAME_DIR:-$root/build/game}" && pwd)
lang=fr
while [ $# -gt 0 ]; do
  case "$1" in
    --lang) lang=$2; shift 2 ;;
    *) echo "play_client.sh: unknown option $1 (the client takes --lang fr|en)" >&2; exit 2 ;;
  esac
done
for f in Pelmora server data games "server_listscripts_$lang.txt"; do
  [ -e "$game/$f" ] || { echo "play_client.sh: $game/$f is missing (build first)" >&2; exit 2; }
done
printf '[Game]\r\nLang=%s\r\n[Path]\r\nGamePath=./\r\n' "$lang" > "$game/game.ini"
cd "$game"
exec ./Pelmora -windowed
