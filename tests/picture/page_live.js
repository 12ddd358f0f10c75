// The page served live, in headless Chromium, as a session is typed: each
// step appears in order and the page follows the newest, with the vertices
// where they were and the view kept; a viewer who stepped back stays there
// and is told of the new steps, which a control brings back; a reload
// resumes; a lost connection says so and resumes where it stopped; the
// session's end, complete or cut short with the reader's note; a page
// opened after the reversal, which shows the whole session and walks it;
// and predict mode, which asks each step that arrives before it shows it.
//
// Usage: node page_live.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE [SERVER]
// SERVER is a module whose start({ program, picture, input }) serves a
// session of `input` and returns { url, type(), end(), close() }: type() types
// the next line, end() stops the session short of its input. It may add
// drop(), restore() and lastEventIds, to cut the connection, and note, the
// reader's note once end() is done: live_fixture.js by default.
"use strict";
const path = require("path");
const { withTab } = require("./devtools_pipe.js");

// What the page shows: the step, the newest step, what the caption and the
// strip say, the vertices' centres on the screen, the view, and the marked
// edge's width in screen pixels; null while the page is still loading.
const SHOWN = `(() => {
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  const slider = document.getElementById("slider");
  const newest = document.getElementById("live-newest");
  const scaleOf = (element) => Number(/scale\\(([^)]*)\\)/.exec(element.style.transform)?.[1] ?? 1);
  const svg = document.querySelector("#before-pane svg");
  if (svg === null || document.readyState !== "complete") return null;
  const unit = svg.width.baseVal.value / svg.viewBox.baseVal.width;
  const marked = document.querySelector(".pane:not(.off) .edge.new");
  const pixel = parseFloat(marked?.style.getPropertyValue("--pixel"));
  const stage = document.getElementById("stage");
  const scale = scaleOf(document.getElementById("fit")) * unit * scaleOf(stage);
  return {
    step: Number(slider.value),
    last: Number(slider.max),
    caption: text("#caption"),
    state: text(".live-state"),
    said: text(".live [role=status]"),
    note: text(".live-note"),
    newest: newest === null || newest.hidden ? "" : newest.textContent,
    vertices: [...document.querySelectorAll(".pane:not(.off) .node ellipse")].map((e) => {
      const box = e.getBoundingClientRect();
      return [box.x + box.width / 2, box.y + box.height / 2];
    }),
    view: stage.style.transform,
    markWidth: marked ? 1 / (pixel * scale) : null,
    question: text("#question"),
    verdict: text("#verdict"),
    tally: text("#tally"),
  };
})()`;

// A session whose steps are all kinds: five vertices, an out of bounds pair
// and a duplicate among seven pairs, then the reversal.
const GROWS = ["5", "0 1", "1 2", "2 7", "2 3", "3 4", "0 1", "4 0", "-1 -1"];
// A session stopped after its second pair.
const CUT_SHORT = ["3", "0 1", "1 2", "-1 -1"];
// A session predicted as it is typed: three pairs, the last a duplicate,
// then a reversal of two edges.
const PREDICTED = ["3", "0 1", "1 2", "0 1", "-1 -1"];

