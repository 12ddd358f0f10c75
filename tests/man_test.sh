#!/usr/bin/env bash
# The manual pages: groff finds nothing to warn about, man renders them with
# the sections a reader looks for, and they carry the project's version.
# Arguments: groff, man, the project's version, and the pages.
source "$(dirname "$0")/lib.sh"
groff=$1
man=$2
version=$3
shift 3

for page in "$@"; do
    warnings=$("$groff" -man -ww -z "$page" 2>&1) || fail "groff fails on $page"
    [ -z "$warnings" ] || fail "groff warns on $page: $warnings"

    LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat "$man" -l "$page" >"$work/page" 2>"$work/err" ||
        fail "man cannot render $page"
    [ ! -s "$work/err" ] || fail "man complains about $page: $(cat "$work/err")"
    for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
        grep -qx "$section" "$work/page" || fail "$page has no section $section"
    done
    grep -q "^\.TH .* \"graph-reversal $version\"" "$page" || fail "$page is not of version $version"
done
echo "manual pages: $# clean and rendered"
