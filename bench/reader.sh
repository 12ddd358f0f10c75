#!/usr/bin/env bash
# The transcript reader's speed beside `wc -l` reading the same file, and its
# peak memory on transcripts whose length grows while the graph does not.
#
# Usage: bash bench/reader.sh [vertices] [pairs]   (1000 and 8000 by default)
#        RUNS=21 for more runs. Needs GNU time (/usr/bin/time) for memory.
set -euo pipefail
cd "$(dirname "$0")/.."
vertices=${1:-1000}
pairs=${2:-8000}
runs=${RUNS:-11}

source bench/programs.sh
source bench/timing.sh
work=build-bench/reader
mkdir -p "$work"

bash bench/dialogue.sh "$vertices" "$pairs" | "$program" >"$work/transcript.txt"
echo "transcript: $vertices vertices, $pairs pairs, $(wc -l <"$work/transcript.txt") lines," \
    "$(wc -c <"$work/transcript.txt") bytes"

seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# Side by side, alternating, on the file in the page cache.
cat "$work/transcript.txt" >/dev/null
: >"$work/wc.ms"
: >"$work/reader.ms"
for ((i = 0; i < runs; i++)); do
    seconds wc -l "$work/transcript.txt" >>"$work/wc.ms"
    seconds "$picture" -f dot -o /dev/null "$work/transcript.txt" >>"$work/reader.ms"
done
wcMs=$(median <"$work/wc.ms")
readerMs=$(median <"$work/reader.ms")
echo "wc -l: $wcMs ms; graph-picture -f dot -o /dev/null: $readerMs ms" \
    "($(awk -v a="$readerMs" -v b="$wcMs" 'BEGIN { printf "%.2f", a / b }') times; medians of $runs)"

# Peak memory: the transcript above; prompts' lines of 25,000 and of some
# 2.6 million retry texts; a count far over the limit of DOT, followed by a
# listing of that many vertices; and a copy with many ids typed ahead.
peak() {
    local label=$1
    shift
    /usr/bin/time -f "$label: %M KB peak, %e s, status %x" "$@" >/dev/null 2>"$work/time.txt" ||
        true
    tail -n 1 "$work/time.txt"
    head -n -1 "$work/time.txt" | sed 's/^/    /'  # what graph-picture said
}
(echo 3; yes x | head -25000; echo 0 1 -1 -1) | "$program" >"$work/retries.txt" || true
yes abc | head -c 10M | "$program" >"$work/letters.txt" || true
# Made as it is read, not kept: it would take 1.2 GB.
huge() {
    awk 'BEGIN { print "3"; print "-1 -1" }' | "$program" |
        sed 's/zero to 2 /zero to 99999999 /; s/between 0 and 2 /between 0 and 99999999 /' |
        head -n 7
    awk 'BEGIN { for (v = 0; v < 100000000; v++) print v "-> " }'
}
peak "the transcript above ($(wc -c <"$work/transcript.txt") bytes)" \
    "$picture" -f dot -o /dev/null "$work/transcript.txt"
peak "25,000 retry texts on one line ($(wc -c <"$work/retries.txt") bytes)" \
    "$picture" -f dot -o /dev/null "$work/retries.txt"
peak "10 MB of letters typed ($(wc -c <"$work/letters.txt") bytes)" \
    "$picture" -f dot -o /dev/null "$work/letters.txt"
peak "a count of 100,000,000 and its listing (1.2 GB, piped)" \
    "$picture" -f dot -o /dev/null <(huge 2>/dev/null)
# A copy of a terminal whose first prompt's pair is followed by 100 lines of
# 131,072 pairs each, typed ahead: the reader follows typed ids only up to a
# bound, so they cannot take memory without end.
{
    echo 3 | "$program" | sed -n '1,6 { s/? NOTE/? 3\nNOTE/; s/return): $/return): 0 1/; p }'
    awk 'BEGIN { for (k = 0; k < 100; k++) { for (i = 0; i < 131072; i++) printf "0 1 "; print "" } }'
} >"$work/typed-ahead.txt"
peak "26 million ids typed ahead in a copy ($(wc -c <"$work/typed-ahead.txt") bytes)" \
    "$picture" -f dot -o /dev/null "$work/typed-ahead.txt"
