#!/usr/bin/env bash
# Checks every #include of the program's sources against the "may touch" table of
# ARCHITECTURE.md: a folder includes only itself and the folders its row names (in
# backticks; "the game" is game/ paddles/ rally/ ending/ options/, "each other" the row's own
# folders, "everything" anything), and Qt, SDL or xcb headers only where its row names them.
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
    if (may ~ /(^|[^A-Za-z])Qt([^A-Za-z]|$)/) libs = libs " Qt"
    if (may ~ /(^|[^A-Za-z])SDL([^A-Za-z]|$)/) libs = libs " SDL"
    if (may ~ /(^|[^A-Za-z])xcb([^A-Za-z]|$)/) libs = libs " xcb"
    if (may ~ /everything/) libs = libs " Qt SDL xcb"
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
bad=0
declare -A rows=()
while read -r file; do
  dir=${file%/*}/
  # The row of the file's folder: the longest folder of a row that holds it.
  if [ -z "${rows[$dir]+set}" ]; then
    rows[$dir]=$(printf '%s\n' "$rules" | awk -F'\t' -v d="$dir" '{
        n = split($1, f, " ")
        for (i = 1; i <= n; i++)
          if (index(d, f[i]) == 1 && length(f[i]) > best) { best = length(f[i]); line = $0 }
      } END { print line }')
  fi
  row=${rows[$dir]}
  if [ -z "$row" ]; then
    echo "$file: its folder has no row in the table"
    bad=1
    continue
  fi
  own=$(printf '%s' "$row" | cut -f1)
  allowed=$(printf '%s' "$row" | cut -f2)
  libs=$(printf '%s' "$row" | cut -f3)
  # The folder itself is the row folder that holds the file.
  home=$(printf '%s\n' $own | awk -v d="$dir" 'index(d, $0) == 1 && length($0) > length(h) { h = $0 } END { print h }')
  while read -r inc; do
    case "$inc" in
      \"*)
        path=${inc#\"}
        path=${path%\"}
        target=${path%/*}/
        [ "$target" = "$home" ] && continue
        case " $allowed " in *" * "* | *" $target "*) continue ;; esac
        echo "$file: includes \"$path\" ($target is not in its row)"
        bad=1
        ;;
      \<*)
        lib=
        case "$inc" in \<Q* ) lib=Qt ;; \<SDL* ) lib=SDL ;; \<xcb/*) lib=xcb ;; esac
        [ -z "$lib" ] && continue
        case " $libs " in *" $lib "*) continue ;; esac
        echo "$file: includes $inc ($lib is not in its row)"
        bad=1
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$file")
done </tmp/check-includes.$$
[ "$bad" = 0 ] && echo "check-includes: every include is one its folder's row allows"
exit "$bad"
