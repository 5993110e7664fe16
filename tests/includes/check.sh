#!/usr/bin/env bash
# The include check on a small house of its own: it passes the allowed includes and names
# exactly the seven it must refuse (a floor reaching up, libraries its row does not name: a
# toolkit's, the network's, GLib's; the browser's library in the game, a folder inside another
# that is a floor of its own).
set -euo pipefail
script="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here"/. "$work"
rm -f "$work/check.sh"
rc=0
out=$(bash "$script" "$work") || rc=$?
[ "$rc" = 1 ] || { echo "exit $rc, not 1: $out" >&2; exit 1; }
expected='game/G.cpp: includes <emscripten.h> (emscripten is not in its row)
high/H.h: includes <glib.h> (GLib is not in its row)
high/sub/S.cpp: includes "high/H.h" (high/ is not in its row)
high/sub/S.cpp: includes <QWidget> (Qt is not in its row)
low/B.cpp: includes "game/G.h" (game/ is not in its row)
low/B.cpp: includes <SDL.h> (SDL is not in its row)
low/B.cpp: includes <mosquitto.h> (libmosquitto is not in its row)'
[ "$(printf '%s\n' "$out" | sort)" = "$expected" ] || { printf 'got:\n%s\nwanted:\n%s\n' "$out" "$expected" >&2; exit 1; }
echo "check-includes: the seven refused, the rest allowed"
