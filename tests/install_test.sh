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

checkInstalled "$prefix" "$picture"

# The tree's warning flags stay in the tree.
! grep -q INTERFACE_COMPILE_OPTIONS "$prefix"/share/cmake/graph-reversal/*.cmake ||
    fail "the package hands its compile options on to its consumers"

checkExample "$prefix/bin/graph-reversal"
checkConsumer "$compiler" "$prefix"
echo "install: every file in place; the program and a consumer run"
