// The slide deck says what the step-through page says, word for word: for
// every step of a table of dialogues, the page's own model (its steps,
// captions, legend and lists, run here under Node on the dialogue that the
// page itself holds) gives the caption, the program's lines, the note, the
// legend's words and the listing's rows, and the deck's page of that step,
// read back by pdftotext, must hold exactly those, the marked rows in view.
//
// Run as: node slides_said.js GRAPH-REVERSAL GRAPH-PICTURE PDFTOTEXT DIALOGUE-SCRIPT
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const page = path.join(__dirname, "../../picture/page");
const Steps = require(path.join(page, "steps.js"));
const Lists = require(path.join(page, "lists.js"));
const Captions = require(path.join(page, "captions.js"));
const Legend = require(path.join(page, "legend.js"));

const [program, picture, pdftotext, dialogueScript] = process.argv.slice(2);

// The legend's words, as page.html gives each mark.
const legendWords = new Map(
  [
    ...fs
      .readFileSync(path.join(page, "page.html"), "utf8")
      .matchAll(/<li data-mark="([a-z-]+)" hidden>.*<\/svg>([^<]*)<\/li>/g),
  ].map((m) => [m[1], m[2]]),
);
assert.equal(legendWords.size, Legend.MARKS.length, "page.html names every mark");

// Each typed to graph-reversal: rejections of both kinds with one id and two
// out of bounds, retry texts before a pair and before the end, a loop, a
// duplicate; a graph of no edges; one of a single edge; a dialogue cut
// short before its reversal; and a classroom's 60 vertices and 150 pairs,
// whose listing scrolls.
const dialogues = [
  ["mixed", "4\n2 1\n0 3\nx\n4 1\n2 0\n2 1\n7 9\n0 2\n3 3\ny z\n-1 -1\n"],
  ["no edges", "1\n-1 -1\n"],
  ["one edge", "2\n1 0\n-1 -1\n"],
  ["cut short", "3\n0 1\n1 2\n-1 -1\n", (t) => t.slice(0, t.indexOf("Ready to reverse"))],
  ["classroom", execFileSync("bash", [dialogueScript, "60", "150"], { encoding: "utf8" })],
];

// Runs of blanks as one space: pdftotext breaks the lines that pango wrapped.
const squeezed = (text) => text.replace(/\s+/g, " ").trim();

const work = fs.mkdtempSync(path.join(os.tmpdir(), "slides-said-"));
try {
  for (const [name, typed, cut = (t) => t] of dialogues) {
    const transcript = path.join(work, "t.txt");
    fs.writeFileSync(transcript, cut(execFileSync(program, { input: typed, encoding: "utf8" })));
    const html = execFileSync(picture, ["-f", "html", transcript], { encoding: "utf8" });
    const data = /<script type="application\/json" id="dialogue">(.*?)<\/script>/s.exec(html)[1];
    const dialogue = Steps.checkDialogue(JSON.parse(data));
    const deck = path.join(work, "t.slides.pdf");
    execFileSync(picture, ["-o", deck, transcript], { stdio: ["ignore", "ignore", "ignore"] });
    const pages = execFileSync(pdftotext, ["-raw", deck, "-"], { encoding: "utf8" }).split("\f");
    pages.pop(); // after the last page's form feed

    const steps = Steps.makeSteps(dialogue);
    assert.equal(pages.length, steps.lastStep + 1, `${name}: a page a step`);
    const lists = Lists.makeLists(steps);
    for (let k = 0; k <= steps.lastStep; ++k) {
      lists.move(k === 0 ? 0 : k - 1, k);
      const where = `${name}, step ${k}`;
      const said = Captions.describe(steps, k);
      const legend = Legend.marksAt(steps, k, false).map((mark) => legendWords.get(mark));
      let text = squeezed(pages[k]);
      const take = (expected, what) => {
        const words = squeezed(expected);
        assert.ok(
          text.startsWith(words),
          `${where}: ${what}: expected ${JSON.stringify(words)}, read ${JSON.stringify(text)}`,
        );
        text = text.slice(words.length).trim();
      };
      take([said.caption, said.message, said.note, ...legend].join(" "), "what it says");
      // A listing's rows in view: consecutive lines from the first shown,
      // holding the marked one.
      const takeRows = (listed, marked, what) => {
        take(dialogue.header, `${what}'s header`);
        const first = /^(\d+)-> /.exec(text);
        assert.ok(first !== null, `${where}: ${what} shows a row`);
        let v = Number(first[1]);
        const shown = [];
        while (v < steps.vertexCount && text.startsWith(squeezed(Lists.lineText(v, listed[v])))) {
          const rest = text.slice(squeezed(Lists.lineText(v, listed[v])).length).trim();
          // The row ends where the next row, the next title or the position begins.
          const ends = [`${v + 1}-> `, "The reversed graph", "Step "];
          if (rest !== "" && !ends.some((next) => rest.startsWith(next))) break;
          shown.push(v);
          text = rest;
          ++v;
        }
        assert.ok(shown.length > 0, `${where}: ${what}'s first row is the page's`);
        if (marked !== null)
          assert.ok(shown.includes(marked.v), `${where}: ${what} shows its marked row ${marked.v}`);
      };
      const marks = Lists.marksOf(steps, lists, k);
      takeRows(lists.graph, marks.graph, "the graph's listing");
      if (steps.inReversal(k)) {
        take("The reversed graph", "the reversed listing's title");
        takeRows(lists.reversed, marks.reversed, "the reversed listing");
      }
      take(`Step ${k} of ${steps.lastStep}`, "the position");
      // Then the drawing's labels alone: every vertex, once.
      const labels = text === "" ? [] : text.split(" ").map(Number);
      assert.deepEqual(
        [...labels].sort((a, b) => a - b),
        Array.from({ length: steps.vertexCount }, (_, v) => v),
        `${where}: the drawing labels every vertex`,
      );
    }
    console.log(`ok ${name}: ${pages.length} pages`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
