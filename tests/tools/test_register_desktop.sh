#!/usr/bin/env bash
# The desktop registration of `make run`: the program becomes the default
# opener of command files, and of nothing else; with and without xdg-mime.
set -uo pipefail
register=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL ($1): $2" >&2; failures=$((failures + 1)); }

# Tools for a desktop without xdg-mime and the database updaters.
bare="$root/bare-bin"
mkdir -p "$bare"
for tool in bash mkdir cp realpath awk mv touch dirname cat env; do
  ln -s "$(command -v "$tool")" "$bare/$tool"
done

for road in xdg-mime by-hand; do
  home="$root/$road"
  export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
  mkdir -p "$XDG_CONFIG_HOME" "$home/my programs"
  program="$home/my programs/archivon\"desk"
  : > "$program"
  printf '%s\n' '[Default Applications]' 'text/plain=editor.desktop' \
    'application/x-archivon-command=old.desktop' '' '[Added Associations]' 'text/plain=editor.desktop;' \
    > "$XDG_CONFIG_HOME/mimeapps.list"
  if [ "$road" = by-hand ]; then
    PATH="$bare" "$register" "$program" "$home/odbc.ini" || fail "$road" "the registration failed"
  else
    command -v xdg-mime >/dev/null || { fail "$road" "xdg-mime is missing (xdg-utils)"; continue; }
    "$register" "$program" || fail "$road" "the registration failed"
  fi
  list="$XDG_CONFIG_HOME/mimeapps.list"
  [ "$(grep -c '^application/x-archivon-command=archivondesk.desktop$' "$list")" = 1 ] \
    || fail "$road" "the program is not the one default of command files: $(cat "$list")"
  grep -q 'old.desktop' "$list" && fail "$road" "the earlier default of command files stayed"
  [ "$(grep -c '^text/plain=editor.desktop' "$list")" = 2 ] || fail "$road" "another type's lines changed"
  entry="$XDG_DATA_HOME/applications/archivondesk.desktop"
  [ -f "$entry" ] || fail "$road" "no desktop entry"
  [ -f "$XDG_DATA_HOME/mime/packages/archivon-command.xml" ] || fail "$road" "no MIME type"
  expected="\"$home/my programs/archivon\\\\\"desk\" open=%f"
  grep -qF "$expected" "$entry" || fail "$road" "the entry does not start the program: $(grep Exec "$entry")"
  if [ "$road" = by-hand ]; then
    grep -qF "env \"ODBCINI=$home/odbc.ini\"" "$entry" || fail "$road" "the entry does not name the data sources"
  fi
done
[ "$failures" = 0 ] && echo "PASS: the registration of command files"
exit "$failures"
