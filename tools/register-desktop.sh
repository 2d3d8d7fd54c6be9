#!/usr/bin/env bash
# register-desktop.sh <program> [<odbc.ini>]: makes the program the user's
# opener, and default opener, of ".edf" command files such as dossier
# shortcuts: a desktop entry and a MIME type under $XDG_DATA_HOME (or
# ~/.local/share), and the default of that one type in $XDG_CONFIG_HOME
# (or ~/.config)/mimeapps.list; no other type's default changes. With an
# odbc.ini the entry starts the program with ODBCINI naming it. Tools a
# desktop lacks (update-mime-database, update-desktop-database) are
# skipped.
set -euo pipefail
program=$1
odbcini=${2:-}
templates="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src/app/desktop" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
type=application/x-archivon-command

# One argument of a desktop entry's Exec line.
exec_argument() {
  local path=$1
  path=${path//\\/\\\\\\\\}
  path=${path//\"/\\\\\"}
  path=${path//\`/\\\\\`}
  path=${path//\$/\\\\\$}
  path=${path//%/%%}
  printf '"%s"' "$path"
}

mkdir -p "$data/applications" "$data/mime/packages" "$config"
entry="$(<"$templates/archivondesk.desktop.in")"
command="$(exec_argument "$(realpath "$program")")"
if [ -n "$odbcini" ]; then
  command="env $(exec_argument "ODBCINI=$odbcini") $command"
fi
printf '%s\n' "${entry//@PROGRAM@/"$command"}" > "$data/applications/archivondesk.desktop"
cp "$templates/archivon-command.xml" "$data/mime/packages/archivon-command.xml"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$data/mime" >/dev/null 2>&1 || true
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi

# The default opener of the one type. xdg-mime writes it where the
# desktop reads it; without xdg-mime the line is written into the
# [Default Applications] group of mimeapps.list by hand, every other line
# kept as it was.
if command -v xdg-mime >/dev/null; then
  XDG_CONFIG_HOME="$config" xdg-mime default archivondesk.desktop "$type"
else
  list="$config/mimeapps.list"
  touch "$list"
  awk -v type="$type" -v line="$type=archivondesk.desktop" '
    /^\[/ { if (group == "[Default Applications]" && !done) { print line; done = 1 } group = $0 }
    group == "[Default Applications]" && index($0, type "=") == 1 { next }
    { print }
    END {
      if (!done) {
        if (group != "[Default Applications]") print "[Default Applications]"
        print line
      }
    }' "$list" > "$list.new" && mv "$list.new" "$list"
fi
