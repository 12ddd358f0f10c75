// The random pairs that the live benchmarks type: MINSTD's, as the other
// benchmarks draw them, so that every one types the same session.
"use strict";

function drawnPairs(vertices, pairs) {
  const drawn = [];
  let x = 1;
  for (let k = 0; k < pairs; ++k) {
    x = (x * 48271) % 2147483647;
    const from = x % vertices;
    x = (x * 48271) % 2147483647;
    drawn.push(`${from} ${x % vertices}`);
  }
  return drawn;
}

module.exports = { drawnPairs };
