#!/usr/bin/env bash
# The page of a dialogue with pairs of every kind, checked by axe-core
# (installed from the npm registry by npm ci, from the lock file beside this
# script, into WORK_DIR) through page_accessibility.js.
#
# Usage: page_accessibility.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE NPM WORK_DIR
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE NPM WORK_DIR" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4 npm=$5 axe=$6
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$axe"
cp "$here/accessibility/package.json" "$here/accessibility/package-lock.json" "$axe/"
(cd "$axe" && "$npm" ci --no-audit --no-fund --prefer-offline --loglevel=error >/dev/null)

# Pairs 1-3 added, 4 out of bounds, 5 added, 6 a duplicate; 5 edges.
echo 5 0 1 1 2 2 3 7 2 3 4 0 1 -1 -1 | "$program" >"$work/t.txt"
"$picture" -o "$work/page.html" "$work/t.txt"
"$node" "$here/page_accessibility.js" "$chromium" "$axe" "$work/page.html"
