#!/usr/bin/env bash
# graph-picture on a big transcript, side by side with graph-reversal writing
# that transcript: the time of each (alternating runs, medians), the page's
# size, and peak memory as the transcript grows while the graph does not.
#
# Usage: bash bench/picture.sh [vertices] [pairs]   (400 and 4000 by default)
#        RUNS=21 for more runs. Needs GNU time (/usr/bin/time) for memory.
set -euo pipefail
cd "$(dirname "$0")/.."
vertices=${1:-400}
pairs=${2:-4000}
runs=${RUNS:-11}

source bench/programs.sh
source bench/timing.sh
work=build-bench/picture
mkdir -p "$work"

bash bench/dialogue.sh "$vertices" "$pairs" >"$work/dialogue.in"
"$program" <"$work/dialogue.in" >"$work/transcript.txt"
echo "transcript: $vertices vertices, $pairs pairs, $(wc -l <"$work/transcript.txt") lines," \
    "$(wc -c <"$work/transcript.txt") bytes"

seconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

: >"$work/program.ms"
: >"$work/page.ms"
: >"$work/svg.ms"
for ((i = 0; i < runs; i++)); do
    seconds sh -c "'$program' <'$work/dialogue.in' >'$work/again.txt'" >>"$work/program.ms"
    seconds "$picture" -f html -o "$work/page.html" "$work/transcript.txt" >>"$work/page.ms"
    seconds "$picture" -f svg -o "$work/picture.svg" "$work/transcript.txt" >>"$work/svg.ms"
done
programMs=$(median <"$work/program.ms")
pageMs=$(median <"$work/page.ms")
svgMs=$(median <"$work/svg.ms")
echo "graph-reversal writing it: $programMs ms; graph-picture -f html: $pageMs ms" \
    "($(awk -v a="$pageMs" -v b="$programMs" 'BEGIN { printf "%.2f", a / b }') times);" \
    "-f svg: $svgMs ms (medians of $runs)"
echo "page: $(wc -c <"$work/page.html") bytes; svg: $(wc -c <"$work/picture.svg") bytes"

# The same graph, with every pair entered once more: each repeat is rejected
# as a duplicate, so the transcript doubles and the graph stays as it was.
if [ -x /usr/bin/time ]; then
    { head -n -1 "$work/dialogue.in"; tail -n +2 "$work/dialogue.in"; } >"$work/twice.in"
    "$program" <"$work/twice.in" >"$work/twice.txt"
    for transcript in transcript twice; do
        for format in dot html; do
            /usr/bin/time -f "%M" -o "$work/rss" "$picture" -f "$format" -o "$work/out.$format" \
                "$work/$transcript.txt"
            echo "peak memory, -f $format, $(wc -c <"$work/$transcript.txt")-byte transcript:" \
                "$(cat "$work/rss") KB"
        done
    done
fi
