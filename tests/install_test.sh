#!/usr/bin/env bash
# `cmake --install` into a prefix: the programs, the header, the manual pages
# and the CMake package, which a project of its own then builds against.
# Arguments: the build tree, the compiler, and 1 if graph-picture was built.
source "$(dirname "$0")/lib.sh"
build=$1
compiler=$2
picture=$3
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "the install failed"; }

installed=(bin/graph-reversal share/man/man1/graph-reversal.1 include/graph-reversal/graph.h
    share/cmake/graph-reversal/graph-reversal-config.cmake
    share/cmake/graph-reversal/graph-reversal-config-version.cmake)
[ "$picture" -eq 1 ] && installed+=(bin/graph-picture share/man/man1/graph-picture.1)
for file in "${installed[@]}"; do [ -f "$prefix/$file" ] || fail "$file is not installed"; done
[ "$picture" -eq 1 ] || [ ! -e "$prefix/bin/graph-picture" ] || fail "graph-picture was not built"

# The tree's warning flags stay in the tree.
! grep -q INTERFACE_COMPILE_OPTIONS "$prefix"/share/cmake/graph-reversal/*.cmake ||
    fail "the package hands its compile options on to its consumers"

checkExample "$prefix/bin/graph-reversal"
checkConsumer "$compiler" "$prefix"
echo "install: every file in place; the program and a consumer run"
