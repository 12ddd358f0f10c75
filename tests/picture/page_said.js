// What the page says, in headless Chromium, on one page of a dialogue with
// retries, a rejection of each kind and the reversal: the program's own
// text and its plain explanation at every step, the keys in either case and
// the list of them that ? shows, and the view of the graph before the
// reversal, in the caption and to a screen reader.
//
// Usage: node page_said.js CHROMIUM PAGE TRANSCRIPT
// The dialogue is: 4, "0 1", "x 9", "1 2", "2 7", "0 1", "1 y", "3", "z", "-1 -1".
"use strict";
const fs = require("fs");
const { withTab } = require("./devtools_pipe.js");

const RETRY = "That's not an integer - please try again: ";
const READY = "Ready to reverse the graph";
const OUT = "AddEdge: edge 2, 7is out of bounds 0, 3. Abort.";
const DUPLICATE = "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1";
// [step, the program's text, a part of the explanation]
const STEPS = [
  [0, "", ""],
  [1, "", ""],
  [2, RETRY, "dropped the rest of the line, then read 1 and 2 as this pair"],
  [3, OUT, 'The program goes on despite its "Abort."'],
  [4, DUPLICATE, "The edge 0 -> 1 is already there: pair 1 added it."],
  [5, RETRY, "then read 1 and 3 as this pair"],
  [6, RETRY + "\n" + READY, "then read the negative pair that ends the pairs"],
  [7, "", "0 goes at the end of the list of 1"],
  [9, "", "The reversal is complete"],
];

const SHOWN = `(() => {
  const text = (id) => document.getElementById(id).textContent;
  const keys = document.getElementById("keys");
  const box = keys.getBoundingClientRect();
  return {
    step: Number(document.getElementById("slider").value),
    caption: text("caption"),
    message: text("message"),
    note: text("note"),
    announced: text("announce"),
    flipPressed: document.getElementById("flip").getAttribute("aria-pressed"),
    keysShown: !keys.hidden && box.width > 0 && box.top >= 0 && box.bottom <= innerHeight,
  };
})()`;

async function main() {
  const [chromium, page, transcriptPath] = process.argv.slice(2);
  if (!chromium || !page || !transcriptPath) {
    console.error("usage: node page_said.js CHROMIUM PAGE TRANSCRIPT");
    process.exit(2);
  }
  // The texts expected are the program's, as its transcript holds them.
  const transcript = fs.readFileSync(transcriptPath, "utf8");
  for (const text of [RETRY, READY, OUT, DUPLICATE])
    if (!transcript.includes(text))
      throw new Error(`the transcript lacks ${JSON.stringify(text)}`);

  await withTab(chromium, "page_said", 60, async (tab) => {
    const problems = [];
    const shown = () => tab.evaluate(SHOWN);
    // To step k by the address, as a link does, once the page has shown it:
    // the page hears of a new address a moment after it is set.
    const go = (k) =>
      tab.evaluate(`(async () => {
        location.hash = "#step=${k}";
        const slider = document.getElementById("slider");
        while (Number(slider.value) !== ${k}) await new Promise((r) => setTimeout(r, 10));
      })()`);
    const expect = (what, got, want) => {
      if (got !== want)
        problems.push(`${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    };
    await tab.open(page, 0);
    for (const [k, message, note] of STEPS) {
      await go(k);
      const s = await shown();
      expect(`step ${k}'s step`, s.step, k);
      expect(`step ${k}'s text of the program`, s.message, message);
      if (!s.note.includes(note))
        problems.push(`step ${k}'s note ${JSON.stringify(s.note)} lacks ${JSON.stringify(note)}`);
      for (const part of [s.caption, ...message.split("\n").map((line) => line.trim())])
        if (!s.announced.includes(part))
          problems.push(`step ${k} announces no ${JSON.stringify(part)}`);
    }

    // Keys as a keyboard sends them: a capital with Caps Lock on, or with
    // Shift, is the same key.
    const press = async (key, code, keyCode, shift = false) => {
      const modifiers = shift ? 8 : 0;
      const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
      if (key.length === 1) event.text = key;
      await tab.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
      await tab.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
      return shown();
    };
    const moves = [
      // [from, key, code, key code, shift, to]
      [1, "J", "KeyJ", 74, false, 5],
      [2, "j", "KeyJ", 74, false, 5],
      [5, "J", "KeyJ", 74, true, 9],
      [7, "j", "KeyJ", 74, false, 9],
    ];
    for (const [from, key, code, keyCode, shift, to] of moves) {
      await go(from);
      const what = `${key}${shift ? " with Shift" : ""} from step ${from}`;
      expect(what, (await press(key, code, keyCode, shift)).step, to);
    }

    // The graph before the reversal, by B in either case.
    let s = await press("B", "KeyB", 66);
    if (!s.caption.startsWith("Before the reversal"))
      problems.push(`B shows the caption ${JSON.stringify(s.caption)}`);
    if (!s.announced.startsWith("Before the reversal"))
      problems.push(`B announces ${JSON.stringify(s.announced)}`);
    expect("Show before's state after B", s.flipPressed, "true");
    s = await press("b", "KeyB", 66);
    if (!s.caption.startsWith("Reversal, edge 3 of 3"))
      problems.push(`b then shows ${JSON.stringify(s.caption)}`);
    expect("Show before's state after b", s.flipPressed, "false");
    await tab.evaluate(`document.getElementById("flip").click()`);
    s = await shown();
    if (!s.caption.startsWith("Before the reversal"))
      problems.push(`Show before shows ${JSON.stringify(s.caption)}`);

    // ? shows the keys in the page, and hides them; so does Escape.
    expect("the keys at first", s.keysShown, false);
    expect("the keys after ?", (await press("?", "Slash", 191, true)).keysShown, true);
    expect("the keys after ? again", (await press("?", "Slash", 191, true)).keysShown, false);
    await press("?", "Slash", 191, true);
    expect("the keys after Escape", (await press("Escape", "Escape", 27)).keysShown, false);
    await tab.evaluate(`document.getElementById("show-keys").click()`);
    expect("the keys after their button", (await shown()).keysShown, true);

    if (problems.length > 0) throw new Error("\n  " + problems.join("\n  "));
    console.log(`page_said: ${STEPS.length} steps' texts; J, B, ? and Escape`);
  });
}

main().catch((error) => {
  console.error("page_said: " + error.message);
  process.exitCode = 1;
});
