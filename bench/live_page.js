// Times the live page in headless Chromium as its session is typed: for
// each snapshot, the script, style and layout that showing it costs, and the
// time to the frame painted after it, both from the snapshot's arrival. The
// session is served by tests/picture/live_fixture.js, a line at a time, each
// once the page has painted the one before.
//
// Usage: node bench/live_page.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE INPUT
"use strict";
const fs = require("fs");
const { launch } = require("../tests/picture/devtools_pipe.js");
const { start } = require("../tests/picture/live_fixture.js");

const [chromium, program, picture, inputFile] = process.argv.slice(2);
if (!chromium || !program || !picture || !inputFile) {
  console.error("usage: node bench/live_page.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE INPUT");
  process.exit(2);
}

// Runs in the page before its own script: each listener of snapshots that
// the page adds is timed, up to the end of the style and layout it causes
// (forced at once), and up to the frame after it, painted.
const timed = `window.liveTimes = [];
window.EventSource = class extends EventSource {
  addEventListener(type, listener, options) {
    if (type !== "snapshot") return super.addEventListener(type, listener, options);
    super.addEventListener(type, (event) => {
      const start = performance.now();
      listener(event);
      document.body.getBoundingClientRect();
      const laidOut = performance.now();
      requestAnimationFrame(() =>
        setTimeout(() => liveTimes.push([laidOut - start, performance.now() - start]), 0));
    }, options);
  }
};`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const input = fs.readFileSync(inputFile, "utf8").trimEnd().split("\n");
  const session = await start({ program, picture, input });
  const browser = launch(chromium, "about:blank");
  try {
    const tab = await browser.attach();
    const evaluate = (expression) => browser.evaluate(tab, expression);
    await browser.send("Page.enable", {}, tab);
    await browser.send("Page.addScriptToEvaluateOnNewDocument", { source: timed }, tab);
    await session.type();
    const loaded = new Promise((resolve) => browser.on("Page.loadEventFired", resolve));
    await browser.send("Page.navigate", { url: session.url }, tab);
    await loaded;
    // The page gets the newest snapshot once it connects.
    const timesAfter = async (count) => {
      while ((await evaluate("liveTimes.length")) < count)
        await new Promise((resolve) => setTimeout(resolve, 5));
    };
    await timesAfter(1);
    for (let line = 2; line <= input.length; ++line) {
      await session.type();
      await timesAfter(line);
    }
    const times = (await evaluate("liveTimes")).slice(1);
    const shown = await evaluate(`document.getElementById("position").textContent`);
    const pairs = times.slice(0, -1);
    const end = times[times.length - 1];
    const worst = (values) => Math.max(...values);
    console.log(`${pairs.length} snapshots of a pair each, then the end; the page shows ${shown}`);
    console.log(
      `  a pair: ${median(pairs.map((t) => t[0])).toFixed(1)} ms script, style and layout ` +
        `(worst ${worst(pairs.map((t) => t[0])).toFixed(1)}); ` +
        `${median(pairs.map((t) => t[1])).toFixed(1)} ms to the frame painted ` +
        `(worst ${worst(pairs.map((t) => t[1])).toFixed(1)})`,
    );
    console.log(
      `  the end, with the reversal: ${end[0].toFixed(1)} ms script, style and layout; ` +
        `${end[1].toFixed(1)} ms to the frame painted`,
    );
  } finally {
    await browser.close();
    await session.close();
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
