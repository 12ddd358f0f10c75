// What a person sees of the listing and of the drawing as the page scrolls
// and zooms, in headless Chromium:
// - the marked line of a listing far longer than its pane, seen whole within
//   the pane, after each move up the listing as after each move down, and
//   after the window takes another size;
// - a marked edge's width on the screen at any zoom, whether the zoom came
//   before the edge was marked or after;
// - the wheel, which zooms in when turned away from the person and out when
//   turned towards them, about the point under the pointer, within its
//   limits.
// Any console message or exception fails too.
//
// Usage: node page_view.js CHROMIUM PAGE TRANSCRIPT
// Exits 1 at the first mismatch, saying which move and what differs.
"use strict";
const fs = require("fs");
const { withTab } = require("./devtools_pipe.js");
const { stepsOf, expected, SHOWN, difference } = require("./walk_steps.js");

// The keys, as a US keyboard sends them.
const KEYS = {
  ArrowLeft: { code: "ArrowLeft", windowsVirtualKeyCode: 37 },
  ArrowRight: { code: "ArrowRight", windowsVirtualKeyCode: 39 },
  Home: { code: "Home", windowsVirtualKeyCode: 36 },
  End: { code: "End", windowsVirtualKeyCode: 35 },
  "+": { code: "Equal", modifiers: 8 },
  "-": { code: "Minus" },
  0: { code: "Digit0" },
};

async function main() {
  const [chromium, page, transcriptPath] = process.argv.slice(2);
  if (!chromium || !page || !transcriptPath) {
    console.error("usage: node page_view.js CHROMIUM PAGE TRANSCRIPT");
    process.exit(2);
  }
  const steps = stepsOf(fs.readFileSync(transcriptPath, "utf8"));
  await withTab(chromium, "page_view", 60, async (tab) => {
    const { send, evaluate } = tab;
    const said = await tab.listen();
    await tab.open(page, 0);

    const key = async (name, times = 1) => {
      for (let i = 0; i < times; ++i)
        for (const type of ["keyDown", "keyUp"])
          await send("Input.dispatchKeyEvent", { type, key: name, ...KEYS[name] });
    };
    // The picture's box, and a turn of the wheel at (x, y) within it, in
    // whole pixels as a mouse gives them.
    const picture = () =>
      evaluate(`(() => {
        const box = document.getElementById("picture").getBoundingClientRect();
        return { left: box.left, top: box.top, width: box.width, height: box.height };
      })()`);
    const wheel = (x, y, deltaY) =>
      send("Input.dispatchMouseEvent", { type: "mouseWheel", x, y, deltaX: 0, deltaY });
    const check = async (what, k, fields) => {
      const problem = difference(expected(steps, k), await evaluate(SHOWN), fields);
      if (problem !== null) throw new Error(`after ${what} (step ${k}): ${problem}`);
      if (said.length > 0)
        throw new Error(`after ${what} (step ${k}): the page said\n  ${said.join("\n  ")}`);
    };

    // The listing: every step up to the last and back, each marking a line
    // far from the one before, above it or below it.
    const [listed, shown] = await evaluate(`(() => {
      const pane = document.getElementById("graph-listing");
      return [pane.scrollHeight, pane.clientHeight];
    })()`);
    if (listed < 3 * shown)
      throw new Error(`the listing (${listed} px) must be far longer than its pane (${shown} px)`);
    const listing = ["hash", "listing", "reversedListing", "marked", "markInView"];
    for (let k = 1; k <= steps.last; ++k) {
      await key("ArrowRight");
      await check("ArrowRight", k, listing);
    }
    for (let k = steps.last - 1; k >= 0; --k) {
      await key("ArrowLeft");
      await check("ArrowLeft", k, listing);
    }
    await key("End");
    await check("End", steps.last, listing);
    // A window that takes another size after the page has shown its step,
    // as a phone's or a projector's may: the marked lines come back into
    // view.
    const frame = "new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(0), 0)))";
    await key("ArrowLeft", 3);
    for (const [width, height] of [[400, 700], [1024, 768]]) {
      await tab.resize(width, height);
      await evaluate(frame);
      await check(`the window made ${width}x${height}`, steps.last - 3, listing);
    }

    // A marked edge's width, zoomed after it was marked and before.
    const width = ["hash", "newEdge", "newEdgeWidth"];
    const centre = async () => {
      const box = await picture();
      return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
    };
    const zooms = [
      ["Home, then the second pair's step", () => key("Home").then(() => key("ArrowRight", 2)), 2],
      ["+ four times on a marked edge", () => key("+", 4), 2],
      ["ArrowRight, zoomed in", () => key("ArrowRight"), 3],
      ["- eight times on a marked edge", () => key("-", 8), 3],
      ["End, zoomed out", () => key("End"), steps.last],
      ["the wheel, zooming in", async () => wheel(...(await centre()), -600), steps.last],
      ["ArrowLeft, zoomed in by the wheel", () => key("ArrowLeft"), steps.last - 1],
      ["0, resetting the zoom", () => key("0"), steps.last - 1],
    ];
    for (const [what, move, k] of zooms) {
      await move();
      await check(what, k, width);
    }

    // The wheel, from the view reset, always at the same point: the point of
    // the drawing under the pointer stays there. [what, the wheel's turns,
    // the scale they lead to]
    const turns = [
      ["a turn away from the person zooms in", [-300], Math.E],
      ["a turn towards the person zooms out", [300], 1 / Math.E],
      ["a turn and its opposite cancel out", [-300, 300], 1],
      ["zooming in stops at 40 times", [-1500, -1500], 40],
      ["zooming out stops at a quarter", [1500], 0.25],
    ];
    const box = await picture();
    const [x, y] = [Math.round(box.left) + 100, Math.round(box.top) + 80];
    const [px, py] = [x - box.left, y - box.top];
    for (const [what, deltas, scale] of turns) {
      await key("0");
      for (const deltaY of deltas) await wheel(x, y, deltaY);
      const view = await evaluate(`document.getElementById("stage").style.transform`);
      const match = /^translate\((\S+)px, (\S+)px\) scale\((\S+)\)$/.exec(view);
      const [tx, ty, s] = match === null ? [NaN, NaN, NaN] : match.slice(1).map(Number);
      const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;
      if (
        !near(s, scale, scale * 1e-4) ||
        !near(tx, px * (1 - scale), 0.01) ||
        !near(ty, py * (1 - scale), 0.01)
      )
        throw new Error(
          `${what}: the view is ${JSON.stringify(view)}, not a scale of ${scale} about ` +
            `(${px}, ${py})`,
        );
    }
    if (said.length > 0) throw new Error(`the page said\n  ${said.join("\n  ")}`);
    console.log(
      `page_view: ${2 * steps.last + 1} moves up and down the listing, ` +
        `${zooms.length} zooms of a marked edge, ${turns.length} turns of the wheel`,
    );
  });
}

main().catch((error) => {
  console.error("page_view: " + error.message);
  process.exitCode = 1;
});
