// Every step of step-through pages in headless Chromium, at the window
// sizes of a class, checked against the first: every vertex's shape stands
// where it stood at step 0, each marked line of the listing is whole in its
// scroller with nothing over it (and, at the end, every line of a reversed
// listing of up to 20 vertices from 1024 x 768 up), the program's header
// over a listing takes two lines at most, and the legend names exactly the
// marks the drawing shows, each of its items wholly in view.
//
// Usage: node page_steady.js CHROMIUM PAGE [PAGE]...
// Exits 1 with every step that failed, page, size and step named.
"use strict";
const path = require("path");
const { withTab } = require("./devtools_pipe.js");

const SIZES = [
  [1024, 768],
  [1280, 720],
  [1920, 1080],
  [400, 700],
];

// In the page: walks from step 0 to the last with the Right arrow, checking
// each step once its frame is drawn (what content-visibility shows, and
// what is found at a point, are settled then); returns the problems found,
// the first twenty.
const WALK = `(async () => {
  const problems = [];
  const say = (k, text) => problems.length < 20 && problems.push("step " + k + ": " + text);
  const shownPane = () =>
    document.querySelector("#before-pane:not(.off)") ??
    document.querySelector("#after-pane:not(.off)");
  const vertexBoxes = () =>
    [...shownPane().querySelectorAll("g.node")].map((node) => {
      const box = node.querySelector("ellipse, polygon, path").getBoundingClientRect();
      return [node.id.slice(2), box.left, box.top, box.width, box.height];
    });
  // The marks drawn: every edge shown, by what its classes and group make it.
  const drawnMarks = () => {
    const pane = shownPane();
    const after = pane.id === "after-pane";
    const marks = new Set();
    for (const edge of pane.querySelectorAll(".edge")) {
      if (edge.closest(".off") !== null) continue;
      const is = (name) => edge.classList.contains(name);
      if (after) marks.add(edge.closest(".to-turn") ? "to-turn" : is("new") ? "current" : "turned");
      else marks.add(is("new") ? "new" : is("existing") ? "existing" : "edge");
    }
    return marks;
  };
  const scrollerOf = (element) => {
    for (let e = element.parentElement; e !== null; e = e.parentElement)
      if (/auto|scroll/.test(getComputedStyle(e).overflowY)) return e;
    return document.documentElement;
  };
  // A line whole in its scroller's visible box, and itself what is
  // found at its text's four corners (two pixels in, as hit testing rounds
  // to whole pixels).
  const checkRow = (k, line) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    const text = range.getBoundingClientRect();
    const box = line.getBoundingClientRect();
    const row = { left: text.left, right: text.right, top: box.top, bottom: box.bottom };
    const scroller = scrollerOf(line);
    const s = scroller.getBoundingClientRect();
    // Within its borders and scroll bars, which are whole pixels.
    const inside = {
      left: s.left + scroller.clientLeft,
      top: s.top + scroller.clientTop,
      right: s.right - (scroller.offsetWidth - scroller.clientWidth - scroller.clientLeft),
      bottom: s.bottom - (scroller.offsetHeight - scroller.clientHeight - scroller.clientTop),
    };
    const name = JSON.stringify(line.textContent.trim());
    if (row.left < inside.left - 0.5 || row.right > inside.right + 0.5 ||
        row.top < inside.top - 0.5 || row.bottom > inside.bottom + 0.5)
      return say(k, "the line " + name + " is not whole in its pane");
    for (const [x, y] of [[row.left + 2, row.top + 2], [row.right - 2, row.top + 2],
                          [row.left + 2, row.bottom - 2], [row.right - 2, row.bottom - 2]]) {
      const top = document.elementsFromPoint(x, y)[0];
      if (top === undefined || !line.contains(top)) {
        const what = top ? top.tagName + "#" + top.id + "." + top.className : "nothing";
        return say(k, "the line " + name + " is covered at (" + x.toFixed(0) + ", " +
          y.toFixed(0) + ") by " + what);
      }
    }
  };
  const checkLegend = (k) => {
    const legend = document.getElementById("legend");
    const named = [...legend.querySelectorAll("li:not([hidden])")];
    const want = [...drawnMarks()].sort().join(", ");
    const got = named.map((li) => li.dataset.mark).sort().join(", ");
    if (want !== got) say(k, "the legend names [" + got + "], the drawing shows [" + want + "]");
    const l = legend.getBoundingClientRect();
    for (const li of named) {
      const box = li.getBoundingClientRect();
      if (box.width === 0 || box.bottom > l.bottom + 0.5 || box.right > innerWidth)
        say(k, "the legend's " + li.dataset.mark + " is cut off");
    }
  };

  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const last = Number(document.getElementById("slider").max);
  await frame();
  const first = vertexBoxes();
  const key = (name) =>
    document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  for (let k = 0; k <= last; ++k) {
    if (k > 0) key("ArrowRight");
    await frame();
    const boxes = vertexBoxes();
    const moved = boxes.find((b, i) => b.some((x, j) => j > 0 && Math.abs(x - first[i][j]) > 1));
    if (moved) {
      const i = boxes.indexOf(moved);
      say(k, "vertex " + moved[0] + " is at " + moved.slice(1).map((x) => x.toFixed(1)) +
        ", at step 0 " + first[i].slice(1).map((x) => x.toFixed(1)));
    }
    for (const line of document.querySelectorAll("#listing .changed")) checkRow(k, line);
    checkLegend(k);
    // The program's header over each listing shown takes two lines at most.
    for (const header of document.querySelectorAll("#listing .header")) {
      if (header.offsetParent === null) continue;
      const style = getComputedStyle(header);
      const high = header.clientHeight - parseFloat(style.paddingTop);
      const lines = high / parseFloat(style.lineHeight);
      if (lines > 2.05) say(k, "the listing's header takes " + lines.toFixed(1) + " lines");
    }
    // At the end the reversed listing is read whole, up to 20 vertices on
    // a 1024 x 768 screen.
    const lines = document.querySelectorAll("#reversed-lines .line");
    if (k === last && innerWidth >= 1024 && innerHeight >= 768 && lines.length <= 20)
      for (const line of lines) checkRow(k, line);
  }
  return problems;
})()`;

async function main() {
  const [chromium, ...pages] = process.argv.slice(2);
  if (!chromium || pages.length === 0) {
    console.error("usage: node page_steady.js CHROMIUM PAGE [PAGE]...");
    process.exit(2);
  }
  await withTab(chromium, "page_steady", 240, async (tab) => {
    const problems = [];
    for (const page of pages)
      for (const [width, height] of SIZES) {
        await tab.resize(width, height);
        await tab.open(page, 0);
        for (const problem of await tab.evaluate(WALK))
          problems.push(`${path.basename(page)} at ${width}x${height}, ${problem}`);
      }
    if (problems.length > 0) throw new Error("\n  " + problems.join("\n  "));
    console.log(`page_steady: ${pages.length} pages walked at ${SIZES.length} sizes`);
  });
}

main().catch((error) => {
  console.error("page_steady: " + error.message);
  process.exitCode = 1;
});
