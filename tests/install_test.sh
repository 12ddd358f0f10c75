#!/usr/bin/env bash
# `cmake --install` into a prefix: the programs, the live view's module, the
# header, the manual pages and the CMake package, which a project of its own
# then builds against.
# Arguments: the build tree, the compiler, 1 if graph-picture was built, and
# the live view's module's path under the prefix (empty where there is none).
source "$(dirname "$0")/lib.sh"
build=$1
compiler=$2
picture=$3
module=$4
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "the install failed"; }

checkInstalled "$prefix" "$picture" "$module"

# The tree's warning flags stay in the tree.
! grep -q INTERFACE_COMPILE_OPTIONS "$prefix"/share/cmake/graph-reversal/*.cmake ||
    fail "the package hands its compile options on to its consumers"

checkExample "$prefix/bin/graph-reversal"
[ -z "$module" ] || checkLive "$prefix/bin/graph-picture"
checkConsumer "$compiler" "$prefix"
echo "install: every file in place; the programs and a consumer run"
