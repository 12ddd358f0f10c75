#!/usr/bin/env bash
# The live page as a session grows: how long headless Chromium takes to show
# each snapshot, a pair at a time, from the snapshot's arrival to the frame
# painted after it (bench/live_page.js). The session is served by the live
# page's test stand-in (tests/picture/live_fixture.js), its pairs random from
# MINSTD's generator, the same on every machine.
#
# Usage: bash bench/live_page.sh [vertices] [pairs]   (60 and 150 by default)
#        CHROMIUM names the browser.
set -euo pipefail
cd "$(dirname "$0")/.."
vertices=${1:-60}
pairs=${2:-150}
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}

source bench/programs.sh
mkdir -p build-bench/live
bash bench/dialogue.sh "$vertices" "$pairs" >build-bench/live/dialogue.in
echo "dialogue: $vertices vertices, $pairs pairs"
node bench/live_page.js "$chromium" "$program" "$picture" build-bench/live/dialogue.in
