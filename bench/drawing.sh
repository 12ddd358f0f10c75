#!/usr/bin/env bash
# The drawings by size: for random dialogues of 60 vertices and 150 pairs,
# 150 and 400, and 400 and 4,000, how many times an edge passes over a vertex
# it does not join and how many vertices overlap (bench/drawing_geometry.js),
# and the time of -f html (median of RUNS); then the peak memory and size of
# PNG and PDF at the limits, 2,000 vertices and 20,000 pairs.
#
# Usage: bash bench/drawing.sh   (RUNS=11 by default). Needs Node and GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}

source bench/programs.sh
source bench/timing.sh
work=build-bench/drawing
mkdir -p "$work"

for size in "60 150" "150 400" "400 4000"; do
    set -- $size
    name="$1-$2"
    bash bench/dialogue.sh "$1" "$2" | "$program" >"$work/$name.txt"
    "$picture" -f svg -o "$work/$name.svg" "$work/$name.txt"
    : >"$work/$name.ms"
    for ((i = 0; i < runs; i++)); do
        milliseconds "$picture" -f html -o "$work/$name.html" "$work/$name.txt" >>"$work/$name.ms"
    done
    echo "$1 vertices, $2 pairs: $(node bench/drawing_geometry.js "$work/$name.svg");" \
        "-f html $(median <"$work/$name.ms") ms (median of $runs)"
done

bash bench/dialogue.sh 2000 20000 | "$program" >"$work/limit.txt"
for format in png pdf; do
    /usr/bin/time -f "%M %e" -o "$work/rss" "$picture" -f "$format" -o "$work/limit.$format" \
        "$work/limit.txt"
    read -r kb seconds <"$work/rss"
    echo "2000 vertices, 20000 pairs, -f $format: peak $((kb / 1024)) MB, $seconds s," \
        "$(wc -c <"$work/limit.$format") bytes" \
        "$([ "$format" = png ] && file -b "$work/limit.png" | cut -d, -f2)"
done
