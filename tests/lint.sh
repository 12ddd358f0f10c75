#!/usr/bin/env bash
# Style and static analysis with the configurations checked in at the root:
# clang-format, clang-tidy and cppcheck over every source file of the tree.
# Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(find src picture tests fuzz bench -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
# The consumer project is built on its own, against an installed tree.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -v '^tests/consumer/')

clang-format --dry-run -Werror "${sources[@]}"

# Only the compile commands are needed, for every target the tree has.
cmake -S . -B build-lint -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DGRAPH_FUZZ=ON -DGRAPH_BENCH=ON -DGRAPH_REQUIRE_ALL=ON >/dev/null
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p build-lint --quiet
# The consumer's compile commands, against the header and CMake package
# installed as another project finds them; nothing needs building for that.
cmake --install build-lint --component Development --prefix "$PWD/build-lint/installed" >/dev/null
cmake -S tests/consumer -B build-lint/consumer -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_PREFIX_PATH="$PWD/build-lint/installed" >/dev/null
clang-tidy -p build-lint/consumer --quiet tests/consumer/main.cpp

# variableScope: printAdj keeps its line outside the loop over the vertices on
# purpose, so that one buffer serves every line.
# unusedStructMember: cppcheck reads each header of graph-picture, and of its
# tests, on its own, where the members of its plain structs are used by none.
cppcheck --enable=warning,style,performance,portability --std=c++17 --language=c++ \
    --library=googletest --library=posix --suppress=variableScope:src/graph.h \
    --suppress='unusedStructMember:picture/*.h' --suppress='unusedStructMember:tests/picture/*.h' \
    --error-exitcode=1 --quiet -I src -I picture -I picture/page -I tests "${sources[@]}"
echo "lint: clean"
