#!/usr/bin/env bash
# The page of a dialogue on 120 vertices, whose listing is far longer than
# its pane, with pairs whose sources, and then whose targets in the reversal,
# go up and down the listing; its views checked in headless Chromium by
# page_view.js.
#
# Usage: page_view.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "120 110 3 60 5 20 7 90 90 119 0 40 1 -1 -1" | "$program" >"$work/transcript.txt"
"$picture" -f html -o "$work/page.html" "$work/transcript.txt"
"$node" "$(dirname "$0")/page_view.js" "$chromium" "$work/page.html" "$work/transcript.txt"
