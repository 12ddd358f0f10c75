// Moves through a step-through page in headless Chromium the way a person
// does (the buttons, the arrow keys, Home and End, the slider, an address
// typed after the page has loaded, play) and, after every move, compares
// what the page shows with the transcript it was made from: the listing, the
// lines marked as changed, the edges drawn, and the address's #step=K. The
// page keeps the lists of the step it shows and moves from there, so only a
// move, above all one back or across a block of edges, can show a fault in
// that. Any console message or exception fails too.
//
// Usage: node page_moves.js CHROMIUM PAGE TRANSCRIPT
// Exits 1 at the first mismatch, saying which move and what differs.
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("./devtools_pipe.js");

const HEADER = "Adjacencies: All Vertices and their respective adj lists:";

// The listing of every step, by the transcript: the empty graph, one after
// each pair, and the reversed one if the transcript goes that far.
function stepsOf(transcript) {
  const count = /NOTE: All vertex IDs must be from zero to (\d+)/.exec(transcript);
  if (count === null) throw new Error("the transcript names no vertex count");
  const n = Number(count[1]) + 1;
  const text = transcript.split("\n");
  const listings = [Array.from({ length: n }, (_, v) => v + "-> ")];
  text.forEach((line, at) => {
    if (line === HEADER) listings.push(text.slice(at + 1, at + 1 + n));
  });
  const reversed = transcript.includes("\nReady to reverse the graph\n");
  const pairCount = listings.length - 1 - (reversed ? 1 : 0);
  // A pair was added if and only if it changed the listing.
  const added = [];
  for (let k = 0; k < pairCount; ++k)
    if (listings[k + 1].some((line, v) => line !== listings[k][v])) added.push(k);
  return { listings, pairCount, added, last: listings.length - 1 };
}

// What the page should show at step `k`.
function expected(steps, k) {
  const lines = steps.listings[k];
  const before = k === 0 ? lines : steps.listings[k - 1];
  const edges =
    k > steps.pairCount
      ? steps.added.map((p) => "a-e" + p)
      : steps.added.filter((p) => p < k).map((p) => "b-e" + p);
  return {
    hash: "#step=" + k,
    listing: HEADER + "\n" + lines.map((line) => line + "\n").join(""),
    marked: lines.filter((line, v) => line !== before[v]),
    edges: edges.sort(),
  };
}

// What the page shows, read in it. An edge is shown unless it or something
// around it is transparent, hidden, or hidden with its pane; the browser
// tells, without laying out what a hidden pane holds.
const SHOWN = `(() => {
  const seen = (e) => e.checkVisibility({ opacityProperty: true, visibilityProperty: true });
  const listing = document.getElementById("listing");
  return {
    hash: location.hash,
    listing: listing.textContent,
    marked: [...listing.querySelectorAll(".changed")].map((e) => e.textContent.replace(/\\n$/, "")),
    edges: [...document.querySelectorAll("[id^='b-e'], [id^='a-e']")]
      .filter(seen)
      .map((e) => e.id)
      .sort(),
  };
})()`;

const KEY_CODES = { ArrowLeft: 37, ArrowRight: 39, Home: 36, End: 35 };