async function main() {
  const [chromium, program, picture, server] = process.argv.slice(2);
  if (!chromium || !program || !picture) {
    console.error("usage: node page_live.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE [SERVER]");
    process.exit(2);
  }
  const { start } = require(path.resolve(__dirname, server ?? "live_fixture.js"));
  const problems = [];
  // A server that cannot cut the page's connection skips that part.
  let reconnected = false;
  const expect = (what, got, want) => {
    if (JSON.stringify(got) !== JSON.stringify(want))
      problems.push(`${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  };

  await withTab(chromium, "page_live", 120, async (tab) => {
    const said = await tab.listen();
    const shown = () => tab.evaluate(SHOWN);
    // What the page said of its own failures: a script that threw shows
    // a page that stopped, whose cause is here.
    const failures = () =>
      said.filter((line) => /exception|Content Security Policy|console\.error/.test(line));
    // Waits for the page to show what `done` asks, which the server sends
    // in its own time; a page that never does fails the test, and says
    // what it showed, and what it said of its failures.
    async function until(what, done, seconds = 10) {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const s = await shown();
        if (s !== null && done(s)) return s;
        if (Date.now() > end)
          throw new Error(
            `never ${what}; the page shows ${JSON.stringify(s)}` +
              failures().map((line) => "\n  " + line).join(""),
          );
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    }
    // Opens `url`, or reloads the page, and waits for its load.
    async function open(url) {
      const loaded = new Promise((resolve) => tab.on("Page.loadEventFired", resolve));
      await (url === undefined ? tab.send("Page.reload") : tab.send("Page.navigate", { url }));
      await loaded;
    }
    const press = async (key, code, keyCode, shift = false) => {
      const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers: shift ? 8 : 0 };
      if (key.length === 1) event.text = key;
      await tab.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
      await tab.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    };
    const left = () => press("ArrowLeft", "ArrowLeft", 37);
    // The kinds of the listeners on the window and the document, which the
    // parts made again for each snapshot must not leave behind.
    async function listeners() {
      const kinds = [];
      for (const expression of ["window", "document"]) {
        const { result } = await tab.send("Runtime.evaluate", { expression });
        const { objectId } = result;
        const found = await tab.send("DOMDebugger.getEventListeners", { objectId });
        kinds.push(expression + ": " + found.listeners.map((l) => l.type).sort().join(" "));
      }
      return kinds;
    }

    let session = await start({ program, picture, input: GROWS });
    try {
      let typed = 0;
      const type = async () => {
        await session.type();
        ++typed;
      };
      // Opened once the count is typed: the first step, which is the newest.
      await type();
      await open(session.url);
      let s = await until("shows the session typing", (s) => s.state === "Live: typing");
      expect("the step of a page opened on the count", [s.step, s.last, s.newest], [0, 0, ""]);
      const opened = await listeners();
      // A view of the viewer's own, which no snapshot may change.
      await press("+", "Equal", 187);
      await press("ArrowRight", "ArrowRight", 39, true);
      // Taken once the drawing is there: a snapshot that replaces it can
      // leave a moment with no pane shown.
      let first = await until("draws its five vertices", (s) => s.vertices.length === 5);
      if (first.view === "" || first.view.includes("scale(1)"))
        problems.push("zooming in changed no view: " + first.view);
      // Followed, the page shows each pair as it is typed.
      const still = (s, when) => {
        expect(`the view ${when}`, s.view, first.view);
        const moved =
          s.vertices.length !== 5 ||
          s.vertices.some(
            ([x, y], v) => Math.hypot(x - first.vertices[v][0], y - first.vertices[v][1]) > 0.01,
          );
        if (moved)
          problems.push(`the vertices ${when} stand at ${s.vertices}, not ${first.vertices}`);
        if (s.markWidth !== null && Math.abs(s.markWidth - 1) > 0.01)
          problems.push(`the marked edge ${when} is ${s.markWidth} of its width`);
      };
      for (const k of [1, 2]) {
        await type();
        s = await until(`shows pair ${k}`, (s) => s.last === k);
        expect(`the step followed to pair ${k}`, s.step, k);
        if (!s.caption.startsWith(`Pair ${k} of ${k}:`))
          problems.push(`pair ${k}'s caption is ${JSON.stringify(s.caption)}`);
        still(s, `at pair ${k}`);
      }

      // Stepped back, the viewer stays, and is told of the steps that come.
      await left();
      for (const [k, told] of [
        [3, "live: 1 new step"],
        [4, "live: 2 new steps"],
      ]) {
        await type();
        s = await until(`shows pair ${k} arrived`, (s) => s.last === k);
        expect(`the step after pair ${k}, stepped back`, s.step, 1);
        expect(`the control after pair ${k}`, s.newest, told);
        if (!s.said.includes(told)) problems.push(`the live region says ${JSON.stringify(s.said)}`);
        still(s, `stepped back at pair ${k}`);
      }
      expect("step 1's caption, stepped back", s.caption, "Pair 1 of 4: 0 -> 1 added");
      expect("the listeners after four snapshots", await listeners(), opened);
      await tab.evaluate(`document.getElementById("live-newest").click()`);
      s = await shown();
      expect("the step the control brings", [s.step, s.newest], [4, ""]);

      // A reload stays at its step, and the session goes on from there.
      await left();
      await left();
      await open();
      s = await until("reloads at step 2", (s) => s.step === 2 && s.state === "Live: typing");
      expect("the steps after a reload", [s.last, s.newest], [4, ""]);
      first = s; // a reload resets the view
      await type();
      s = await until("shows pair 5 after the reload", (s) => s.last === 5);
      expect("the step and control after the reload", [s.step, s.newest], [2, "live: 1 new step"]);
      await press("End", "End", 35);
      s = await shown();
      expect("End's step, and the control", [s.step, s.newest], [5, ""]);

      // A connection lost shows so, and the page takes up the session where
      // it stopped, saying what it had.
      if (session.drop !== undefined) {
        reconnected = true;
        session.drop();
        await until("says the connection is lost", (s) => s.state.includes("connection lost"));
        await type();
        session.restore();
        s = await until("resumes", (s) => s.last === 6 && !s.state.includes("lost"), 20);
        expect("the step after the connection came back", s.step, 6);
        expect("the snapshot asked for after", session.lastEventIds.at(-1), String(typed - 1));
        still(s, "after the connection came back");
      } else {
        await type();
      }

      // Play goes on through a snapshot, and stops at the newest step,
      // which the page then follows.
      await press("Home", "Home", 36);
      await tab.evaluate(`document.getElementById("speed").value = "0.5";
        document.getElementById("play").click()`);
      await type();
      s = await until("plays to pair 7", (s) => s.last === 7 && s.step === 7);
      const playing = await tab.evaluate(`document.getElementById("play").textContent`);
      expect("Play at the newest step", playing, "Play");
      expect("the control once played to the newest", s.newest, "");

      // The end: the page follows to the reversal's end, which flips and
      // walks as a file's page does.
      await type();
      s = await until("shows the session complete", (s) => s.state === "Live: complete");
      expect("the end's step", s.step, s.last);
      expect("the end's note", s.note, "");
      if (!s.caption.startsWith("Reversal, edge 5 of 5"))
        problems.push(`the end's caption is ${JSON.stringify(s.caption)}`);
      still(s, "at the reversal's end");
      await press("b", "KeyB", 66);
      s = await shown();
      if (!s.caption.startsWith("Before the reversal"))
        problems.push(`B at the end shows ${JSON.stringify(s.caption)}`);
      await press("Home", "Home", 36);
      await press("ArrowRight", "ArrowRight", 39);
      s = await shown();
      expect("the walk's first pair", s.caption, "Pair 1 of 7: 0 -> 1 added");

      // A page opened after the reversal shows the whole session at its end,
      // its vertices where the page followed them, and walks it step by step.
      await open(session.url);
      s = await until("opens after the reversal", (s) => s.state === "Live: complete");
      expect("the steps of a page opened after the reversal", [s.step, s.newest], [s.last, ""]);
      still(s, "on a page opened after the reversal");
      await press("Home", "Home", 36);
      const walked = [];
      for (let k = 1; k <= s.last; ++k) {
        await press("ArrowRight", "ArrowRight", 39);
        const at = await shown();
        walked.push([at.step, at.caption.replace(/:.*/s, "")]);
      }
      const pairs = Array.from({ length: 7 }, (_, k) => [k + 1, `Pair ${k + 1} of 7`]);
      const turns = Array.from({ length: 5 }, (_, k) => [k + 9, `Reversal, edge ${k + 1} of 5`]);
      const walk = [...pairs, [8, "Reversal"], ...turns];
      expect("the walk of a page opened after the reversal", walked, walk);
    } finally {
      await session.close();
    }

    // Cut short: the page says so as the reader does, and a page opened
    // after the end shows the whole session.
    session = await start({ program, picture, input: CUT_SHORT });
    try {
      await session.type();
      await open(session.url);
      await until("shows the count", (s) => s.state === "Live: typing");
      await session.type();
      await session.type();
      await session.end();
      let s = await until("shows the end", (s) => s.state === "Live: complete");
      if (s.note === "" || (session.note !== undefined && s.note !== session.note))
        problems.push(`the note of a session cut short is ${JSON.stringify(s.note)}`);
      expect("the step at the end", [s.step, s.last], [2, 2]);
      await open(session.url);
      s = await until("opens after the end", (s) => s.state === "Live: complete");
      expect("the steps of a page opened after the end", [s.step, s.last, s.newest], [2, 2, ""]);
    } finally {
      await session.close();
    }

    // In predict mode, a page that follows asks each pair as it arrives,
    // the step before it shown, and keeps the pairs that come while it asks
    // for the viewer's steps forward, the answers across the snapshots.
    session = await start({ program, picture, input: PREDICTED });
    try {
      const asked = (s) => [s.step, s.last, s.question, s.newest];
      // The tally, less its count by kind at the newest step.
      const tally = (s) => s.tally.replace(/\. .*/, "");
      const choose = async (label) => {
        const chose = await tab.evaluate(`(() => {
          const choice = [...document.querySelectorAll("#choices button")]
            .find((b) => b.textContent === ${JSON.stringify(label)});
          choice?.click();
          return choice !== undefined;
        })()`);
        if (!chose) problems.push(`no choice "${label}" on ${JSON.stringify(await shown())}`);
      };
      await session.type();
      await open(session.url + "#predict");
      let s = await until("opens in predict mode", (s) => s.state === "Live: typing");
      expect("a page opened in predict mode", asked(s), [0, 0, "", ""]);
      await session.type();
      s = await until("has pair 1 arrived", (s) => s.last === 1);
      expect("pair 1 arrived", asked(s), [0, 1, "Pair 1: 0 1. What happens?", ""]);
      await choose("1 is appended to the list of 0");
      s = await shown();
      expect("pair 1 answered", [s.step, s.newest, tally(s)], [1, "", "1 of 1 right"]);
      if (!s.verdict.startsWith("Right: "))
        problems.push(`pair 1's verdict is ${JSON.stringify(s.verdict)}`);
      await session.type();
      s = await until("has pair 2 arrived", (s) => s.last === 2);
      expect("pair 2 arrived", asked(s), [1, 2, "Pair 2: 1 2. What happens?", ""]);
      await session.type();
      s = await until("has pair 3 arrived", (s) => s.last === 3);
      expect("pair 3 arrived while asked", asked(s), [1, 3, "Pair 2: 1 2. What happens?",
        "live: 1 new step"]);
      await choose("2 is appended to the list of 1");
      s = await shown();
      expect("pair 2 answered", [s.step, s.newest, tally(s)],
        [2, "live: 1 new step", "2 of 2 right"]);
      await press("ArrowRight", "ArrowRight", 39);
      s = await shown();
      expect("the step forward to pair 3", asked(s), [2, 3, "Pair 3: 0 1. What happens?", ""]);
      await session.type();
      s = await until("has the session complete", (s) => s.state === "Live: complete");
      expect("the session complete while asked", [...asked(s), tally(s)],
        [2, 6, "Pair 3: 0 1. What happens?", "live: 3 new steps", "2 of 2 right"]);
      await choose("Rejected as a duplicate");
      s = await shown();
      expect("pair 3 answered", [s.step, s.newest, tally(s)],
        [3, "live: 3 new steps", "3 of 3 right"]);
      await press("End", "End", 35);
      s = await shown();
      expect("End from the pairs asked", asked(s), [6, 6, "", ""]);
      // Opened afresh, in predict mode, the page is where the session is.
      await tab.evaluate(`history.replaceState(null, "", "#predict")`);
      await open();
      s = await until("opens complete in predict mode", (s) => s.state === "Live: complete");
      expect("a page opened complete in predict mode", asked(s), [6, 6, "", ""]);
    } finally {
      await session.close();
    }

    // The page broke no rule of its own policy, and nothing it ran failed.
    problems.push(...failures());
    if (problems.length > 0) throw new Error("\n  " + problems.join("\n  "));
    const parts = ["followed", "stepped back", "reloaded", "reconnected", "complete"];
    const done = [...parts, "opened after the reversal", "cut short", "predicted"];
    console.log("page_live: " + done.filter((p) => reconnected || p !== "reconnected").join(", "));
  });
}

main().catch((error) => {
  console.error("page_live: " + error.message);
  process.exitCode = 1;
});
