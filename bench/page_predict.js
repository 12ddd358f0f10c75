// Times predict mode on the step-through page in headless Chromium: a
// question shown by a step forward, and the step revealed by an answer or by
// Next unanswered, among the pairs and in the reversal's walk, where the
// answer is a vertex then its place. Each is timed up to the end of the
// script, style and layout it causes (forced at once), and up to the next
// frame, which adds painting, as bench/page_jump.js times a step.
//
// Usage: node bench/page_predict.js CHROMIUM PAGE [RUNS]
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("../tests/picture/devtools_pipe.js");

const [chromium, page, runsText] = process.argv.slice(2);
if (!chromium || !page) {
  console.error("usage: node bench/page_predict.js CHROMIUM PAGE [RUNS]");
  process.exit(2);
}
const runs = Number(runsText || 21);

const browser = launch(chromium, "about:blank");

// In the page: each round goes to the step before the one asked, with no
// answer kept, and times the question and the answer that reveals it.
const measure = `(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const element = (id) => document.getElementById(id);
  const slider = element("slider");
  const last = Number(slider.max);
  const dialogue = JSON.parse(element("dialogue").textContent);
  const pairCount = dialogue.pairs.length;
  const key = (name) => document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  // A jump, which asks nothing, to step k.
  const goTo = (k) => {
    key("Home");
    slider.value = String(k);
    slider.dispatchEvent(new Event("input"));
    element("reset-tally").click();
  };
  async function time(move) {
    const start = performance.now();
    move();
    document.body.getBoundingClientRect();
    const laidOut = performance.now();
    await frame();
    return [laidOut - start, performance.now() - start];
  }
  const check = (what, holds) => {
    if (!holds) throw new Error(what);
  };
  const asked = () => element("question").textContent.endsWith("?");
  const revealed = () => element("verdict").textContent !== "";
  const samples = {};
  const add = (name, sample) => (samples[name] ??= []).push(sample);
  const rounds = [
    ["pair", pairCount >> 1, async () => {
      add("pair answered", await time(() => element("choices").querySelector("button").click()));
    }],
    ["pair", pairCount >> 1, async () => add("pair unanswered", await time(() => key("ArrowRight")))],
  ];
  const walkMiddle = (pairCount + 1 + last) >> 1;
  if (dialogue.reversed && walkMiddle > pairCount + 1)
    rounds.push(["walk", walkMiddle, async () => {
      add("walk vertex picked", await time(() => {
        element("typed-id").value = "0";
        element("typed").requestSubmit();
      }));
      check("no place is offered", element("choices").querySelector("button") !== null);
      const places = element("choices").querySelectorAll("button");
      add("walk answered", await time(() => places[places.length - 1].click()));
    }]);
  while (dialogue.reversed && element("after-pane").firstElementChild === null)
    await new Promise((done) => setTimeout(done, 50));
  for (let i = 0; i < ${runs}; ++i)
    for (const [kind, from, answer] of rounds) {
      goTo(from);
      await frame();
      add(kind + " asked", await time(() => key("ArrowRight")));
      check("no question is shown", asked());
      await answer();
      check("no verdict is shown", revealed());
    }
  return { last, samples };
})()`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const sessionId = await browser.attach();
  await browser.send("Page.enable", {}, sessionId);
  await browser.send(
    "Page.navigate",
    { url: "file://" + path.resolve(page) + "#step=0&predict" },
    sessionId,
  );
  const ready = `document.readyState === "complete" && document.getElementById("slider") !== null`;
  while (!(await browser.evaluate(sessionId, ready))) await new Promise((r) => setTimeout(r, 50));
  const result = await browser.evaluate(sessionId, measure);
  console.log(
    `page: ${fs.statSync(page).size} bytes, ${result.last} steps after the first; ` +
      `${runs} runs, medians:`,
  );
  for (const [name, label] of [
    ["pair asked", "a pair asked (a step forward)"],
    ["pair answered", "a pair revealed by its answer"],
    ["pair unanswered", "a pair revealed by Next, unanswered"],
    ["walk asked", "an edge of the walk asked"],
    ["walk vertex picked", "the walk's vertex picked, its places offered"],
    ["walk answered", "an edge revealed by its place"],
  ]) {
    if (!(name in result.samples)) continue;
    const laidOut = median(result.samples[name].map((s) => s[0]));
    const framed = median(result.samples[name].map((s) => s[1]));
    console.log(
      `  ${label}: ${laidOut.toFixed(1)} ms script, style and layout; ` +
        `${framed.toFixed(1)} ms to the next frame`,
    );
  }
}

main()
  .catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
  })
  .finally(() => browser.close());
