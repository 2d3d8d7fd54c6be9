#!/usr/bin/env bash
# Starts the main program of a build. When no database is configured next
# to it, a sample office is made first (a new SQLite database, a document
# folder and the INI file that names them); a database that exists is
# never touched. The program is made the user's opener of ".edf" command
# files (a desktop entry and a MIME type under ~/.local/share); a desktop
# without the tools for that does not stop the run. The automation library
# is installed where other programs find it (tools/install.sh), and the
# office add-in into the user's office suite. Arguments
# after the build folder go to the program.
set -euo pipefail
build=${1:-build}
shift || true
program="$build/bin/archivondesk"
seed="$build/tools/seed/archivon-seed"
for f in "$program" "$seed"; do
  [ -x "$f" ] || { echo "$f is missing; build first (make build)." >&2; exit 1; }
done

# The program's path as one argument of a desktop entry's Exec line.
exec_argument() {
  local path=$1
  path=${path//\\/\\\\\\\\}
  path=${path//\"/\\\\\"}
  path=${path//\`/\\\\\`}
  path=${path//\$/\\\\\$}
  path=${path//%/%%}
  printf '"%s"' "$path"
}

install_desktop_entry() {
  local templates data entry
  templates="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src/app/desktop" && pwd)"
  data="${XDG_DATA_HOME:-$HOME/.local/share}"
  mkdir -p "$data/applications" "$data/mime/packages" || return 1
  entry="$(<"$templates/archivondesk.desktop.in")" || return 1
  printf '%s\n' "${entry//@PROGRAM@/"$(exec_argument "$(realpath "$program")")"}" \
    > "$data/applications/archivondesk.desktop" || return 1
  cp "$templates/archivon-command.xml" "$data/mime/packages/archivon-command.xml" || return 1
  if command -v update-mime-database >/dev/null; then
    update-mime-database "$data/mime" >/dev/null 2>&1 || true
  fi
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$data/applications" >/dev/null 2>&1 || true
  fi
}
install_desktop_entry || echo "The desktop entry for .edf files could not be installed; the program starts anyway." >&2
"$(dirname "${BASH_SOURCE[0]}")/install.sh" "$build" "${PREFIX:-}" \
  || echo "The automation library could not be installed; the program starts anyway." >&2

# The office suite's "Archivon" button: the add-in's extension installed
# for the user (it takes effect when the suite starts next).
addin="$build/bin/archivonaddin"
if [ -x "$addin" ] && command -v unopkg >/dev/null; then
  "$addin" register LibreOffice \
    || echo "The office add-in could not be installed; the program starts anyway." >&2
fi

"$seed" "$program"
exec "$program" "$@"
