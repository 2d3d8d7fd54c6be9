#!/usr/bin/env bash
# Runs the whole suite against a private MariaDB server on 127.0.0.1 that
# lives only as long as this script: a fresh data folder, a free port,
# lower_case_table_names=1 and utf8mb4. The server is stopped and its data
# removed whatever the tests do, so it never waits for its disk (no flushes,
# one shared table space: a new table is cheap). With
# ARCHIVON_TEST_MYSQL_DURABLE=1 (the benchmarks) it commits as an office's
# server does instead: its log flushed to the disk at every commit, its
# pages written through the doublewrite buffer, in the server's own default
# way. ARCHIVON_TEST_MYSQL_BUFFER_POOL sets its cache (64M unless told).
# Arguments after the build folder go to ctest, so that
# `tools/run-tests.sh build -R clsTable` runs a subset. JOBS limits how many
# test programs run at once (all cores when unset).
set -uo pipefail
build=${1:-build}
shift || true
root=$(mktemp -d /tmp/archivon-test.XXXXXX)
pid=""

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -rf "$root"
}
trap cleanup EXIT INT TERM

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_mariadb() {
  local user_opt=()
  [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
  mariadb-install-db --no-defaults --datadir="$root/data" "${user_opt[@]}" \
    --auth-root-authentication-method=normal --skip-test-db \
    --lower-case-table-names=1 >"$root/install.log" 2>&1 || { cat "$root/install.log" >&2; return 1; }
  local port
  for _ in $(seq 1 20); do
    port=$(( 20000 + RANDOM % 30000 ))
    port_in_use "$port" || break
  done
  local durability=(--innodb-flush-log-at-trx-commit=0 --innodb-flush-method=nosync --innodb-doublewrite=0)
  [ "${ARCHIVON_TEST_MYSQL_DURABLE:-0}" = 1 ] && durability=(--innodb-flush-log-at-trx-commit=1 --innodb-doublewrite=1)
  # Temporary tables of large sorts go to the server's own folder, not to
  # a /tmp that other programs fill.
  mkdir -p "$root/tmp"
  mariadbd --no-defaults --datadir="$root/data" "${user_opt[@]}" \
    --socket="$root/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
    --pid-file="$root/mysqld.pid" --log-error="$root/mysqld.err" --tmpdir="$root/tmp" \
    --lower-case-table-names=1 --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --skip-log-bin \
    --innodb-buffer-pool-size="${ARCHIVON_TEST_MYSQL_BUFFER_POOL:-64M}" --max-connections=500 --open-files-limit=4096 \
    "${durability[@]}" \
    --innodb-file-per-table=0 \
    >>"$root/mysqld.err" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    if mariadb --no-defaults --socket="$root/mysqld.sock" -uroot -e 'select 1' >/dev/null 2>&1; then
      mariadb --no-defaults --socket="$root/mysqld.sock" -uroot -e \
        "CREATE USER 'archivon'@'127.0.0.1' IDENTIFIED BY 'archivon';
         GRANT ALL PRIVILEGES ON *.* TO 'archivon'@'127.0.0.1' WITH GRANT OPTION;" || return 1
      export ARCHIVON_TEST_MYSQL_HOST=127.0.0.1 ARCHIVON_TEST_MYSQL_PORT=$port
      export ARCHIVON_TEST_MYSQL_USER=archivon ARCHIVON_TEST_MYSQL_PASSWORD=archivon
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$root/mysqld.err" >&2
  return 1
}

if ! start_mariadb; then
  echo "The MariaDB server for the tests did not start." >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
# The suite runs as a desktop session has it: a home of its own, no base
# folder named but the runtime folder, so that the state, settings, data and
# cache folders lie in their default places in that home (never the real
# home's). Each test program then gets a home and a runtime folder of its
# own in the same layout (tests/support/TestMain.cpp).
export HOME="$root/home" && mkdir -m 0700 -p "$HOME"
export XDG_RUNTIME_DIR="$root/runtime" && mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
unset XDG_STATE_HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
# The schema is built once per run and copied for every test database.
export ARCHIVON_TEST_TEMPLATES="$root/templates" && mkdir -p "$ARCHIVON_TEST_TEMPLATES"
cd "$build" && ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 "$@"
