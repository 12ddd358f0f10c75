#!/usr/bin/env bash
# The reversal of a table of dialogues walked through in headless Chromium
# by page_walk.js: the example, rejections of both kinds, self-loops, a
# vertex of in-degree 3 whose sources were added out of order, and a graph
# with no edges at all. Another script of page_walk.js's arguments may take
# the same pages, with arguments of its own before them: predict mode's
# does.
#
# Usage: page_walk.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE [SCRIPT [ARGUMENT]...]
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE [SCRIPT [ARGUMENT]...]" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4
script=${5:-$(dirname "$0")/page_walk.js}
shift $(($# < 5 ? $# : 5))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dialogues=(
    "example:5 0 1 1 2 2 3 3 4 -1 -1"
    "rejections:4 0 1 9 1 0 1 1 2 2 7 1 0 -1 -1"
    "self-loops:3 0 0 1 1 0 1 2 2 -1 -1"
    "in-degree-3:5 3 0 4 1 1 0 2 0 4 0 0 2 -1 -1"
    "no-edges:3 -1 -1"
)
arguments=()
for dialogue in "${dialogues[@]}"; do
    name=${dialogue%%:*}
    echo "${dialogue#*:}" | "$program" >"$work/$name.txt"
    "$picture" -f html -o "$work/$name.html" "$work/$name.txt"
    arguments+=("$work/$name.html" "$work/$name.txt")
done
"$node" "$script" "$chromium" "$@" "${arguments[@]}"
