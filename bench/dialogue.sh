#!/usr/bin/env bash
# Writes a dialogue of random pairs, the same on every machine: a count, then
# pairs drawn by MINSTD's generator, then the end marker.
#
# Usage: bash bench/dialogue.sh vertices pairs
set -euo pipefail
awk -v n="$1" -v pairs="$2" 'BEGIN {
    x = 1; print n
    for (i = 0; i < pairs; i++) {
        x = (x * 48271) % 2147483647; a = x % n
        x = (x * 48271) % 2147483647; b = x % n
        print a, b
    }
    print "-1 -1"
}'
