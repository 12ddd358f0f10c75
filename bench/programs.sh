# Sourced by the benchmarks that time graph-picture: builds graph-reversal and
# graph-picture in build-bench, without the tests, and names them $program
# and $picture. Run from the project's root.
cmake -S . -B build-bench -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target graph-reversal graph-picture >/dev/null
program=build-bench/graph-reversal
picture=build-bench/picture/graph-picture
