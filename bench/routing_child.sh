#!/usr/bin/env bash
# The routing child kept at 30/60 and 60/150, by the instructions it runs
# (callgrind, the same from run to run whatever else the machine does): the
# whole child, neato's placing, our routes, the ends spread and turned square,
# and the faults. With BEFORE set to another graph-picture, that one too.
#
# Usage: bash bench/routing_child.sh   (needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/programs.sh
work=build-bench/routing-child
mkdir -p "$work"

# The inclusive count of the first function of callgrind's listing named so.
count() { grep -m1 -F "$2" "$1" | awk '{print $1}'; }

for size in "30 60" "60 150"; do
    set -- $size
    bash bench/dialogue.sh "$1" "$2" | "$program" >"$work/t.txt"
    for build in "$picture" ${BEFORE:-}; do
        rm -f "$work"/cg.*
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.%p" \
            "$build" -f svg -o "$work/p.svg" "$work/t.txt" >/dev/null 2>&1
        for out in "$work"/cg.*; do
            callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$out.txt" 2>/dev/null
            # The routing child kept is neato's places with our routes.
            grep -q '::place(' "$out.txt" && grep -q 'routeOnPlaces' "$out.txt" || continue
            echo "$1/$2 $build: child $(count "$out.txt" 'Routings::start(unsigned long)::{lambda(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)#1}::operator()')," \
                "placing $(count "$out.txt" '::place(')," \
                "routing $(count "$out.txt" 'picture::routeOnPlaces(')" \
                "(paths $(count "$out.txt" 'Obstacles::path(')," \
                "Proutespline $(count "$out.txt" '???:Proutespline'))," \
                "squaring $(count "$out.txt" 'squareEachEnd(picture::Layout&, std::vector<picture::Ends, std::allocator<picture::Ends> > const&) [')," \
                "crossings, every call $(count "$out.txt" 'picture::crossings(')," \
                "overlaps $(count "$out.txt" 'picture::overlaps(') instructions"
            break
        done
    done
done
