// Walks through the reversal of step-through pages in headless Chromium with
// the keys a presenter uses (PageDown, Space, PageUp, End, J for the jump)
// and, after every move, compares what the page shows with what the
// transcript says: the caption, both listings, the marked lines and
// entries, the edges drawn, faded, turned and standing out. The last step must be
// the transcript's reversed listing. Any console message or exception fails.
//
// Usage: node page_walk.js CHROMIUM PAGE TRANSCRIPT [PAGE TRANSCRIPT]...
// Exits 1 at the first mismatch, saying which page, which move and what differs.
"use strict";
const fs = require("fs");
const path = require("path");
const { withTab } = require("./devtools_pipe.js");
const { HEADER, stepsOf, expected, SHOWN, FIELDS, difference } = require("./walk_steps.js");

const KEYS = {
  PageDown: { code: "PageDown", windowsVirtualKeyCode: 34 },
  PageUp: { code: "PageUp", windowsVirtualKeyCode: 33 },
  " ": { code: "Space", windowsVirtualKeyCode: 32 },
  End: { code: "End", windowsVirtualKeyCode: 35 },
  Home: { code: "Home", windowsVirtualKeyCode: 36 },
  j: { code: "KeyJ", windowsVirtualKeyCode: 74 },
};

async function walkPage(tab, page, transcriptPath) {
  const { send, evaluate } = tab;
  const steps = stepsOf(fs.readFileSync(transcriptPath, "utf8"));
  if (!steps.reversed) throw new Error(`${transcriptPath} does not reach the reversal`);
  // The order worked out here must itself give the program's reversed listing.
  const end = expected(steps, steps.last);
  const final = HEADER + "\n" + steps.final.map((line) => line + "\n").join("");
  if (end.reversedListing !== final)
    throw new Error("the walk's order does not give the transcript's reversal");

  await tab.open(page, steps.pairCount);
  const key = async (name) => {
    const event = { key: name, ...KEYS[name] };
    await send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
    await send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
  };
  const check = async (what, k) => {
    const problem = difference(expected(steps, k), await evaluate(SHOWN), FIELDS);
    if (problem !== null)
      throw new Error(`${path.basename(transcriptPath)}, after ${what} (step ${k}): ${problem}`);
  };

  const P = steps.pairCount;
  const last = steps.last;
  await check("loading the last pair", P);
  // Forward through the whole walk, by PageDown and Space in turn.
  for (let k = P + 1; k <= last; ++k) {
    const name = k % 2 === 0 ? "PageDown" : " ";
    await key(name);
    await check(name === " " ? "Space" : name, k);
  }
  await key("PageDown");
  await check("PageDown at the last step", last);
  const moves = [
    ["PageUp", last - 1],
    ["PageUp", last - 2],
    ["j", last],
    ["Home", 0],
    ["End", last],
  ];
  for (const [name, k] of moves) {
    await key(name);
    await check(name, Math.max(k, 0));
  }
  // The jump from the last pair past the walk, and from within it.
  await evaluate(`location.hash = "#step=${P}"`);
  await check("#step=" + P, P);
  await key("j");
  await check("j from the last pair", last);
  const middle = P + 1 + Math.floor(steps.walk.length / 2);
  await evaluate(`location.hash = "#step=${middle}"`);
  await check("#step=" + middle, middle);
  await key("j");
  await check("j from the middle of the walk", last);
  return last - P + moves.length + 5;
}

async function main() {
  const [chromium, ...pairs] = process.argv.slice(2);
  if (!chromium || pairs.length === 0 || pairs.length % 2 !== 0) {
    console.error("usage: node page_walk.js CHROMIUM PAGE TRANSCRIPT [PAGE TRANSCRIPT]...");
    process.exit(2);
  }
  await withTab(chromium, "page_walk", 90, async (tab) => {
    const said = await tab.listen();
    let moves = 0;
    for (let at = 0; at < pairs.length; at += 2) {
      moves += await walkPage(tab, pairs[at], pairs[at + 1]);
      if (said.length > 0) throw new Error(`${pairs[at]}: the page said\n  ${said.join("\n  ")}`);
    }
    console.log(
      `page_walk: ${moves} moves through ${pairs.length / 2} reversals as the transcripts say`,
    );
  });
}

main().catch((error) => {
  console.error("page_walk: " + error.message);
  process.exitCode = 1;
});
