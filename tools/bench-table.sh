#!/usr/bin/env bash
# The summary table at the end of `make bench`: every line the benchmarks
# reported (bench/BenchReport.h), one to a row, with its figure, reference,
# ratio, goal, floor and verdict, then the count of each verdict. The
# arguments after the report name the benchmarks that were to report, as
# engine:benchmark; one that reported nothing (it failed or did not run) is
# listed as such.
set -uo pipefail
report=${1:?usage: bench-table.sh REPORT [engine:benchmark ...]}
shift
rows=""
[ -f "$report" ] && rows=$(cat "$report")
for expected in "$@"; do
  engine=${expected%%:*}
  benchmark=${expected#*:}
  if ! printf '%s\n' "$rows" | awk -F'\t' -v e="$engine" -v b="$benchmark" \
      '$1 == e && $2 == b { found = 1 } END { exit !found }'; then
    rows+=$'\n'"$engine"$'\t'"$benchmark"$'\t(no figures: it failed or did not run)\t-\t-\t-\t-\t-\tNOT measured'
  fi
done
rows=$(printf '%s\n' "$rows" | sed '/^$/d')
echo
echo "Summary of the benchmarks. Figures are medians; ratio: figure / reference, the median of the samples"
echo "taken side by side where there are such; floor: what the engine alone needs for the same work (its"
echo "ratio to the reference in brackets); at floor: the floor itself misses the goal and the figure lies"
echo "within 1.5 times it."
echo
{
  printf 'engine\tbenchmark\tline\tfigure\treference\tratio\tgoal\tfloor\tverdict\n'
  [ -n "$rows" ] && printf '%s\n' "$rows"
} | column -t -s $'\t'
echo
printf '%s\n' "$rows" | awk -F'\t' 'NF { n[$9]++ } END { printf "%d met, %d at floor, %d NOT met, %d NOT measured\n",
  n["met"], n["at floor"], n["NOT met"], n["NOT measured"]; if (n["no goal"]) printf "(and %d lines without a goal)\n", n["no goal"] }'
