#!/usr/bin/env bash
# Builds the fuzz target of the command reader with clang's libFuzzer in its
# own build folder and runs it for FUZZ_SECONDS (600 unless told). Installs
# clang first when it is missing; never part of `make test`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-600}"
jobs="${JOBS:-2}"

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "clang with libFuzzer is missing; run as root or install clang first." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang >/dev/null
fi

CXX=clang++ cmake -S "$root/tools/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs"

# The corpus grows in the build folder; the checked-in seeds stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"
cd "$build"
./fuzz_CommandFile -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" "$build/corpus" "$root/tools/fuzz/corpus"
