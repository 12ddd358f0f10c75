// Times the step-through page in headless Chromium: from the first step to
// the last and back, and from the first to the last pair and back. It drives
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

const browser = launch(chromium, "file://" + path.resolve(page) + "#step=0");

// In the page: each move is timed twice, once up to the end of the script,
// style and layout that it causes (forced at once), and once up to the next
// frame, which adds painting and the wait for the frame. A single step back
// and forth from the middle shows what the frames cost whatever the distance.
// Every round trip must leave the page as it found it.
const measure = `(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const slider = document.getElementById("slider");
  const last = Number(slider.max);
  const key = (name) => document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  const moves = {
    End: () => key("End"),
    Home: () => key("Home"),
    ArrowRight: () => key("ArrowRight"),
    ArrowLeft: () => key("ArrowLeft"),
    lastPair: () => { slider.value = String(last - 1); slider.dispatchEvent(new Event("input")); },
  };
  async function time(move) {
    const start = performance.now();
    moves[move]();
    document.body.getBoundingClientRect();
    const laidOut = performance.now();
    await frame();
    return [laidOut - start, performance.now() - start];
  }
  const state = () =>
    document.getElementById("listing").innerHTML +
    [...document.querySelectorAll(".pane, .block, .edge")].map((e) => e.getAttribute("class")).join();
  const trips = [["toLast", "End", "Home"], ["toLastPair", "lastPair", "Home"], ["oneStep", "ArrowRight", "ArrowLeft"]];
  const samples = { toLast: [], toLastPair: [], oneStep: [] };
  await frame();
  for (let i = 0; i < ${runs}; ++i) {
    for (const [name, there, back] of trips) {
      if (name === "oneStep") { slider.value = String(last >> 1); slider.dispatchEvent(new Event("input")); }
      const before = state();
      await frame();
      const forth = await time(there);
      const again = await time(back);
      if (state() !== before) throw new Error(name + " did not return the page to its step");
      samples[name].push([forth[0] + again[0], forth[1] + again[1]]);
    }
    key("Home");
  }
  return { last, samples, edges: document.querySelectorAll(".edge").length };
})()`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const sessionId = await browser.attach();
  while ((await browser.evaluate(sessionId, "document.readyState")) !== "complete")
    await new Promise((r) => setTimeout(r, 50));
  const result = await browser.evaluate(sessionId, measure);
  console.log(
    `page: ${fs.statSync(page).size} bytes, ${result.last} steps after the first, ` +
      `${result.edges} edge elements; ${runs} runs, medians:`
  );
  for (const [name, label] of [
    ["toLast", "first step -> last (the reversal) -> first"],
    ["toLastPair", "first step -> last pair -> first"],
    ["oneStep", "middle step -> next -> middle"],
  ]) {
    const laidOut = median(result.samples[name].map((s) => s[0]));
    const framed = median(result.samples[name].map((s) => s[1]));
    console.log(
      `  ${label}: ${laidOut.toFixed(1)} ms script, style and layout; ` +
        `${framed.toFixed(1)} ms to the next frames`
    );
  }
}

main()
  .catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
  })
  .finally(() => browser.close());
