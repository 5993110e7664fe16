#!/usr/bin/env bash
# Checks every #include of the program's sources against the "may touch" table of
# ARCHITECTURE.md: a folder includes only itself and the folders its row names (in
# backticks; "the game" is game/ paddles/ rally/ ending/ options/, "each other" the row's own
# folders, "everything" anything), and the headers of an outside library (Qt, SDL, xcb,
# emscripten, GLib, libnice, libmosquitto, libsodium, miniupnpc, natpmp, FluidSynth) only
# where its row names it.
# Prints each include the table does not allow and exits 1 if there is one.
#   check-includes.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
[ -f ARCHITECTURE.md ] || { echo "check-includes: no ARCHITECTURE.md in $root" >&2; exit 2; }

# The table: "folders<TAB>allowed folders<TAB>libraries", one line a row.
rules=$(awk -F'|' '
  /^\| folder \| may touch \|/ { table = 1; next }
  table && /^\|---/ { next }
  table && !/^\|/ { exit }
  table {
    own = $2; may = $3
    folders = ""; allowed = ""; libs = ""
    while (match(own, /`[^`]*`/)) {
      folders = folders " " substr(own, RSTART + 1, RLENGTH - 2); own = substr(own, RSTART + RLENGTH)
    }
    if (may ~ /the game/) allowed = allowed " game/ paddles/ rally/ ending/ options/"
    if (may ~ /each other/) allowed = allowed " " folders
    if (may ~ /everything/) allowed = allowed " *"
    n = split("Qt SDL xcb emscripten GLib libnice GStreamer libmosquitto libsodium miniupnpc natpmp FluidSynth", known, " ")
    for (i = 1; i <= n; i++)
      if (may ~ ("(^|[^A-Za-z])" known[i] "([^A-Za-z]|$)")) libs = libs " " known[i]
    if (may ~ /everything/) libs = libs " Qt SDL xcb GLib libnice GStreamer libmosquitto libsodium miniupnpc natpmp FluidSynth"
    while (match(may, /`[^`]*\/`/)) {
      allowed = allowed " " substr(may, RSTART + 1, RLENGTH - 2); may = substr(may, RSTART + RLENGTH)
    }
    gsub(/ +/, " ", folders); gsub(/ +/, " ", allowed); gsub(/ +/, " ", libs)
    print folders "\t" allowed "\t" libs
  }' ARCHITECTURE.md)
[ -n "$rules" ] || { echo "check-includes: no \"may touch\" table in ARCHITECTURE.md" >&2; exit 2; }

# Every source file outside the tests, the bench and the tools, with its includes.
git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^\(tests\|bench\|tools\)/' >/tmp/check-includes.$$ ||
  find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | grep -v '^\(tests\|bench\|tools\|build[^/]*\)/' >/tmp/check-includes.$$
trap 'rm -f /tmp/check-includes.$$' EXIT
# One pass over every include ("file:#include ..."), the table given first: no process per
# file.
bad=0
{
  printf '%s\n' "$rules" | sed 's/^/R\t/'
  xargs -r -d '\n' grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' </tmp/check-includes.$$ |
    sed 's/^/I\t/' || true
  sed 's/^/F\t/' </tmp/check-includes.$$
} | awk -F'\t' '
  $1 == "R" { nrows++; own[nrows] = $2; allowed[nrows] = " " $3 " "; libs[nrows] = " " $4 " "; next }
  # The row of a folder: the longest folder of a row that holds it; home, that folder.
  function row(dir,    r, n, f, i, best) {
    if (dir in rowOf) return rowOf[dir]
    rowOf[dir] = 0; best = 0
    for (r = 1; r <= nrows; r++) {
      n = split(own[r], f, " ")
      for (i = 1; i <= n; i++)
        if (index(dir, f[i]) == 1 && length(f[i]) > best) { best = length(f[i]); rowOf[dir] = r; homeOf[dir] = f[i] }
    }
    return rowOf[dir]
  }
  function folder(file) { sub(/[^\/]*$/, "", file); return file }
  $1 == "F" {
    if (!row(folder($2))) { print $2 ": its folder has no row in the table"; bad = 1 }
    next
  }
  $1 == "I" {
    line = substr($0, 3); colon = index(line, ":")
    file = substr(line, 1, colon - 1); dir = folder(file); r = row(dir)
    if (!r) next
    inc = substr(line, colon + 1)
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", inc)
    if (inc ~ /^"/) {
      match(inc, /^"[^"]*"/); path = substr(inc, 2, RLENGTH - 2)
      target = folder(path)
      if (target == homeOf[dir] || index(allowed[r], " * ") || index(allowed[r], " " target " ")) next
      print file ": includes \"" path "\" (" target " is not in its row)"; bad = 1
    } else {
      match(inc, /^<[^>]*>/); name = substr(inc, 1, RLENGTH)
      lib = ""
      if (name ~ /^<Q/) lib = "Qt"
      else if (name ~ /^<SDL/) lib = "SDL"
      else if (name ~ /^<xcb\//) lib = "xcb"
      else if (name ~ /^<emscripten/) lib = "emscripten"
      else if (name ~ /^<(glib|gio|gobject)/) lib = "GLib"
      else if (name ~ /^<(nice\/)?agent\.h>/) lib = "libnice"
      else if (name ~ /^<gst\//) lib = "GStreamer"
      else if (name ~ /^<mosquitto/) lib = "libmosquitto"
      else if (name ~ /^<sodium/) lib = "libsodium"
      else if (name ~ /^<miniupnpc/) lib = "miniupnpc"
      else if (name ~ /^<natpmp/) lib = "natpmp"
      else if (name ~ /^<fluidsynth/) lib = "FluidSynth"
      if (lib == "" || index(libs[r], " " lib " ")) next
      print file ": includes " name " (" lib " is not in its row)"; bad = 1
    }
  }
  END { exit bad }' || bad=1
[ "$bad" = 0 ] && echo "check-includes: every include is one its folder's row allows"
exit "$bad"
