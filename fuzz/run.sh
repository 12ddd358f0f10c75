#!/usr/bin/env bash
# Fuzzes the dialogue for the given number of seconds (60 by default). New
# inputs are kept in build-fuzz/corpus, which grows from the seeds in
# fuzz/corpus; an input that fails is saved as build-fuzz/crash-* (or
# timeout-*, leak-*), and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DGRAPH_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target dialogue_fuzz
mkdir -p build-fuzz/corpus

# libFuzzer reports every new input; keep that in a log and show the summary.
if build-fuzz/fuzz/dialogue_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus >build-fuzz/fuzz.log 2>&1; then
    grep -E 'DONE|^Done|^stat::' build-fuzz/fuzz.log
else
    tail -n 40 build-fuzz/fuzz.log
    exit 1
fi
