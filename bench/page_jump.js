// Times the step-through page in headless Chromium: how long it takes to
// open, from the first step to the last and back, from the first to the last
// pair and back, into the middle of the reversal's walk and back, and single
// steps among the pairs and within the walk. It drives
// the page the way a person does (the End and Home keys, the slider) and
// talks to the browser through tests/picture/devtools_pipe.js.
//
// Usage: node bench/page_jump.js CHROMIUM PAGE [RUNS]
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("../tests/picture/devtools_pipe.js");

const [chromium, page, runsText] = process.argv.slice(2);
if (!chromium || !page) {
  console.error("usage: node bench/page_jump.js CHROMIUM PAGE [RUNS]");
  process.exit(2);
}
const runs = Number(runsText || 21);

const browser = launch(chromium, "about:blank");

// Runs in the page before its own script: the page shows its first step
// before DOMContentLoaded, and the frame after that is the first to hold the
// drawing; what is painted before it is the page's text alone.
const firstDrawnFrame = `document.addEventListener("DOMContentLoaded", () =>
  requestAnimationFrame(() => setTimeout(() => (window.firstDrawnFrame = performance.now()), 0)));`;

// In the page: each move is timed twice, once up to the end of the script,
// style and layout that it causes (forced at once), and once up to the next
// frame, which adds painting and the wait for the frame. A single step back
// and forth from the middle shows what the frames cost whatever the distance.
// Every round trip must leave the page as it found it.
const measure = `(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const slider = document.getElementById("slider");
  const last = Number(slider.max);
  const dialogue = JSON.parse(document.getElementById("dialogue").textContent);
  const pairCount = dialogue.pairs.length;
  const walkMiddle = (pairCount + 1 + last) >> 1;
  const slide = (k) => { slider.value = String(k); slider.dispatchEvent(new Event("input")); };
  const key = (name) => document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  const moves = {
    End: () => key("End"),
    Home: () => key("Home"),
    ArrowRight: () => key("ArrowRight"),
    ArrowLeft: () => key("ArrowLeft"),
    lastPair: () => slide(pairCount),
    walkMiddle: () => slide(walkMiddle),
  };
  async function time(move) {
    const start = performance.now();
    moves[move]();
    document.body.getBoundingClientRect();
    const laidOut = performance.now();
    await frame();
    return [laidOut - start, performance.now() - start];
  }
  // The drawing and the reversed listing not shown catch up with the step
  // only when shown again.
  const state = () =>
    document.getElementById("graph-listing").innerHTML +
    (document.getElementById("reversed-listing").hidden
      ? ""
      : document.getElementById("reversed-lines").innerHTML) +
    [...document.querySelectorAll(".pane, .pane:not(.off) .block, .pane:not(.off) .edge")]
      .map((e) => e.getAttribute("class"))
      .join();
  const trips = [
    ["toLast", "End", "Home"],
    ["toLastPair", "lastPair", "Home"],
    ["toWalkMiddle", "walkMiddle", "Home"],
    ["oneStep", "ArrowRight", "ArrowLeft"],
    ["oneWalkStep", "ArrowRight", "ArrowLeft"],
  ].filter(([name]) => walkMiddle < last || !/Walk/.test(name)); // a page with no walk has none
  const samples = Object.fromEntries(trips.map(([name]) => [name, []]));
  const starts = { oneStep: pairCount >> 1, oneWalkStep: walkMiddle };
  // The page makes the drawing after the reversal once it is idle: the moves
  // are timed from then on.
  while (dialogue.reversed && document.querySelector("#after-pane svg") === null)
    await new Promise((done) => setTimeout(done, 50));
  await frame();
  for (let i = 0; i < ${runs}; ++i) {
    for (const [name, there, back] of trips) {
      if (name in starts) slide(starts[name]);
      const before = state();
      await frame();
      const forth = await time(there);
      const again = await time(back);
      if (state() !== before) throw new Error(name + " did not return the page to its step");
      samples[name].push([forth[0] + again[0], forth[1] + again[1]]);
    }
    key("Home");
  }
  const paint = performance.getEntriesByName("first-contentful-paint")[0];
  const opened = {
    firstPaint: paint ? paint.startTime : NaN,
    firstDrawnFrame: window.firstDrawnFrame,
    loaded: performance.getEntriesByType("navigation")[0].loadEventEnd,
  };
  return { last, samples, opened, edges: document.querySelectorAll(".edge").length };
})()`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const sessionId = await browser.attach();
  await browser.send("Page.enable", {}, sessionId);
  await browser.send("Page.addScriptToEvaluateOnNewDocument", { source: firstDrawnFrame }, sessionId);
  await browser.send("Page.navigate", { url: "file://" + path.resolve(page) + "#step=0" }, sessionId);
  const ready = `document.readyState === "complete" && document.getElementById("slider") !== null`;
  while (!(await browser.evaluate(sessionId, ready))) await new Promise((r) => setTimeout(r, 50));
  const result = await browser.evaluate(sessionId, measure);
  console.log(
    `page: ${fs.statSync(page).size} bytes, ${result.last} steps after the first, ` +
      `${result.edges} edge elements; ${runs} runs, medians:`,
  );
  console.log(
    `  opening: first paint (text) at ${result.opened.firstPaint.toFixed(0)} ms, ` +
      `first frame with the drawing at ${result.opened.firstDrawnFrame.toFixed(0)} ms, ` +
      `loaded at ${result.opened.loaded.toFixed(0)} ms`,
  );
  for (const [name, label] of [
    ["toLast", "first step -> last (the reversal's end) -> first"],
    ["toLastPair", "first step -> last pair -> first"],
    ["toWalkMiddle", "first step -> middle of the reversal -> first"],
    ["oneStep", "middle pair -> next -> middle"],
    ["oneWalkStep", "middle of the reversal -> next -> middle"],
  ]) {
    if (!(name in result.samples)) continue;
    const laidOut = median(result.samples[name].map((s) => s[0]));
    const framed = median(result.samples[name].map((s) => s[1]));
    console.log(
      `  ${label}: ${laidOut.toFixed(1)} ms script, style and layout; ` +
        `${framed.toFixed(1)} ms to the next frames`,
    );
  }
}

main()
  .catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
  })
  .finally(() => browser.close());
