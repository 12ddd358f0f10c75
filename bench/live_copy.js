// What graph-picture --live adds to each line of the dialogue: graph-reversal
// through `cat`, and through `graph-picture --live`, both typed at the same
// pace, a pair at a time, each once the prompt before it has come through.
// A line's time runs from the write of the typed pair to the end of the next
// prompt on the pipeline's standard output. The two pipelines are typed in
// turn, pair by pair, each first every other pair, so that whatever else
// the machine does falls on both alike.
//
// Usage: node live_copy.js GRAPH_REVERSAL GRAPH_PICTURE [VERTICES [PAIRS [GAP_MS]]]
"use strict";

const { spawn } = require("node:child_process");
const { drawnPairs } = require("./pairs.js");

const [program, picture] = process.argv.slice(2, 4);
const vertices = Number(process.argv[4] || 60);
const pairs = Number(process.argv[5] || 150);
const gap = Number(process.argv[6] || 150);
const promptEnd = " (separated by a space, then return): ";

// A pipeline whose output is watched for the prompts that end in it.
function pipeline(command) {
  // A group of its own, so that the whole pipeline is ended at once.
  const child = spawn("sh", ["-c", command], { stdio: ["pipe", "pipe", "ignore"], detached: true });
  const run = { child, text: "", prompts: 0, waiting: null };
  child.stdout.setEncoding("latin1");
  child.stdout.on("data", (d) => {
    run.text = (run.text + d).slice(-promptEnd.length * 2);
    const seen = run.text.endsWith(promptEnd);
    if (seen && run.waiting) {
      const resolve = run.waiting;
      run.waiting = null;
      run.text = "";
      resolve(process.hrtime.bigint());
    }
  });
  // Types `line` and gives the time until the next prompt has come through.
  run.type = (line) => new Promise((resolve) => {
    const start = process.hrtime.bigint();
    run.waiting = (end) => resolve(Number(end - start) / 1e6);
    child.stdin.write(line + "\n");
  });
  return run;
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), worst: sorted[sorted.length - 1] };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const runs = {
    cat: pipeline(`'${program}' | cat`),
    live: pipeline(`'${program}' | '${picture}' --live`),
  };
  const times = { cat: [], live: [] };
  for (const run of Object.values(runs)) await run.type(String(vertices));
  // Each goes first every other pair.
  const order = [["cat", "live"], ["live", "cat"]];
  for (const [k, pair] of drawnPairs(vertices, pairs).entries()) {
    for (const name of order[k % 2]) times[name].push(await runs[name].type(pair));
    await sleep(gap);
  }
  for (const run of Object.values(runs)) {
    run.child.stdin.end("-1 -1\n");
    await sleep(200);
    try {
      process.kill(-run.child.pid, "SIGINT");
    } catch {
      // That pipeline has ended by itself, as `cat` does at the end of its input.
    }
  }
  const [cat, live] = [summary(times.cat), summary(times.live)];
  const fixed = (n) => n.toFixed(3);
  console.log(`${vertices} vertices, ${pairs} pairs, one every ${gap} ms; milliseconds a line`);
  console.log("pipeline               median    p90  worst");
  console.log(`graph-reversal | cat    ${fixed(cat.median)}  ${fixed(cat.p90)}  ${fixed(cat.worst)}`);
  console.log(`... | graph-picture --live ${fixed(live.median)}  ${fixed(live.p90)}  ${fixed(live.worst)}`);
  console.log(`added by the live copy: median ${fixed(live.median - cat.median)} ms`);
  process.exit(0);
})();
