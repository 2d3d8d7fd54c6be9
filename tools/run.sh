#!/usr/bin/env bash
# Starts the main program of a build. When no database is configured next
# to it, a sample office is made first (a new SQLite database, a document
# folder and the INI file that names them); a database that exists is
# never touched. Arguments after the build folder go to the program.
set -euo pipefail
build=${1:-build}
shift || true
program="$build/bin/archivondesk"
seed="$build/tools/seed/archivon-seed"
for f in "$program" "$seed"; do
  [ -x "$f" ] || { echo "$f is missing; build first (make build)." >&2; exit 1; }
done
"$seed" "$program"
exec "$program" "$@"
