#!/usr/bin/env bash
# The Debian package that cpack makes: unpacked, it holds the programs, the
# pages, the header and the CMake package for /usr; its program runs the
# example, a consumer builds against it, and it declares the package of every
# library that its programs load.
# Arguments: the build tree, the compiler, and 1 if graph-picture was built.
source "$(dirname "$0")/lib.sh"
build=$1
compiler=$2
picture=$3

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/package/graph-reversal_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/root"

usr="$work/root/usr"
checkInstalled "$usr" "$picture"

checkExample "$usr/bin/graph-reversal"
checkConsumer "$compiler" "$usr"
# The packaged graph-picture draws the example with the libraries it depends on.
if [ "$picture" -eq 1 ]; then
    "$usr/bin/graph-picture" -f dot "$tests/example.txt" >"$work/example.dot" ||
        fail "the packaged graph-picture could not draw the example"
    grep -q '4 -> 3;' "$work/example.dot" || fail "the packaged graph-picture drew another graph"
fi

# Every library a program needs comes from a package named in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declared=$(echo "$depends" | tr ',|' '\n\n' | awk '{ print $1 }')
for program in "$usr"/bin/*; do
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owners=$(dpkg-query -S "*/$library" 2>/dev/null | cut -d: -f1 | sort -u) || true
        [ -n "$owners" ] || fail "no installed package holds $library"
        echo "$owners" | grep -qxF -f - <(echo "$declared") ||
            fail "$(basename "$program") loads $library, from" $owners", which Depends does not name"
    done
done
echo "package: $(basename "$deb") holds every file and runs the example"
