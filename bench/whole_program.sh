#!/usr/bin/env bash
# Times the whole program on a large piped dialogue against its floor: the
# same output bytes written one line per write(2) by bench/line_floor.cpp.
# The stream floor, bench/stream_floor.cpp, writes the same lines through
# std::cout, each flushed: the least that any program on the console streams
# pays. A last yardstick is the program as it stood before its output was
# tuned (a formatted insertion per number, std::endl on streams synchronised
# with stdio), built from the project's history. Runs alternate, RUNS times each (11 by
# default), to /dev/null and to a file; medians and ratios are printed.
# (Into a pipe the figures swing with how the reader is scheduled.) Then strace checks that the output still reaches the system in
# the same writes as before the tuning, and /usr/bin/time reports peak memory.
#
# Usage: bash bench/whole_program.sh [vertices] [pairs]   (400 and 4000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
vertices=${1:-400}
pairs=${2:-4000}
runs=${RUNS:-11}
plainCommit=4140f50

cmake -S . -B build-bench -DGRAPH_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target graph-reversal line_floor stream_floor >/dev/null
work=build-bench/whole
mkdir -p "$work"
program=build-bench/graph-reversal
floor=build-bench/bench/line_floor
streamFloor=build-bench/bench/stream_floor

# A dialogue of random pairs, the same on every machine.
dialogue() { bash bench/dialogue.sh "$@"; }
dialogue "$vertices" "$pairs" >"$work/dialogue.in"
"$program" <"$work/dialogue.in" >"$work/expected.out"
echo "dialogue: $vertices vertices, $pairs pairs; output $(wc -l <"$work/expected.out") lines, $(wc -c <"$work/expected.out") bytes"

commands=(floor stream-floor program)
if git cat-file -e "$plainCommit^{commit}" 2>/dev/null; then
    mkdir -p "$work/plain"
    git show "$plainCommit:src/graph.h" >"$work/plain/graph.h"
    git show "$plainCommit:src/main.cpp" >"$work/plain/main.cpp"
    c++ -std=c++17 -O2 -g -I "$work/plain" "$work/plain/main.cpp" -o "$work/plain/graph-reversal"
    commands+=(plain)
fi

run() {
    case $1 in
    floor) "$floor" "$work/expected.out" ;;
    stream-floor) "$streamFloor" "$work/expected.out" ;;
    program) "$program" <"$work/dialogue.in" ;;
    plain) "$work/plain/graph-reversal" <"$work/dialogue.in" ;;
    esac
}

for c in "${commands[@]}"; do
    run "$c" | cmp -s - "$work/expected.out" || { echo "$c: output differs" >&2; exit 1; }
done
echo "output: byte-identical for ${commands[*]}"

# Milliseconds of wall time for one run of $1 into $2.
elapsed=0
timeOne() {
    local start end
    start=$(date +%s%N)
    case $2 in
    null) run "$1" >/dev/null ;;
    file) run "$1" >"$work/run.out" ;;
    esac
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000000))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for sink in null file; do
    rm -f "$work"/times.*
    for ((i = 0; i < runs; i++)); do
        for c in "${commands[@]}"; do
            timeOne "$c" "$sink"
            echo "$elapsed" >>"$work/times.$c"
        done
    done
    floorMs=$(median <"$work/times.floor")
    line="to $sink ($runs runs each): floor ${floorMs} ms"
    for c in "${commands[@]:1}"; do
        ms=$(median <"$work/times.$c")
        line+=", $c ${ms} ms ($(ratio "$ms" "$floorMs")x)"
    done
    echo "$line; program / stream-floor:" \
        "$(ratio "$(median <"$work/times.program")" "$(median <"$work/times.stream-floor")")"
done

# The same writes, cut at the same places, as the untuned program, whose
# std::endl on synchronised streams writes at every end of line and only
# there (and the prompts, which its reads flush).
if command -v strace >/dev/null && [[ " ${commands[*]} " == *" plain "* ]]; then
    dialogue 40 400 >"$work/small.in"
    strace -o "$work/trace.program" -e trace=write,writev -e signal=none -xx -s 1000000 \
        "$program" <"$work/small.in" >/dev/null
    strace -o "$work/trace.plain" -e trace=write,writev -e signal=none -xx -s 1000000 \
        "$work/plain/graph-reversal" <"$work/small.in" >/dev/null
    for c in program plain; do grep -v '^+++' "$work/trace.$c" >"$work/writes.$c"; done
    if cmp -s "$work/writes.program" "$work/writes.plain"; then
        echo "strace: the same $(wc -l <"$work/writes.program") writes as the untuned program," \
            "$(grep -c '^writev' "$work/writes.program" || true) of them writev, for 40 vertices and 400 pairs"
    else
        echo "strace: the writes differ from the untuned program's" >&2
        exit 1
    fi
fi

# Peak memory above the process's own: a large graph listed a few times.
peak() { /usr/bin/time -f %M "$program" <"$1" 2>&1 >/dev/null | tail -n 1; }
printf '5\n-1 -1\n' >"$work/tiny.in"
dialogue 1000000 10 >"$work/wide.in"
base=$(peak "$work/tiny.in")
wide=$(peak "$work/wide.in")
echo "memory: peak $base KB for 5 vertices, $wide KB for 1000000 vertices and 10 pairs" \
    "($(awk -v a="$wide" -v b="$base" 'BEGIN { printf "%.1f", (a - b) * 1024 / 2000000 }')" \
    "bytes per vertex per graph)"
