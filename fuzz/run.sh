#!/usr/bin/env bash
# Fuzzes the dialogue and then the transcript reader, each for half the given
# number of seconds (60 in all by default). New inputs are kept in
# build-fuzz/corpus and build-fuzz/reader-corpus, which grow from the seeds in
# fuzz/corpus and fuzz/reader_corpus; an input that fails is saved as
# build-fuzz/crash-* (or timeout-*, leak-*), the reader's as
# build-fuzz/reader-crash-* and so on, and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
share=$((seconds / 2 > 0 ? seconds / 2 : 1)) # 0 would mean no limit to libFuzzer

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DGRAPH_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target dialogue_fuzz reader_fuzz

# Runs fuzzer $1 on the corpus build-fuzz/$2 grown from the seeds fuzz/$3,
# saving failing inputs under the prefix build-fuzz/$4, with inputs of up to
# $5 bytes. libFuzzer reports every new input; that goes to a log, and the
# summary is shown.
fuzz() {
    local log=build-fuzz/$1.log
    mkdir -p "build-fuzz/$2"
    if "build-fuzz/fuzz/$1" -max_total_time="$share" -timeout=10 -print_final_stats=1 \
        -max_len="$5" -artifact_prefix="build-fuzz/$4" "build-fuzz/$2" "fuzz/$3" >"$log" 2>&1; then
        echo "$1:"
        grep -E 'DONE|^Done|^stat::' "$log"
    else
        echo "$1 failed:"
        tail -n 40 "$log"
        return 1
    fi
}

status=0
fuzz dialogue_fuzz corpus corpus "" 4096 || status=1
# Long enough for a typed session of thousands of lines, and a listing of
# every vertex after many pairs.
fuzz reader_fuzz reader-corpus reader_corpus reader- 65536 || status=1
exit "$status"
