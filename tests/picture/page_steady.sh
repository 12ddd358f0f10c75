#!/usr/bin/env bash
# Pages of 6, 12, 20, 30 and 60 vertices, each with twice as many random
# pairs, walked step by step at four window sizes by page_steady.js.
#
# Usage: page_steady.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4 dialogue=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pages=()
for vertices in 6 12 20 30 60; do
    bash "$dialogue" "$vertices" $((2 * vertices)) | "$program" >"$work/$vertices.txt"
    "$picture" -f html -o "$work/$vertices-vertices.html" "$work/$vertices.txt"
    pages+=("$work/$vertices-vertices.html")
done
"$node" "$(dirname "$0")/page_steady.js" "$chromium" "${pages[@]}"
