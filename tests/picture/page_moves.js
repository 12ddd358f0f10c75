// Moves through a step-through page in headless Chromium the way a person
// does (the buttons, the arrow keys, Home and End, the slider, an address
// typed after the page has loaded, play, the walk through the reversal,
// the drawing's zoom) and, after every move, compares what the page shows
// with the transcript it was made from: both listings, the lines and
// entries marked, the edges drawn, faded and standing out, and the
// address's #step=K. The page keeps the lists of the step it shows and
// moves from there, so only a move, above all one back or across a block of
// edges, can show a fault in that. Any console message or exception fails
// too.
//
// Usage: node page_moves.js CHROMIUM PAGE TRANSCRIPT
// Exits 1 at the first mismatch, saying which move and what differs.
"use strict";
const fs = require("fs");
const { withTab } = require("./devtools_pipe.js");
const { stepsOf, expected, SHOWN, difference } = require("./walk_steps.js");

const FIELDS = ["hash", "listing", "reversedListing", "marked", "edges", "faded", "headsAtStart", "newEdge", "newEdgeWidth", "markInView"];

const KEY_CODES = { ArrowLeft: 37, ArrowRight: 39, Home: 36, End: 35, PageUp: 33, PageDown: 34 };

async function main() {
  const [chromium, page, transcriptPath] = process.argv.slice(2);
  if (!chromium || !page || !transcriptPath) {
    console.error("usage: node page_moves.js CHROMIUM PAGE TRANSCRIPT");
    process.exit(2);
  }
  const steps = stepsOf(fs.readFileSync(transcriptPath, "utf8"));
  await withTab(chromium, "page_moves", 60, async (tab) => {
    const { send, evaluate } = tab;

    // Listening from before the page loads, so that nothing it says is missed.
    const said = await tab.listen();
    await tab.open(page, 0);

    // Every edge of an added pair is in the page, before the reversal, still
    // to turn and turned, so that one left out cannot pass for one hidden.
    // The page makes the drawing of the reversal once it is idle.
    await evaluate(`new Promise((done) => requestIdleCallback(done))`);
    const ids = await evaluate(
      `[...document.querySelectorAll("[id^='b-e'], [id^='a-e'], [id^='t-e']")].map((e) => e.id).sort()`,
    );
    const all = steps.added.flatMap((p) => ["a-e" + p, "b-e" + p, "t-e" + p]).sort();
    if (JSON.stringify(ids) !== JSON.stringify(all))
      throw new Error("the page's edges are not those of the transcript's added pairs");

    const key = async (name) => {
      const event = { key: name, code: name, windowsVirtualKeyCode: KEY_CODES[name] };
      await send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
      await send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    };
    const click = async (id) => {
      const [x, y] = await evaluate(`(() => {
        const r = document.getElementById("${id}").getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
      })()`);
      for (const type of ["mousePressed", "mouseReleased"])
        await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
    };
    const slide = (k) =>
      evaluate(`(() => {
        const slider = document.getElementById("slider");
        slider.value = "${k}";
        slider.dispatchEvent(new Event("input", { bubbles: true }));
      })()`);
    // Resolves once the page has had the hashchange.
    const address = (hash) =>
      evaluate(`new Promise((resolve) => {
        addEventListener("hashchange", () => resolve(), { once: true });
        setTimeout(resolve, 2000);
        location.hash = "${hash}";
      })`);
    const sliderKey = async (name) => {
      await evaluate(`document.getElementById("slider").focus()`);
      await key(name);
    };

    async function check(what, k) {
      const problem = difference(expected(steps, k), await evaluate(SHOWN), FIELDS);
      if (problem !== null) throw new Error(`after ${what} (step ${k}): ${problem}`);
      if (said.length > 0)
        throw new Error(`after ${what} (step ${k}): the page said\n  ${said.join("\n  ")}`);
    }

    const last = steps.last;
    const P = steps.pairCount;
    if (P <= 2 * 64 + 2 || !steps.reversed)
      throw new Error(`the transcript needs more than 130 pairs and the reversal (has ${P})`);
    await check("loading #step=0", 0);

    // [what is done, the move, the step it leads to]. Blocks of edges start
    // at pairs 64, 128 and 192: steps cross them on the way up and back,
    // jumps over several at once.
    const moves = [
      ["Next", () => click("next"), 1],
      ["Next", () => click("next"), 2],
      ["Previous", () => click("previous"), 1],
      ["Previous", () => click("previous"), 0],
      ["Previous at the first step", () => click("previous"), 0],
      ["ArrowLeft at the first step", () => key("ArrowLeft"), 0],
      ["slider to 62", () => slide(62), 62],
      ["ArrowRight", () => key("ArrowRight"), 63],
      ["ArrowRight", () => key("ArrowRight"), 64],
      ["ArrowRight", () => key("ArrowRight"), 65],
      ["ArrowLeft", () => key("ArrowLeft"), 64],
      ["ArrowLeft", () => key("ArrowLeft"), 63],
      ["ArrowLeft", () => key("ArrowLeft"), 62],
      ["slider to 130", () => slide(130), 130],
      ["Previous", () => click("previous"), 129],
      ["Previous", () => click("previous"), 128],
      ["Previous", () => click("previous"), 127],
      ["Next", () => click("next"), 128],
      ["ArrowRight on the slider", () => sliderKey("ArrowRight"), 129],
      ["ArrowLeft on the slider", () => sliderKey("ArrowLeft"), 128],
      ["Next", () => click("next"), 129],
      ["#step=30 after loading", () => address("#step=30"), 30],
      ["#step=127 after loading", () => address("#step=127"), 127],
      ["ArrowRight", () => key("ArrowRight"), 128],
      ["End", () => key("End"), last],
      ["ArrowRight at the last step", () => key("ArrowRight"), last],
      ["Previous from the last step", () => click("previous"), last - 1],
      ["ArrowLeft", () => key("ArrowLeft"), last - 2],
      ["Next", () => click("next"), last - 1],
      ["Next to the last step", () => click("next"), last],
      ["Next at the last step", () => click("next"), last],
      ["Home from the reversal", () => key("Home"), 0],
      ["End", () => key("End"), last],
      ["slider to 100 from the reversal", () => slide(100), 100],
      ["slider to 3", () => slide(3), 3],
      ["#step=99999 after loading", () => address("#step=99999"), last],
      ["#step=192 after loading", () => address("#step=192"), 192],
      ["ArrowLeft", () => key("ArrowLeft"), 191],
      ["Next", () => click("next"), 192],
      ["#step=x after loading", () => address("#step=x"), 0],
      ["slider to the last pair", () => slide(P), P],
      ["Home", () => key("Home"), 0],
      ["#step=64 after loading", () => address("#step=64"), 64],
      ["ArrowLeft", () => key("ArrowLeft"), 63],
      ["slider to the last step", () => slide(last), last],
      // Into the reversal, whose turned edges lie in blocks of their own.
      ["slider into the walk", () => slide(P + 70), P + 70],
      ["PageUp in the walk", () => key("PageUp"), P + 69],
      ["slider back to 130", () => slide(130), 130],
      ["slider to the walk's start", () => slide(P + 1), P + 1],
      ["PageDown", () => key("PageDown"), P + 2],
      ["slider to 64 in the walk", () => slide(P + 1 + 64), P + 1 + 64],
      ["PageDown across a block", () => key("PageDown"), P + 1 + 65],
      ["PageUp", () => key("PageUp"), P + 1 + 64],
      ["PageUp across a block", () => key("PageUp"), P + 1 + 63],
      ["Skip within the walk", () => click("skip"), last],
      ["slider to 0", () => slide(0), 0],
    ];
    for (const [what, move, k] of moves) {
      await move();
      await check(what, k);
    }

    // The drawing's view: zoomed and moved by keys, kept across steps, reset.
    const view = () => evaluate(`document.getElementById("stage").style.transform`);
    const press = async (name, code, modifiers = 0) => {
      const event = { key: name, code, modifiers };
      await send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
      await send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    };
    await press("+", "Equal", 8);
    await press("ArrowLeft", "ArrowLeft", 8);
    const zoomed = await view();
    if (!/translate\(.+\) scale\(1\.25\)/.test(zoomed) || /translate\(0px, 0px\)/.test(zoomed))
      throw new Error(
        `+ and Shift+ArrowLeft did not zoom and move the drawing: ${JSON.stringify(zoomed)}`,
      );
    await key("ArrowLeft");
    await check("ArrowLeft, zoomed", 0);
    if ((await view()) !== zoomed) throw new Error("a step did not keep the drawing's view");
    await press("0", "Digit0");
    if ((await view()) !== "translate(0px, 0px) scale(1)")
      throw new Error("0 did not reset the view");

    // Play, at its fastest: one tick from the step before the last to the
    // last, where it stops. Waiting half as long again as that tick took
    // shows that it stopped.
    const playLabel = () => evaluate(`document.getElementById("play").textContent`);
    await evaluate(`(() => {
      const speed = document.getElementById("speed");
      speed.value = "0.25";
      speed.dispatchEvent(new Event("change", { bubbles: true }));
    })()`);
    await slide(last - 1);
    const at = () => evaluate(`Number(document.getElementById("slider").value)`);
    const started = Date.now();
    await click("play");
    if ((await playLabel()) !== "Pause") throw new Error("Play did not start playing");
    while ((await at()) === last - 1) {
      if (Date.now() - started > 10000) throw new Error("Play did not advance in 10 s");
      await new Promise((r) => setTimeout(r, 20));
    }
    const tick = Date.now() - started;
    await check("one tick of Play", last);
    if ((await playLabel()) !== "Play") throw new Error("Play did not stop at the last step");
    await new Promise((r) => setTimeout(r, tick * 1.5));
    await check("Play's stop at the last step", last);
    // Play at the last step starts again from the first; a step by hand
    // stops it where it is. Play's ticks come from the page's clock, held
    // still here, so that no tick can come between the moves and the checks
    // however slowly a loaded machine answers; then it runs on for two ticks
    // of Play, and the page must still show the step made by hand.
    await send("Emulation.setVirtualTimePolicy", { policy: "pause" });
    await click("play");
    await check("Play at the last step", 0);
    await key("ArrowRight");
    if ((await playLabel()) !== "Play") throw new Error("a step by hand did not stop Play");
    const ticked = new Promise((resolve) => tab.on("Emulation.virtualTimeBudgetExpired", resolve));
    await send("Emulation.setVirtualTimePolicy", { policy: "advance", budget: 2 * 250 });
    await ticked;
    await check("a step by hand while playing", 1);
    const count = moves.length + 4;
    console.log(`page_moves: ${count} moves over ${last + 1} steps as the transcript says`);
  });
}

main().catch((error) => {
  console.error("page_moves: " + error.message);
  process.exitCode = 1;
});
