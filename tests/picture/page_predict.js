// Predict mode in headless Chromium, on the pages the walk is tested on:
// through every step, by keys alone answering right, by clicks answering
// wrong, and by a clicker's PageDown alone answering nothing. Each question
// must come before its step, with the step before it still shown; each
// revealed step must be the step as the page shows it without the mode
// (checked against the transcript, as the walk is), and its line must say
// how the answer fared and what happens instead, worked out here from the
// transcript alone; the tally must count them, by kind at the end. Then,
// on the first page: the switch, #predict and P; stepping back; printing
// before and after the reveal. Any console message or exception fails.
//
// Usage: node page_predict.js CHROMIUM PDFTOTEXT PAGE TRANSCRIPT [PAGE TRANSCRIPT]...
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { withTab } = require("./devtools_pipe.js");
const { stepsOf, expected, SHOWN, FIELDS: ALL_FIELDS, difference } = require("./walk_steps.js");

// All that the walk's test compares but the address, which names the mode too.
const FIELDS = ALL_FIELDS.filter((field) => field !== "hash");
const KEYS = {
  PageDown: { code: "PageDown", windowsVirtualKeyCode: 34 },
  PageUp: { code: "PageUp", windowsVirtualKeyCode: 33 },
  Tab: { code: "Tab", windowsVirtualKeyCode: 9 },
  Enter: { code: "Enter", windowsVirtualKeyCode: 13, text: "\r" },
  " ": { code: "Space", windowsVirtualKeyCode: 32, text: " " },
  p: { code: "KeyP", windowsVirtualKeyCode: 80, text: "p" },
  P: { code: "KeyP", windowsVirtualKeyCode: 80, text: "P" },
};
for (let d = 0; d <= 9; ++d)
  KEYS[d] = { code: "Digit" + d, windowsVirtualKeyCode: 48 + d, text: String(d) };

const PANEL = `(() => {
  const text = (id) => document.getElementById(id).textContent;
  return {
    on: !document.getElementById("predict-panel").hidden,
    pressed: document.getElementById("predict").getAttribute("aria-pressed"),
    hash: location.hash,
    question: text("question"),
    choices: [...document.querySelectorAll("#choices button")].map((b) => b.textContent),
    verdict: text("verdict"),
    tally: text("tally"),
    announced: text("announce"),
  };
})()`;

// What a step is and what is right at it, from the transcript and the
// page's pairs: a pair's ids and its outcome, or a turned edge, the list it
// joins and what that list holds before.
function factsOf(steps, pairs, k) {
  if (k >= 1 && k <= steps.pairCount) {
    const [, u, v] = pairs[k - 1];
    const appended = steps.added.includes(k - 1);
    const outcome = appended ? "appended" : steps.duplicates[k] ? "duplicate" : "out of bounds";
    return { kind: "pair", u, v, outcome };
  }
  const j = k - steps.pairCount - 2;
  if (j < 0 || j >= steps.walk.length) return null;
  const { u, v } = steps.walk[j];
  const before = steps.walk.slice(0, j).filter((e) => e.v === v).map((e) => e.u);
  return { kind: "walk", u, v, before };
}

// The words that must say what happens at a step.
function explanation(facts) {
  if (facts.kind === "walk")
    return facts.before.length === 0
      ? `${facts.u} becomes the first entry of the list of ${facts.v}`
      : `${facts.u} is appended to the end of the list of ${facts.v}, after ${facts.before.at(-1)}`;
  if (facts.outcome === "appended")
    return `${facts.v} is appended to the end of the list of ${facts.u}`;
  return facts.outcome === "duplicate" ? "rejected as a duplicate" : "so the pair is rejected";
}

const DUPLICATE = "Rejected as a duplicate";
const OUT_OF_BOUNDS = "Rejected: an id that is not a vertex";

