#!/usr/bin/env bash
# The programs built hardened (the default) and not (-DGRAPH_HARDEN=OFF),
# side by side in one run: graph-reversal writing a large transcript, and
# graph-picture reading it into DOT, SVG and the page. Runs alternate between
# the two builds, RUNS times each (11 by default), the first of each pair
# swapped from round to round; medians and the ratio hardened / plain are
# printed. Then valgrind's callgrind counts the
# instructions of each on a smaller input, a figure that the machine's load
# does not move.
#
# Usage: bash bench/hardening.sh [vertices] [pairs]   (400 and 4000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
vertices=${1:-400}
pairs=${2:-4000}
runs=${RUNS:-11}
work=build-hardening
builds=(hardened plain)

declare -A harden=([hardened]=ON [plain]=OFF)
for b in "${builds[@]}"; do
    cmake -S . -B "$work/$b" -DBUILD_TESTING=OFF -DGRAPH_HARDEN="${harden[$b]}" >/dev/null
    cmake --build "$work/$b" -j "$(nproc)" --target graph-reversal graph-picture >/dev/null
done
# The two builds differ as they should: only the hardened one binds at start.
readelf -d "$work/hardened/graph-reversal" | grep -q BIND_NOW
! readelf -d "$work/plain/graph-reversal" | grep -q BIND_NOW

bash bench/dialogue.sh "$vertices" "$pairs" >"$work/dialogue.in"
"$work/plain/graph-reversal" <"$work/dialogue.in" >"$work/transcript.txt"
echo "transcript: $vertices vertices, $pairs pairs, $(wc -c <"$work/transcript.txt") bytes"

# Runs command $1 of build $2.
run() {
    local dir=$work/$2
    case $1 in
    reversal) "$dir/graph-reversal" <"$work/dialogue.in" >"$work/out.txt" ;;
    dot | svg | html) "$dir/picture/graph-picture" -f "$1" -o "$work/out.$1" "$work/transcript.txt" ;;
    esac
}
commands=(reversal dot svg html)

# The same output from both builds.
for c in "${commands[@]}"; do
    run "$c" hardened && cp "$work/out.${c/reversal/txt}" "$work/first"
    run "$c" plain && cmp -s "$work/first" "$work/out.${c/reversal/txt}" ||
        { echo "$c: the builds write different output" >&2; exit 1; }
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

rm -f "$work"/*.ms
# Each round swaps which build goes first, so that neither always follows the other.
for ((i = 0; i < runs; i++)); do
    order=("${builds[@]}")
    [ $((i % 2)) -eq 0 ] || order=("${builds[1]}" "${builds[0]}")
    for c in "${commands[@]}"; do
        for b in "${order[@]}"; do milliseconds run "$c" "$b" >>"$work/$c.$b.ms"; done
    done
done
for c in "${commands[@]}"; do
    hardened=$(median <"$work/$c.hardened.ms")
    plain=$(median <"$work/$c.plain.ms")
    echo "$c: hardened $hardened ms, plain $plain ms, ratio $(ratio "$hardened" "$plain") (medians of $runs)"
done

# Instructions, counted by callgrind, on a tenth of the pairs.
if command -v valgrind >/dev/null; then
    bash bench/dialogue.sh "$vertices" "$((pairs / 10))" >"$work/small.in"
    "$work/plain/graph-reversal" <"$work/small.in" >"$work/small.txt"
    instructions() {
        # graph-picture's children, forked to draw, count too.
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            awk '/Collected :/ { sum += $NF } END { print sum }'
    }
    declare -A counts
    for c in "${commands[@]}"; do
        for b in "${builds[@]}"; do
            dir=$work/$b
            case $c in
            reversal) counts[$b]=$(instructions "$dir/graph-reversal" <"$work/small.in") ;;
            *) counts[$b]=$(instructions "$dir/picture/graph-picture" -f "$c" -o "$work/small.$c" "$work/small.txt") ;;
            esac
        done
        echo "$c, $((pairs / 10)) pairs: hardened ${counts[hardened]} instructions, plain ${counts[plain]}," \
            "ratio $(ratio "${counts[hardened]}" "${counts[plain]}")"
    done
fi
