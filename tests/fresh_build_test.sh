#!/usr/bin/env bash
# A newcomer's build: CMake and a compiler alone, with neither GoogleTest nor
# pkg-config (and so no Graphviz). The configure step must say in one line
# each what it leaves out, and the program must build and run the example.
# Arguments: the source tree and the compiler.
source "$(dirname "$0")/lib.sh"
source=$1
compiler=$2

cmake -S "$source" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure failed"; }
cat "$work/configure.log"
! grep -q 'CMake Warning' "$work/configure.log" || fail "the configure step warns"
for leftOut in 'GoogleTest not found: the tests are left out' 'graph-picture is left out'; do
    [ "$(grep -c "$leftOut" "$work/configure.log")" -eq 1 ] ||
        fail "the configure step does not say once: $leftOut"
done

cmake --build "$work/build" --target programs -j "$(nproc)" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "the build failed"; }
checkExample "$work/build/graph-reversal"
echo "fresh build: the program builds and runs the example"