// The answer to give at a step, right or wrong: for a pair, the choice to
// take and, where one says it, the id to type instead; for an edge, the
// vertex and the place in its list.
function answerFor(facts, mark, n) {
  const appended = `${facts.v} is appended to the list of ${facts.u}`;
  if (facts.kind === "pair") {
    if (mark === "right") {
      if (facts.outcome === "appended") return { choice: appended, id: facts.u };
      return { choice: facts.outcome === "duplicate" ? DUPLICATE : OUT_OF_BOUNDS };
    }
    // Wrong: a rejection taken for an added pair, the list of its second id
    // where an id is typed; an added pair taken for a duplicate.
    if (facts.outcome === "appended") return { choice: DUPLICATE };
    return { choice: appended, id: facts.v };
  }
  const end = facts.before.length === 0 ? "First" : `After ${facts.before.at(-1)}`;
  if (mark === "right") return { vertex: facts.v, place: end };
  // Wrong: the source's list, the commonest slip; for a loop, the start of
  // its own list, or another vertex's list where its own is empty.
  if (facts.u !== facts.v) return { vertex: facts.u, place: "First" };
  if (facts.before.length > 0) return { vertex: facts.v, place: "First" };
  return { vertex: (facts.v + 1) % n, place: "First" };
}

// How a run moves forward and answers.
const MEANS = {
  keys: {
    async answer(tools, given) {
      if (given.vertex !== undefined) {
        await tools.typeId(given.vertex);
        return tools.tabTo(given.place);
      }
      return given.id !== undefined ? tools.typeId(given.id) : tools.tabTo(given.choice);
    },
  },
  clicks: {
    next: (tools) => tools.clickButton("Next \u2192"),
    async answer(tools, given) {
      if (given.vertex === undefined) return tools.clickButton(given.choice);
      await tools.clickVertex(given.vertex);
      return tools.clickButton(given.place);
    },
  },
};

async function tabTools(tab) {
  const { send, evaluate } = tab;
  const key = async (name) => {
    const event = { key: name, ...KEYS[name] };
    await send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
    await send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
  };
  const typeId = async (id) => {
    for (const digit of String(id)) await key(digit);
    await key("Enter");
  };
  // Tab until the focus is on the button that says `label`, then press it
  // with Space.
  const tabTo = async (label) => {
    for (let tries = 0; tries < 60; ++tries) {
      if ((await evaluate(`document.activeElement.textContent`)) === label) return key(" ");
      await key("Tab");
    }
    throw new Error(`no button "${label}" is reached by Tab`);
  };
  // Clicks the middle of what `expression` finds, `what`.
  const clickAt = async (expression, what) => {
    const at = await evaluate(`(() => {
      const r = (${expression})?.getBoundingClientRect();
      return r && [r.x + r.width / 2, r.y + r.height / 2];
    })()`);
    if (at === null) throw new Error(`there is no ${what} to click`);
    const [x, y] = at;
    for (const type of ["mousePressed", "mouseReleased"])
      await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  };
  const clickButton = (label) =>
    clickAt(
      `[...document.querySelectorAll("button")].find((b) => b.textContent === ${JSON.stringify(label)})`,
      `button "${label}"`,
    );
  const clickVertex = (v) =>
    clickAt(`document.querySelector("#after-pane [id='a-v${v}'] ellipse")`, `vertex ${v}`);
  return { key, typeId, tabTo, clickButton, clickVertex };
}

// [name, how it moves forward, how it answers, right, wrong or not at all]
const RUNS = [
  ["keys alone, answering right, Page Down", (tools) => tools.key("PageDown"), MEANS.keys, "right"],
  ["keys alone, answering wrong, Space", (tools) => tools.key(" "), MEANS.keys, "wrong"],
  ["clicks, answering right", MEANS.clicks.next, MEANS.clicks, "right"],
  ["clicks, answering wrong", MEANS.clicks.next, MEANS.clicks, "wrong"],
  [
    "a clicker's Page Down alone, answering nothing",
    (tools) => tools.key("PageDown"),
    { answer: (tools) => tools.key("PageDown") },
    "none",
  ],
].map(([name, next, means, mark]) => ({ name, next, means, mark }));

