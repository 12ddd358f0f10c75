// The live drawings of two builds of graph-picture side by side: the same
// session of random pairs typed into each, graph-reversal's prompts waited
// for, and for every pair the drawing of the snapshot that first holds it,
// compared byte for byte, and the time from the pair typed to that snapshot.
//
// Usage: node bench/live_drawings.js GRAPH_REVERSAL PICTURE_A PICTURE_B [VERTICES [PAIRS]]
"use strict";

const path = require("node:path");

const [program, pictureA, pictureB] = process.argv.slice(2, 5).map((p) => p && path.resolve(p));
if (!program || !pictureA || !pictureB) {
  console.error("usage: node bench/live_drawings.js GRAPH_REVERSAL PICTURE_A PICTURE_B [VERTICES [PAIRS]]");
  process.exit(2);
}
process.env.PROGRAM = program;
const { startLive, endRun, startProgram, openEvents, waitFor } = require("../tests/picture/live_run.js");
const { drawnPairs } = require("./pairs.js");
const vertices = Number(process.argv[5] || 60);
const pairs = Number(process.argv[6] || 150);

async function session(picture, lines) {
  const run = await startLive([], picture);
  const stream = await openEvents(run);
  const typist = startProgram(run);
  await typist.type(String(vertices));
  const drawings = [];
  const times = [];
  for (let k = 0; k < lines.length; ++k) {
    await typist.type(lines[k]);
    const start = process.hrtime.bigint();
    const holding = await waitFor(() => stream.events.find((e) => e.data.dialogue.pairs.length === k + 1),
                                  `pair ${k + 1}`, 60000);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    drawings.push(holding.data.drawing);
  }
  stream.close();
  typist.end();
  await endRun(run);
  times.sort((a, b) => a - b);
  return { drawings, times };
}

const at = (times, share) => times[Math.min(times.length - 1, Math.floor(times.length * share))].toFixed(1);

(async () => {
  const lines = drawnPairs(vertices, pairs);
  const a = await session(pictureA, lines);
  const b = await session(pictureB, lines);
  const same = a.drawings.filter((d, k) => d === b.drawings[k]).length;
  console.log(`${vertices} vertices, ${pairs} pairs: ${same} of ${pairs} drawings the same bytes`);
  for (const [name, r] of [["A", a], ["B", b]])
    console.log(`${name}: pair typed to its snapshot, median ${at(r.times, 0.5)} ms, ` +
                `90th percentile ${at(r.times, 0.9)} ms, worst ${at(r.times, 1)} ms`);
  process.exit(same === pairs ? 0 : 1);
})();
