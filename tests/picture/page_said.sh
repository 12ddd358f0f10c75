#!/usr/bin/env bash
# The page of a dialogue with retries, both kinds of rejection and the
# reversal, checked by page_said.js for what it says at each step and does
# at each key.
#
# Usage: page_said.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '4\n0 1\nx 9\n1 2\n2 7\n0 1\n1 y\n3\nz\n-1 -1\n' | "$program" >"$work/said.txt"
"$picture" -f html -o "$work/said.html" "$work/said.txt"
"$node" "$(dirname "$0")/page_said.js" "$chromium" "$work/said.html" "$work/said.txt"