async function runThrough(tab, tools, run, page, transcriptPath) {
  const steps = stepsOf(fs.readFileSync(transcriptPath, "utf8"));
  const html = fs.readFileSync(page, "utf8");
  const data = /<script type="application\/json" id="dialogue">(.*?)<\/script>/s.exec(html)[1];
  const { pairs } = JSON.parse(data);
  const where = (k) => `${path.basename(transcriptPath)}, ${run.name}, step ${k}`;
  const problems = [];
  const expectStep = async (k, what) => {
    const problem = difference(expected(steps, k), await tab.evaluate(SHOWN), FIELDS);
    if (problem !== null) problems.push(`${where(k)}, ${what}: ${problem}`);
  };
  const counts = { pair: [0, 0], walk: [0, 0] };
  await tab.open(page, "0&predict");
  for (let k = 1; k <= steps.last; ++k) {
    await run.next(tools);
    const facts = factsOf(steps, pairs, k);
    if (facts === null) {
      // The reversal's start asks nothing.
      await expectStep(k, "a step that asks nothing");
      continue;
    }
    let shown = await tab.evaluate(PANEL);
    const question =
      facts.kind === "pair"
        ? `Pair ${k}: ${facts.u} ${facts.v}. What happens?`
        : `Edge ${facts.u} -> ${facts.v} is turned. Which list does it join, and where?`;
    if (shown.question !== question || shown.announced !== question || shown.verdict !== "")
      problems.push(`${where(k)}: asks ${JSON.stringify(shown)}, not ${JSON.stringify(question)}`);
    // Asked, the page still shows the step before.
    await expectStep(k - 1, "asking");
    await run.means.answer(tools, run.mark === "none" ? null : answerFor(facts, run.mark, steps.n));
    await expectStep(k, "revealed");
    shown = await tab.evaluate(PANEL);
    const opening = { right: "Right: ", wrong: "Not ", none: "Not answered: " }[run.mark];
    const why = explanation(facts);
    const fared =
      shown.verdict.startsWith(opening) &&
      !(run.mark === "wrong" && shown.verdict.startsWith("Not answered"));
    if (!fared || !shown.verdict.includes(why))
      problems.push(
        `${where(k)}: the verdict ${JSON.stringify(shown.verdict)} is not "${opening}..." with "${why}"`,
      );
    if (!shown.announced.startsWith(shown.verdict))
      problems.push(`${where(k)}: the verdict is not announced: ${JSON.stringify(shown.announced)}`);
    counts[facts.kind][0] += run.mark === "right" ? 1 : 0;
    counts[facts.kind][1] += 1;
    const right = counts.pair[0] + counts.walk[0];
    const asked = counts.pair[1] + counts.walk[1];
    if (!shown.tally.startsWith(`${right} of ${asked} right`))
      problems.push(`${where(k)}: the tally says ${JSON.stringify(shown.tally)}, not ${right} of ${asked}`);
    if (shown.hash !== `#step=${k}&predict`)
      problems.push(`${where(k)}: the address is ${shown.hash}`);
  }
  // At the end, the tally by kind, of the kinds the dialogue asks about.
  const end = await tab.evaluate(PANEL);
  const total = counts.pair[0] + counts.walk[0];
  const byKind = [`${total} of ${counts.pair[1] + counts.walk[1]} right.`];
  if (steps.pairCount > 0) byKind.push(`Pairs: ${counts.pair[0]} of ${counts.pair[1]} right.`);
  if (steps.walk.length > 0) byKind.push(`Reversal: ${counts.walk[0]} of ${counts.walk[1]} right.`);
  if (end.tally !== byKind.join(" "))
    problems.push(
      `${where(steps.last)}: the tally at the end is ${JSON.stringify(end.tally)}, ` +
        `not ${JSON.stringify(byKind.join(" "))}`,
    );
  return problems;
}

