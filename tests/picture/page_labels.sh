#!/usr/bin/env bash
# A small graph of 6 vertices, the graphs of 20 and 30 vertices as rings and
# as random dialogues, random ones of the sizes of a class, 12, 30 and 60
# vertices, and a ring of 60, which a force-directed layout draws as one wide
# circle: their pages, measured in headless Chromium by page_labels.js at
# their last pair. The table of sizes is left in OUT_DIR.
#
# Usage: page_labels.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH OUT_DIR
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE DIALOGUE_SH OUT_DIR" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4 dialogue=$5 out=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A ring of n vertices with the chords given after it, as a dialogue.
ring() {
    local n=$1
    shift
    { echo "$n"; for ((v = 0; v < n; v++)); do echo "$v $(((v + 1) % n))"; done
      while [ $# -gt 1 ]; do echo "$1 $2"; shift 2; done; echo "-1 -1"; }
}

printf '%s\n' 6 "0 1" "0 2" "1 3" "2 3" "3 4" "4 5" "5 0" "1 4" "-1 -1" >"$work/six.in"
ring 20 >"$work/ring20.in"
ring 30 0 15 5 20 10 25 >"$work/ring30.in"
ring 60 >"$work/ring60.in"
bash "$dialogue" 20 35 >"$work/random20.in"
bash "$dialogue" 30 60 >"$work/random30.in"
bash "$dialogue" 12 25 >"$work/random12.in"
bash "$dialogue" 60 150 >"$work/random60.in"
pages=()
for name in six ring20 ring30 random20 random30 random12 random60 ring60; do
    "$program" <"$work/$name.in" >"$work/$name.txt"
    "$picture" -f html -o "$work/$name.html" "$work/$name.txt"
    vertices=$(head -n 1 "$work/$name.in")
    pairs=$(($(wc -l <"$work/$name.in") - 2))
    pages+=("$work/$name.html:$vertices:$pairs")
done
"$node" "$(dirname "$0")/page_labels.js" "$chromium" "$out" "${pages[@]}"
