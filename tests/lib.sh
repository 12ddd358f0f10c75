# Sourced by the tests that build, install and package the project: a
# temporary directory that goes when the test ends, and the checks they share.
set -euo pipefail
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The program, run on the example that it offers, must write the transcript
# that tests/example.txt holds, byte for byte, and end with status 0.
checkExample() {
    local status=0
    echo '5 0 1 1 2 2 3 3 4 -1 -1' | "$1" >"$work/example.out" || status=$?
    [ "$status" -eq 0 ] || fail "$1 ended with status $status on the example"
    diff "$tests/example.txt" "$work/example.out" >&2 || fail "$1 wrote another transcript"
}

# Under prefix $1, every file that an install holds; $2 is 1 when graph-picture
# was built, whose program and manual page then belong there too; $3 is the
# path under the prefix of its live view's module, where it was built with
# one; $4 ends the manual pages' names where they are compressed.
checkInstalled() {
    local files=(bin/graph-reversal "share/man/man1/graph-reversal.1${4:-}"
        include/graph-reversal/graph.h share/doc/graph-reversal/copyright
        share/cmake/graph-reversal/graph-reversal-config.cmake
        share/cmake/graph-reversal/graph-reversal-config-version.cmake)
    [ "$2" -eq 1 ] && files+=(bin/graph-picture "share/man/man1/graph-picture.1${4:-}")
    [ -n "$3" ] && files+=("$3")
    for file in "${files[@]}"; do [ -f "$1/$file" ] || fail "$1 holds no $file"; done
    [ "$2" -eq 1 ] || [ ! -e "$1/bin/graph-picture" ] || fail "graph-picture was not built"
}

# graph-picture $1 finds its live view's module where it is installed: it
# serves the example's page until it is ended.
checkLive() {
    local status=0
    "$1" --live <"$tests/example.txt" >/dev/null 2>"$work/live.err" &
    local live=$!
    for _ in $(seq 200); do
        if grep -q 'live at' "$work/live.err" || ! kill -0 "$live" 2>/dev/null; then break; fi
        sleep 0.05
    done
    kill -TERM "$live" 2>/dev/null || true
    wait "$live" || status=$?
    grep -q '^graph-picture: live at http://127\.0\.0\.1:' "$work/live.err" ||
        fail "$1 does not go live: $(cat "$work/live.err")"
    [ "$status" -eq 0 ] || fail "$1 ended its live run with status $status: $(cat "$work/live.err")"
}

# Builds tests/consumer with compiler $1 against the graph-reversal package
# installed under prefix $2, runs it and checks what it writes.
checkConsumer() {
    local build="$work/consumer"
    rm -rf "$build"
    cmake -S "$tests/consumer" -B "$build" -DCMAKE_CXX_COMPILER="$1" -DCMAKE_PREFIX_PATH="$2" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer does not configure against $2"; }
    # Found under the prefix, not in some other place that CMake searches.
    grep -qxF "graph-reversal_DIR:PATH=$2/share/cmake/graph-reversal" "$build/CMakeCache.txt" ||
        fail "the consumer found another graph-reversal: $(grep graph-reversal_DIR "$build/CMakeCache.txt")"
    cmake --build "$build" >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer does not build against $2"; }
    "$build/consumer" >"$work/consumer.out" || fail "the consumer ended with status $?"
    diff "$tests/consumer/expected.txt" "$work/consumer.out" >&2 ||
        fail "the consumer wrote something else"
}