// The switch, the address and P; stepping back; printing.
async function aroundTheMode(tab, tools, pdftotext, page) {
  const problems = [];
  const panel = () => tab.evaluate(PANEL);
  const expect = (what, got, want) => {
    if (JSON.stringify(got) !== JSON.stringify(want))
      problems.push(`${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  };
  const settle = () => tab.evaluate(`new Promise((r) => setTimeout(r, 50))`);
  const mode = async () => {
    const s = await panel();
    return [s.on, s.pressed, s.hash];
  };
  await tab.open(page, 2);
  expect("off at first", await mode(), [false, "false", "#step=2"]);
  await tools.key("P");
  expect("P", await mode(), [true, "true", "#step=2&predict"]);
  await tools.key("p");
  expect("p again", await mode(), [false, "false", "#step=2"]);
  await tools.key("PageDown");
  expect("PageDown with the mode off moves on", (await panel()).hash, "#step=3");
  await tools.clickButton("Predict");
  expect("the switch", await mode(), [true, "true", "#step=3&predict"]);
  await tab.evaluate(`location.hash = "#step=1"`);
  await settle();
  expect("an address without predict", await mode(), [false, "false", "#step=1"]);
  await tab.evaluate(`location.hash = "#predict&step=1"`);
  await settle();
  expect("an address with predict", await mode(), [true, "true", "#step=1&predict"]);

  // Steps 2 and 3 answered; back to 2, then forward to 3 without asking.
  await tools.key("PageDown");
  await tools.typeId(0);
  await tools.key("PageDown");
  await tools.key("PageDown");
  const at3 = await panel();
  await tools.key("PageUp");
  const at2 = await panel();
  expect(
    "back at an answered step",
    [at2.hash, at2.question, at2.choices],
    ["#step=2&predict", "Pair 2: 9 1. What happens?", []],
  );
  if (!at2.verdict.startsWith("Not the list of 0: 9 is not a vertex"))
    problems.push(`back at step 2, its verdict is ${JSON.stringify(at2.verdict)}`);
  await tools.key("PageUp");
  expect("back at a step never asked, its verdict", (await panel()).verdict, "");
  await tools.key("PageDown");
  await tools.key("PageDown");
  const again = await panel();
  expect(
    "an answered step is not asked again",
    [again.hash, again.verdict, again.tally],
    [at3.hash, at3.verdict, at3.tally],
  );
  await tools.clickButton("Reset tally");
  expect("the tally reset", (await panel()).tally, "0 of 0 right");
  await tools.key("PageUp");
  await tools.key("PageDown");
  const reset = await panel();
  expect("a step asked again after a reset", [reset.question, reset.hash], [
    "Pair 3: 0 1. What happens?",
    "#step=2&predict",
  ]);

  // A print while asking is a worksheet: the question, not its answer.
  const printed = async () => {
    const { data } = await tab.send("Page.printToPDF", {});
    const file = path.join(os.tmpdir(), `page-predict-${process.pid}.pdf`);
    fs.writeFileSync(file, Buffer.from(data, "base64"));
    const text = execFileSync(pdftotext, ["-layout", file, "-"], { encoding: "utf8" });
    fs.rmSync(file);
    return text.replace(/\s+/g, " ");
  };
  let text = await printed();
  for (const want of [
    "Pair 3: 0 1. What happens?",
    "Rejected as a duplicate",
    "Pair 2 of 6: 9 1 rejected",
  ])
    if (!text.includes(want)) problems.push(`the print while asking lacks "${want}"`);
  for (const answer of ["Pair 3 of 6", "already there", "Right:", "Not answered", "Reset tally"])
    if (text.includes(answer)) problems.push(`the print while asking gives "${answer}"`);
  await tools.tabTo("Rejected as a duplicate");
  text = await printed();
  for (const want of [
    "Pair 3: 0 1. What happens?",
    "Pair 3 of 6: 0 1 rejected",
    "Right: the edge 0 -> 1 is already there (pair 1 added it), so the pair is rejected as a duplicate.",
    "1 of 1 right",
  ])
    if (!text.includes(want)) problems.push(`the print after the answer lacks "${want}"`);
  return problems;
}

async function main() {
  const [chromium, pdftotext, ...pairs] = process.argv.slice(2);
  if (!chromium || !pdftotext || pairs.length === 0 || pairs.length % 2 !== 0) {
    console.error(
      "usage: node page_predict.js CHROMIUM PDFTOTEXT PAGE TRANSCRIPT [PAGE TRANSCRIPT]...",
    );
    process.exit(2);
  }
  await withTab(chromium, "page_predict", 200, async (tab) => {
    const said = await tab.listen();
    const tools = await tabTools(tab);
    const problems = [];
    for (let at = 0; at < pairs.length; at += 2)
      for (const run of RUNS)
        problems.push(...(await runThrough(tab, tools, run, pairs[at], pairs[at + 1])));
    // The page of rejections, which has pairs of every kind.
    const rejections = pairs.find((file) => path.basename(file) === "rejections.html");
    problems.push(...(await aroundTheMode(tab, tools, pdftotext, rejections)));
    if (said.length > 0) problems.push(`the page said\n  ${said.join("\n  ")}`);
    if (problems.length > 0) throw new Error("\n  " + problems.join("\n  "));
    console.log(
      `page_predict: ${RUNS.length} runs through ${pairs.length / 2} pages; ` +
        "the switch, the address, P, stepping back and printing",
    );
  });
}

main().catch((error) => {
  console.error("page_predict: " + error.message);
  process.exitCode = 1;
});