async function main() {
  const [chromium, page, transcriptPath] = process.argv.slice(2);
  if (!chromium || !page || !transcriptPath) {
    console.error("usage: node page_moves.js CHROMIUM PAGE TRANSCRIPT");
    process.exit(2);
  }
  const steps = stepsOf(fs.readFileSync(transcriptPath, "utf8"));
  const browser = launch(chromium, "about:blank");
  // A browser that stops answering fails the test rather than hanging it.
  const watchdog = setTimeout(() => {
    console.error("page_moves: not done in 60 s; the browser may have stopped answering");
    browser.close().then(() => process.exit(1));
  }, 60000);
  try {
    const session = await browser.attach();
    const send = (method, params) => browser.send(method, params, session);
    const evaluate = (expression) => browser.evaluate(session, expression);

    // Listening from before the page loads, so that nothing it says is missed.
    const said = [];
    browser.on("Runtime.consoleAPICalled", (e) =>
      said.push("console." + e.type + ": " + e.args.map((a) => a.value ?? a.description).join(" "))
    );
    browser.on("Runtime.exceptionThrown", ({ exceptionDetails: d }) =>
      said.push("exception: " + (d.exception?.description ?? d.text))
    );
    browser.on("Log.entryAdded", ({ entry }) =>
      said.push(`log (${entry.level}, ${entry.source}): ${entry.text}`)
    );
    await send("Runtime.enable");
    await send("Log.enable");
    await send("Page.enable");
    const loaded = new Promise((resolve) => browser.on("Page.loadEventFired", resolve));
    await send("Page.navigate", { url: "file://" + path.resolve(page) + "#step=0" });
    await loaded;

    // Every edge of an added pair is in the page, before the reversal and
    // after it, so that one left out cannot pass for one hidden.
    const ids = await evaluate(
      `[...document.querySelectorAll("[id^='b-e'], [id^='a-e']")].map((e) => e.id).sort()`
    );
    const all = steps.added.flatMap((p) => ["a-e" + p, "b-e" + p]).sort();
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

    // Says what differs: the first line of a listing, the edges one way and
    // the other.
    function difference(field, want, shown) {
      if (field === "edges") {
        const missing = want.filter((id) => !shown.includes(id));
        const extra = shown.filter((id) => !want.includes(id));
        return `edges hidden that should be shown: [${missing}]; ` +
          `shown that should be hidden: [${extra}]`;
      }
      if (field === "listing") {
        const [a, b] = [want.split("\n"), shown.split("\n")];
        const at = a.findIndex((line, i) => line !== b[i]);
        const [line, other] = [JSON.stringify(a[at]), JSON.stringify(b[at])];
        return `listing line ${at}: transcript ${line}, page ${other}`;
      }
      return `${field}: transcript ${JSON.stringify(want)}, page ${JSON.stringify(shown)}`;
    }
    async function check(what, k) {
      const shown = await evaluate(SHOWN);
      const want = expected(steps, k);
      const after = `after ${what} (step ${k})`;
      for (const field of ["hash", "listing", "marked", "edges"])
        if (JSON.stringify(want[field]) !== JSON.stringify(shown[field]))
          throw new Error(`${after}: ${difference(field, want[field], shown[field])}`);
      if (said.length > 0) throw new Error(`${after}: the page said\n  ${said.join("\n  ")}`);
    }

    const last = steps.last;
    const P = steps.pairCount;
    if (P <= 2 * 64 + 2 || last !== P + 1)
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
      ["Previous from the reversal", () => click("previous"), last - 1],
      ["ArrowLeft", () => key("ArrowLeft"), last - 2],
      ["Next", () => click("next"), last - 1],
      ["Next to the reversal", () => click("next"), last],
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
      ["slider to the reversal", () => slide(last), last],
      ["slider to 0", () => slide(0), 0],
    ];
    for (const [what, move, k] of moves) {
      await move();
      await check(what, k);
    }

    // Play: one tick from the last pair to the reversal, where it stops.
    // Waiting half as long again as that tick took shows that it stopped.
    const playLabel = () => evaluate(`document.getElementById("play").textContent`);
    await slide(P);
    const started = Date.now();
    await click("play");
    if ((await playLabel()) !== "Pause") throw new Error("Play did not start playing");
    const at = () => evaluate(`Number(document.getElementById("slider").value)`);
    while ((await at()) === P) {
      if (Date.now() - started > 10000) throw new Error("Play did not advance in 10 s");
      await new Promise((r) => setTimeout(r, 50));
    }
    const tick = Date.now() - started;
    await check("one tick of Play", last);
    if ((await playLabel()) !== "Play") throw new Error("Play did not stop at the last step");
    await new Promise((r) => setTimeout(r, tick * 1.5));
    await check("Play's stop at the last step", last);
    // Play at the last step starts again from the first.
    await click("play");
    await check("Play at the last step", 0);
    await click("play");
    if ((await playLabel()) !== "Play") throw new Error("Pause did not stop playing");
    const count = moves.length + 3;
    console.log(`page_moves: ${count} moves over ${last + 1} steps as the transcript says`);
  } finally {
    clearTimeout(watchdog);
    await browser.close();
  }
}

main().catch((error) => {
  console.error("page_moves: " + error.message);
  process.exitCode = 1;
});
