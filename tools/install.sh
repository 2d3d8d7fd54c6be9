#!/usr/bin/env bash
# Installs the automation library of a build where a user's programs find
# it: the shared library, its C header and pkg-config file, and the
# archivoncomm command. The prefix is the second argument, else /usr/local
# when it can be written, else ~/.local (whose pkg-config folder a user then
# names in PKG_CONFIG_PATH). The library starts and reads the main program
# of this build; ARCHIVON_DESK in the environment names another.
set -euo pipefail
build=${1:-build}
prefix=${2:-}
[ -f "$build/cmake_install.cmake" ] || { echo "$build is not a build folder; build first (make build)." >&2; exit 1; }
if [ -z "$prefix" ]; then
  if [ -w /usr/local ] && { [ ! -e /usr/local/lib ] || [ -w /usr/local/lib ]; }; then
    prefix=/usr/local
  else
    prefix="$HOME/.local"
  fi
fi
cmake --install "$build" --prefix "$prefix" >/dev/null
# The loader's cache knows the new library at once.
if [ "$(id -u)" -eq 0 ] && command -v ldconfig >/dev/null; then
  ldconfig
fi
echo "The automation library is installed under $prefix (pkg-config archivoncomm, command archivoncomm)."
