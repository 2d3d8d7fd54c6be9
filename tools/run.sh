#!/usr/bin/env bash
# Starts the main program of a build. When no database is configured next
# to it, a sample office is made first (a new SQLite database, a document
# folder and the INI file that names them); a database that exists is
# never touched. The program is made the user's opener, and default
# opener, of ".edf" command files (a desktop entry, a MIME type and the
# default for that one type, under ~/.local/share and ~/.config); a
# desktop without the tools for that does not stop the run. The automation
# library is installed where other programs find it (tools/install.sh),
# and the office add-in into the user's office suite and mail program.
# Arguments after the build folder go to the program.
#
# MARIADB=<database> runs the sample office on a MariaDB database instead:
# the database is made when it is missing and filled only when it holds no
# table. Without MARIADB_SERVER it lives on a server of the build's own
# (build/mariadb), which runs while the program this run started runs.
# MARIADB_SERVER=<host>[:<port>], MARIADB_USER and MARIADB_PASSWORD name
# another server; it must run with lower_case_table_names=1 and utf8mb4.
set -euo pipefail
build=${1:-build}
shift || true
program="$build/bin/archivondesk"
seed="$build/tools/seed/archivon-seed"
for f in "$program" "$seed"; do
  [ -x "$f" ] || { echo "$f is missing; build first (make build)." >&2; exit 1; }
done

# The data sources the program is given in the MariaDB mode.
odbcini=""

install_desktop_entry() {
  "$(dirname "${BASH_SOURCE[0]}")/register-desktop.sh" "$program" "$odbcini"
}

install_library() {
  "$(dirname "${BASH_SOURCE[0]}")/install.sh" "$build" "${PREFIX:-}" \
    || echo "The automation library could not be installed; the program starts anyway." >&2
}

# The office suite's "Archivon" button: the add-in's extension installed
# for the user (it takes effect when the suite starts next); and the mail
# program's, with the add-in's native host, in the user's Thunderbird
# profiles (the program offers to enable it at its next start).
install_addin() {
  local addin="$build/bin/archivonaddin"
  [ -x "$addin" ] || return 0
  if command -v unopkg >/dev/null; then
    "$addin" register LibreOffice \
      || echo "The office add-in could not be installed; the program starts anyway." >&2
  fi
  if command -v thunderbird >/dev/null; then
    "$addin" register Thunderbird \
      || echo "The mail add-in could not be installed; the program starts anyway." >&2
  fi
}

# The build's own MariaDB server for the sample office: made once, then
# started when it does not run yet. server_pid is set only when this run
# started it, and only then does this run stop it again.
server_pid=""
socket=""
start_private_server() {
  local dir user_opt=()
  dir="$(realpath -m "$build")/mariadb"
  socket="$dir/mysqld.sock"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
  if mariadb --no-defaults --socket="$socket" -uroot -e 'select 1' >/dev/null 2>&1; then
    return 0
  fi
  if [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$dir/data" "${user_opt[@]}" \
      --auth-root-authentication-method=normal --skip-test-db \
      --lower-case-table-names=1 >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; return 1; }
  fi
  mariadbd --no-defaults --datadir="$dir/data" "${user_opt[@]}" \
    --socket="$socket" --skip-networking --pid-file="$dir/mysqld.pid" --log-error="$dir/mysqld.err" \
    --lower-case-table-names=1 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --skip-log-bin >>"$dir/mysqld.err" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 300); do
    if mariadb --no-defaults --socket="$socket" -uroot -e 'select 1' >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$dir/mysqld.err" >&2
  return 1
}

stop_private_server() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$server_pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
}

if [ -z "${MARIADB:-}" ]; then
  install_desktop_entry || echo "The desktop entry for .edf files could not be installed; the program starts anyway." >&2
  install_library
  install_addin
  "$seed" "$program"
  exec "$program" "$@"
fi

seed_args=(--mariadb "$MARIADB")
if [ -n "${MARIADB_SERVER:-}" ]; then
  seed_args+=(--server "$MARIADB_SERVER")
  [ -n "${MARIADB_USER:-}" ] && seed_args+=(--user "$MARIADB_USER")
  # The password reaches the seeding tool through its environment, never
  # its command line.
  export ARCHIVON_SEED_PASSWORD="${MARIADB_PASSWORD:-}"
else
  trap stop_private_server EXIT
  start_private_server || { echo "The MariaDB server of the sample office did not start." >&2; exit 1; }
  seed_args+=(--socket "$socket" --user root)
fi
odbcini="$(realpath -m "$build/bin/sample/odbc.ini")"
"$seed" "${seed_args[@]}" "$program"
unset ARCHIVON_SEED_PASSWORD
install_desktop_entry || echo "The desktop entry for .edf files could not be installed; the program starts anyway." >&2
install_library
install_addin
ODBCINI="$odbcini" "$program" "$@"
