#!/usr/bin/env bash
# The Debian package that cpack makes: unpacked, it holds the programs, the
# live view's module, the pages, the header and the CMake package for /usr;
# its program runs the example, its graph-picture finds the module, a
# consumer builds against it, and it declares the package of every library
# that its programs and the module load. Everything in it is of the project's
# version, its binaries are stripped and hardened, and lintian finds no fault
# in it. Then the source release: one tarball of the tree, which builds with
# the README's command into a program that runs the example, and which makes
# the same release again wherever it is unpacked.
# Arguments: the build tree, the compiler, 1 if graph-picture was built, the
# live view's module's path under /usr (empty where there is none), the
# project's version, 1 if the programs are hardened, and lintian (empty where
# it is not installed).
source "$(dirname "$0")/lib.sh"
build=$1
compiler=$2
picture=$3
module=$4
version=$5
hardened=$6
lintian=${7:-}
source=$(dirname "$tests")

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/package/graph-reversal_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/root"

usr="$work/root/usr"
checkInstalled "$usr" "$picture" "$module" .gz

checkExample "$usr/bin/graph-reversal"
checkConsumer "$compiler" "$usr"
# The packaged graph-picture draws the example with the libraries it depends on.
if [ "$picture" -eq 1 ]; then
    "$usr/bin/graph-picture" -f dot "$tests/example.txt" >"$work/example.dot" ||
        fail "the packaged graph-picture could not draw the example"
    grep -q '4 -> 3;' "$work/example.dot" || fail "the packaged graph-picture drew another graph"
