#!/usr/bin/env bash
# The summary table at the end of `make bench`: every line the benchmarks
# reported (bench/BenchReport.h), one to a row, with its figure, reference,
# ratio, goal, floor, verdict and the load while it ran, then the count of
# each verdict and the lines that ran while the machine was busy (a load
# above BENCH_BUSY_LOAD, 2 unless told otherwise: the benchmark and its
# server make about one on a quiet machine). The arguments after the
# report name the benchmarks that were to report, as engine:benchmark; one
# that reported nothing (it failed or did not run) is listed as such.
set -uo pipefail
report=${1:?usage: bench-table.sh REPORT [engine:benchmark ...]}
shift
busy=${BENCH_BUSY_LOAD:-2}
rows=""
[ -f "$report" ] && rows=$(cat "$report")
for expected in "$@"; do
  engine=${expected%%:*}
  benchmark=${expected#*:}
  if ! printf '%s\n' "$rows" | awk -F'\t' -v e="$engine" -v b="$benchmark" \
      '$1 == e && $2 == b { found = 1 } END { exit !found }'; then
    rows+=$'\n'"$engine"$'\t'"$benchmark"$'\t(no figures: it failed or did not run)\t-\t-\t-\t-\t-\tNOT measured\t-'
  fi
done
rows=$(printf '%s\n' "$rows" | sed '/^$/d')
echo
echo "Summary of the benchmarks. Figures are medians; ratio: figure / reference, the median of the samples"
echo "taken side by side where there are such; floor: what the engine alone does for the same result (its"
echo "values made text where the grid shows text), never a step of the program, and its ratio to the reference"
echo "in brackets. A line above its goal is NOT met, except that a ratio to the engine's own work is at floor"
echo "when the floor itself misses the goal and the figure lies within 1.5 times it; a goal on a time of its"
echo "own and a \"no slower\" goal (the program against itself) are never at floor. load: the mean number of"
echo "tasks running or waiting on the disk while the line's work ran, the benchmark's own included."
echo
{
  printf 'engine\tbenchmark\tline\tfigure\treference\tratio\tgoal\tfloor\tverdict\tload\n'
  [ -n "$rows" ] && printf '%s\n' "$rows"
} | column -t -s $'\t'
echo
printf '%s\n' "$rows" | awk -F'\t' 'NF { n[$9]++ } END { printf "%d met, %d at floor, %d NOT met, %d NOT measured\n",
  n["met"], n["at floor"], n["NOT met"], n["NOT measured"]; if (n["no goal"]) printf "(and %d lines without a goal)\n", n["no goal"] }'
printf '%s\n' "$rows" | awk -F'\t' -v busy="$busy" '
  NF && $10 != "-" && $10 != "" && $10 + 0 > busy + 0 { lines[++n] = sprintf("  %s %s: %s (load %s)", $1, $2, $3, $10) }
  END {
    if (!n) { printf "Every line ran while the machine was quiet (load at most %s).\n", busy; exit }
    printf "%d %s while the machine was busy (load above %s): %s verdict may not hold on a quiet one.\n", n,
      n == 1 ? "line ran" : "lines ran", busy, n == 1 ? "its" : "their"
    for (i = 1; i <= n; ++i) print lines[i]
  }'
