#!/usr/bin/env bash
# The step-through page of a big dialogue: its size, and how long headless
# Chromium takes to jump from the first step to the last and back
# (bench/page_jump.js). The dialogue is the whole-program benchmark's: random
# pairs from MINSTD's generator, the same on every machine.
#
# Usage: bash bench/page_jump.sh [vertices] [pairs]   (400 and 4000 by default)
#        RUNS=21 for more runs; CHROMIUM names the browser; SCRIPT another
#        timing of the same page, such as bench/page_predict.js.
set -euo pipefail
cd "$(dirname "$0")/.."
vertices=${1:-400}
pairs=${2:-4000}
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}

source bench/programs.sh
work=build-bench/page
mkdir -p "$work"

bash bench/dialogue.sh "$vertices" "$pairs" >"$work/dialogue.in"
"$program" <"$work/dialogue.in" >"$work/transcript.txt"
"$picture" -f html -o "$work/page.html" "$work/transcript.txt"
echo "dialogue: $vertices vertices, $pairs pairs; transcript $(wc -c <"$work/transcript.txt") bytes"
node "${SCRIPT:-bench/page_jump.js}" "$chromium" "$work/page.html" "${RUNS:-11}"
