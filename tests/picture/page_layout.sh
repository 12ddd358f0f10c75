#!/usr/bin/env bash
# The page of a dialogue of 7 vertices and 11 edges, laid out at several
# window sizes by page_layout.js (which leaves screenshots in OUT_DIR), and
# printed to PDF at a step of its reversal: one page that holds the
# caption, every vertex label of the drawing above the listing, both
# listings, and none of the controls.
#
# Usage: page_layout.sh GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE OUT_DIR
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 GRAPH_REVERSAL GRAPH_PICTURE CHROMIUM NODE OUT_DIR" >&2; exit 2; }
program=$1 picture=$2 chromium=$3 node=$4 out=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "page_layout: $*" >&2; exit 1; }

echo 7 0 1 0 2 1 3 2 3 3 4 4 5 5 6 6 0 2 5 1 6 3 0 -1 -1 | "$program" >"$work/t.txt"
"$picture" -o "$work/page.html" "$work/t.txt"
mkdir -p "$out"
"$node" "$(dirname "$0")/page_layout.js" "$chromium" "$work/page.html" 11 "$out"

# Step 14 turns the second edge, 0 -> 2.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
timeout 60 "$chromium" --headless --disable-gpu "${sandbox[@]}" --no-first-run \
    --user-data-dir="$work/profile" --no-pdf-header-footer --print-to-pdf="$work/step.pdf" \
    "file://$work/page.html#step=14" 2>/dev/null
[ "$(pdfinfo "$work/step.pdf" | awk '/^Pages:/ { print $2 }')" = 1 ] || fail "the print is not one page"
pdftotext -layout "$work/step.pdf" "$work/step.txt"
text=$(tr -s ' \n' ' ' <"$work/step.txt")
for want in "Reversal, edge 2 of 11: 0 -> 2 becomes 2 -> 0" "0 goes at the end of the list of 2" \
    "Adjacencies: All Vertices and their respective adj lists: 0-> 1, 2, 1-> 3, 6, 2-> 3, 5, 3-> 4, 0, 4-> 5, 5-> 6, 6-> 0," \
    "0-> 1-> 0, 2-> 0, 3-> 4-> 5-> 6->"; do
    [[ $text == *"$want"* ]] || fail "the print lacks \"$want\""
done
for control in Previous Play Next Skip Speed; do
    ! grep -q "$control" "$work/step.txt" || fail "the print shows the control $control"
done
# Every vertex label stands as a word of its own on the page between the
# legend (which ends "(red, dashed)") and the listing's header, wherever
# the print's text puts it in its order.
pdftotext -bbox "$work/step.pdf" "$work/step.bbox"
labels=$(awk '/<word/ {
        word = $0; sub(/.*">/, "", word); sub(/<.*/, "", word)
        y = $0; sub(/.*yMin="/, "", y); sub(/".*/, "", y); y += 0
        if (last == "(red," && word == "dashed)") top = y
        if (word == "Adjacencies:" && bottom == "") bottom = y
        if (word ~ /^[0-6]$/) { n++; words[n] = word; ys[n] = y }
        last = word
    } END {
        if (top == "" || bottom == "") { print 0; exit }
        for (i = 1; i <= n; i++) if (ys[i] > top && ys[i] < bottom) seen[words[i]] = 1
        for (w in seen) count++
        print count + 0
    }' "$work/step.bbox")
[ "$labels" = 7 ] || fail "the print's drawing shows $labels of the 7 vertex labels"
echo "page_layout: the print is one page with the caption, the drawing and both listings"