fi
[ -z "$module" ] || checkLive "$usr/bin/graph-picture"
# The programs, and the module that graph-picture loads for --live.
binaries=("$usr"/bin/*)
[ -z "$module" ] || binaries+=("$usr/$module")

# Every library a program or the module needs comes from a package named in
# Depends.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declared=$(echo "$depends" | tr ',|' '\n\n' | awk '{ print $1 }')
for program in "${binaries[@]}"; do
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owners=$(dpkg-query -S "*/$library" 2>/dev/null | cut -d: -f1 | sort -u) || true
        [ -n "$owners" ] || fail "no installed package holds $library"
        echo "$owners" | grep -qxF -f - <(echo "$declared") ||
            fail "$(basename "$program") loads $library, from" $owners", which Depends does not name"
    done
done
echo "package: $(basename "$deb") holds every file and runs the example"

# One version, project()'s, in the package, its changelog, its CMake package
# and its manual pages.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not of version $version"
head -n 1 <(zcat "$usr/share/doc/graph-reversal/changelog.gz") | grep -qF "graph-reversal ($version) " ||
    fail "the changelog's newest entry is not of version $version"
grep -qF "set(PACKAGE_VERSION \"$version\")" \
    "$usr/share/cmake/graph-reversal/graph-reversal-config-version.cmake" ||
    fail "the CMake package is not of version $version"
for page in "$usr"/share/man/man1/*.1.gz; do
    grep -q "^\.TH .* \"graph-reversal $version\"" <(zcat "$page") ||
        fail "$(basename "$page") is not of version $version"
done

# The copyright file gives LICENSE's holder and terms: its stand-alone
# licence paragraph, unindented, is LICENSE's text after the notice.
copyright="$usr/share/doc/graph-reversal/copyright"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file names another holder than $holder"
awk 'terms { print } /^License: / && previous == "" { terms = 1 } { previous = $0 }' "$copyright" |
    sed 's/^ //; s/^\.$//' >"$work/terms"
diff <(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '1{/^$/d}') "$work/terms" >&2 ||
    fail "the copyright file gives other terms than LICENSE"

# Stripped, and hardened where the build is: readelf reads back what the flags
# made. _FORTIFY_SOURCE leaves no trace where, as here, no call has a size
# that the compiler knows; lintian, below, names any call it left unchecked.
hardening=("position-independent code|-d|FLAGS_1.*PIE"
    "read-only relocations|-lW|GNU_RELRO"
    "binding at start|-d|BIND_NOW"
    "stack protection|--dyn-syms -W|__stack_chk_fail")
for program in "${binaries[@]}"; do
    name=$(basename "$program")
    # Read whole before grep -q stops reading, which pipefail would take for a failure.
    readelf -SW "$program" >"$work/sections"
    for section in .symtab .debug_info .comment; do
        ! grep -qF " $section " "$work/sections" || fail "$name is not stripped of $section"
    done
    [ "$hardened" -eq 1 ] || continue
    for check in "${hardening[@]}"; do
        IFS='|' read -r what option pattern <<<"$check"
        # A shared object is position-independent whatever its flags.
        [ "$program" != "$usr/$module" ] || [ "$what" != "position-independent code" ] || continue
        # shellcheck disable=SC2086 # the option is one or two words
        readelf $option "$program" >"$work/elf"
        grep -qE "$pattern" "$work/elf" || fail "$name is built without $what"
    done
done

# lintian: no error and no warning, and, in a hardened build, no remark on
# hardening either. Its overrides keep the program's own text as it is.
if [ -n "$lintian" ]; then
    status=0
    "$lintian" --tag-display-limit 0 -E -I --pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
        status=$?
    cat "$work/lintian.out"
    ! grep -E '^[EW]: ' "$work/lintian.out" >&2 || fail "lintian finds errors or warnings in the package"
    [ "$status" -eq 0 ] || { cat "$work/lintian.err" >&2; fail "lintian ended with status $status"; }
    [ "$hardened" -eq 0 ] || ! grep -E '^.: [^ ]+: hardening-' "$work/lintian.out" >&2 ||
        fail "lintian finds the programs not hardened"
else
    echo "lintian is not installed: the package is not checked by it"
fi

# The source release: one tarball of the tree under graph-reversal-VERSION/,
# holding every file that git tracks (where the tree is a git checkout) and
# nothing that a build, cpack, an editor or npm writes.
cpack --config "$build/CPackSourceConfig.cmake" -B "$work/source" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the source release"; }
top=graph-reversal-$version
releases=("$work"/source/*.tar*)
[ "${releases[*]}" = "$work/source/$top.tar.gz" ] || fail "the source release is not one $top.tar.gz: ${releases[*]}"
tar -tzf "$work/source/$top.tar.gz" | sed 's:/$::' >"$work/release.list"
! grep -v "^$top\(/\|$\)" "$work/release.list" >&2 || fail "the source release holds files outside $top/"
! grep -E "^$top/(.*/)?(build[^/]*|CMakeFiles|CMakeCache\.txt|_CPack_Packages|Testing|node_modules|\.git)(/|$)" \
    "$work/release.list" >&2 || fail "the source release holds what a build or git writes"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files | sed "s:^:$top/:" | sort >"$work/tracked.list"
    missing=$(comm -23 "$work/tracked.list" <(sort "$work/release.list"))
    [ -z "$missing" ] || fail "the source release leaves out: $(echo "$missing" | tr '\n' ' ')"
fi

# Unpacked, it builds with the README's command, and its program runs the
# example. It is unpacked under a folder named like the build folders that
# the release leaves out, as Debian's builders unpack under /build/: only the
# names inside the tree count, so the release made again there holds the
# same files.
unpacked=$work/build-area
mkdir "$unpacked"
tar -xzf "$work/source/$top.tar.gz" -C "$unpacked"
jobs=$(nproc)
(cd "$unpacked/$top" && export CXX=$compiler CMAKE_BUILD_PARALLEL_LEVEL=$jobs &&
    cmake -S . -B build && cmake --build build) >"$work/release-build.log" 2>&1 ||
    { tail -n 40 "$work/release-build.log" >&2; fail "the source release does not build"; }
checkExample "$unpacked/$top/build/graph-reversal"
cpack --config "$unpacked/$top/build/CPackSourceConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the source release again"; }
diff <(sort "$work/release.list") <(tar -tzf "$work/again/$top.tar.gz" | sed 's:/$::' | sort) >&2 ||
    fail "the source release, made again from under $unpacked, holds other files"
echo "source release: $top.tar.gz builds, runs the example, and makes itself again"
