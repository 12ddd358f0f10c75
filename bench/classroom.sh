#!/usr/bin/env bash
# graph-picture at the sizes of a class, side by side with Graphviz's own
# command line on the same graph after its reversal, which is neither routed,
# checked nor drawn twice: the runs alternate, and each figure is a median.
# With BEFORE set to another graph-picture (an older build, say), that one is
# timed in the same runs.
#
# Usage: bash bench/classroom.sh   RUNS=11 for more runs (5 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
source bench/programs.sh
source bench/timing.sh
work=build-bench/classroom
mkdir -p "$work"
# One number over another, to two places; the median of a command's times.
times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { median <"$work/$1.ms"; }
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

for size in "10 20" "30 60" "60 150"; do
    set -- $size
    bash bench/dialogue.sh "$1" "$2" | "$program" >"$work/t.txt"
    "$picture" -f dot -o "$work/both.dot" "$work/t.txt"
    # The graph after the reversal, alone.
    sed -n '/^digraph after/,$p' "$work/both.dot" >"$work/after.dot"
    declare -A commands=(
        [svg]="$picture -f svg -o $work/p.svg $work/t.txt"
        [html]="$picture -f html -o $work/p.html $work/t.txt"
        [png]="$picture -f png -o $work/p.png $work/t.txt"
        [dot-Tsvg]="dot -Tsvg -o $work/d.svg $work/after.dot"
        [neato-Tsvg]="neato -Tsvg -o $work/n.svg $work/after.dot"
        [dot-Tpng]="dot -Tpng -o $work/d.png $work/after.dot"
    )
    if [ -n "${BEFORE:-}" ]; then
        commands[before-svg]="$BEFORE -f svg -o $work/b.svg $work/t.txt"
        commands[before-html]="$BEFORE -f html -o $work/b.html $work/t.txt"
        commands[before-png]="$BEFORE -f png -o $work/b.png $work/t.txt"
    fi
    for name in "${!commands[@]}"; do : >"$work/$name.ms"; done
    for ((i = 0; i < runs; i++)); do
        for name in "${!commands[@]}"; do
            # shellcheck disable=SC2086 # each command is split into its words
            milliseconds ${commands[$name]} 2>/dev/null >>"$work/$name.ms"
        done
    done
    line="$1/$2:"
    for name in svg html png before-svg before-html before-png dot-Tsvg neato-Tsvg dot-Tpng; do
        [ -f "$work/$name.ms" ] && [ -n "${commands[$name]:-}" ] &&
            line+=" $name $(median <"$work/$name.ms") ms;"
    done
    echo "$line"
    # Against the goal: the faster of dot and neato for svg and html, dot's
    # own png for png.
    fastest=$(($(ms dot-Tsvg) < $(ms neato-Tsvg) ? $(ms dot-Tsvg) : $(ms neato-Tsvg)))
    ratios="  times the faster of dot and neato: svg $(times "$(ms svg)" "$fastest"),"
    ratios+=" html $(times "$(ms html)" "$fastest")"
    [ -n "${BEFORE:-}" ] && ratios+=" (before: svg $(times "$(ms before-svg)" "$fastest"), html $(times "$(ms before-html)" "$fastest"))"
    ratios+="; png times dot -Tpng: $(times "$(ms png)" "$(ms dot-Tpng)")"
    [ -n "${BEFORE:-}" ] && ratios+=" (before: $(times "$(ms before-png)" "$(ms dot-Tpng)"))"
    echo "$ratios"
    echo "  png: $(file -b "$work/p.png" | cut -d, -f2) (dot -Tpng:$(file -b "$work/d.png" | cut -d, -f2))"
    unset commands
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
