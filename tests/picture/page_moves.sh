#!/usr/bin/env bash
# The page of a dialogue of 200 random pairs on 12 vertices, with rejected
# pairs put in at the edges of the blocks of edges and at the end, moved
# through in headless Chromium by page_moves.js.
#
# Usage: page_moves.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4 dialogue=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Line 1 is the count and line k+2 pair k: out of bounds as pairs 63 (the
# last of the first block) and 128 (the first of the third), and as the last.
bash "$dialogue" 12 200 |
    awk 'NR == 65 { print "12 0" } NR == 129 { print "0 12" } /^-1 -1$/ { print "15 15" } { print }' \
        >"$work/dialogue.in"
"$program" <"$work/dialogue.in" >"$work/transcript.txt"
"$picture" -f html -o "$work/page.html" "$work/transcript.txt"
"$node" "$(dirname "$0")/page_moves.js" "$chromium" "$work/page.html" "$work/transcript.txt"
