#!/usr/bin/env bash
# graph-picture's slide deck at the sizes of a class, beside the page of the
# same dialogue: the runs alternate, and each figure is a median, with the
# deck's pages and the time each takes.
#
# Usage: bash bench/slides.sh   RUNS=11 for more runs (5 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
source bench/programs.sh
source bench/timing.sh
work=build-bench/slides
mkdir -p "$work"

for size in "10 20" "30 60" "60 150"; do
    set -- $size
    bash bench/dialogue.sh "$1" "$2" | "$program" >"$work/t.txt"
    : >"$work/slides.ms"
    : >"$work/html.ms"
    for ((i = 0; i < runs; i++)); do
        milliseconds "$picture" -f slides -o "$work/t.slides.pdf" "$work/t.txt" 2>/dev/null >>"$work/slides.ms"
        milliseconds "$picture" -f html -o "$work/t.html" "$work/t.txt" 2>/dev/null >>"$work/html.ms"
    done
    pages=$(pdfinfo "$work/t.slides.pdf" | awk '/^Pages:/ { print $2 }')
    slides=$(median <"$work/slides.ms")
    echo "$1/$2: slides $slides ms for $pages pages ($((slides / pages)) ms a page," \
        "$(($(stat -c %s "$work/t.slides.pdf") / 1024)) KiB); html $(median <"$work/html.ms") ms"
done
