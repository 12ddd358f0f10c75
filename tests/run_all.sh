#!/usr/bin/env bash
# Builds and runs every test: with the default compiler and warnings as errors
# (the transcripts also under valgrind), then with clang++ under
# AddressSanitizer and UndefinedBehaviorSanitizer; then fuzzes the dialogue
# for a minute (FUZZ_SECONDS to change that) and checks style and static
# analysis.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DGRAPH_REQUIRE_ALL=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DGRAPH_SANITIZE=ON \
    -DGRAPH_REQUIRE_ALL=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

bash fuzz/run.sh "${FUZZ_SECONDS:-60}"

bash tests/lint.sh
