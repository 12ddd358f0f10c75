// The live page's model without a browser: which step it shows as the
// session grows, how many new steps it tells of, what its strip says, and
// which snapshots it takes.
//
// Run as: node --test live_model_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const Live = require("../../picture/page/live.js");

// A viewer's moves and the session's growth, in turn, from step 0 of 0:
// ["shown", k] the page shows step k, ["arrive", last] the newest step is
// now `last`; `then` the step shown after each arrival and the new steps told.
// Predict mode is off: nothing is asked.
const FOLLOWS = [
  {
    name: "at the newest step, the page follows to each new newest",
    moves: [["arrive", 1], ["arrive", 2], ["arrive", 9]],
    then: [[1, 0], [2, 0], [9, 0]],
  },
  {
    name: "stepped back, the page stays and counts what came since",
    moves: [["arrive", 3], ["shown", 1], ["arrive", 4], ["arrive", 6]],
    then: [[3, 0], [1, 1], [1, 3]],
  },
  {
    name: "a step forward that stops short of the newest keeps the count",
    moves: [["arrive", 3], ["shown", 1], ["arrive", 5], ["shown", 4], ["arrive", 6]],
    then: [[3, 0], [1, 2], [4, 3]],
  },
  {
    name: "back at the newest by hand, the page follows again",
    moves: [["arrive", 3], ["shown", 0], ["arrive", 5], ["shown", 5], ["arrive", 7]],
    then: [[3, 0], [0, 2], [7, 0]],
  },
  {
    name: "a viewer who stepped back before anything came counts from there",
    moves: [["arrive", 2], ["shown", 0], ["shown", 1], ["arrive", 4]],
    then: [[2, 0], [1, 2]],
  },
];

// Plays `moves` to a follower from step 0 of 0, `asks(j)` saying whether
// step j would be asked: ["shown", k, asked] the viewer shows step k, asking
// `asked` (null, or left out, if nothing), ["arrive", last] the newest step
// is now `last`. Returns, after each move, its kind, the step shown, the step
// asked and the new steps told.
function follow(moves, asks) {
  const follower = Live.makeFollower();
  let [step, last, asked] = [0, 0, null];
  return moves.map(([move, value, asking = null]) => {
    if (move === "shown") [step, asked] = [value, asking];
    else {
      ({ step, asked } = follower.arrive(step, last, value, asked, asks));
      last = value;
    }
    // The page says what it shows after every move and every arrival.
    follower.shown(step, last, asked);
    return { move, step, asked, told: follower.newSteps(last) };
  });
}

test("which step the page shows as the session grows, and the new steps it tells of", () => {
  for (const { name, moves, then } of FOLLOWS) {
    const arrived = follow(moves, () => false).filter(({ move }) => move === "arrive");
    assert.deepEqual(arrived.map(({ step, told }) => [step, told]), then, name);
  }
});

// As FOLLOWS, in predict mode: `silent` are the steps that ask nothing (or
// were answered), and `then` gives after every move the step shown, the
// step asked and the new steps told.
const PREDICTS = [
  {
    name: "following, each new step is asked, the step before it shown",
    moves: [["arrive", 1], ["shown", 1], ["arrive", 2], ["shown", 2]],
    then: [[0, 1, 0], [1, null, 0], [1, 2, 0], [2, null, 0]],
  },
  {
    name: "steps that come while a question is open wait, counted beyond the step asked",
    moves: [["arrive", 1], ["arrive", 3], ["shown", 1], ["arrive", 4], ["shown", 1, 2],
      ["shown", 2], ["shown", 2, 3], ["shown", 3], ["shown", 3, 4], ["shown", 4], ["arrive", 5]],
    then: [[0, 1, 0], [0, 1, 2], [1, null, 2], [1, null, 3], [1, 2, 2], [2, null, 2],
      [2, 3, 1], [3, null, 1], [3, 4, 0], [4, null, 0], [4, 5, 0]],
  },
  {
    name: "the steps that ask nothing are shown on the way to the first that asks",
    silent: [1, 2, 5, 6],
    moves: [["arrive", 4], ["shown", 3], ["shown", 4], ["arrive", 6]],
    then: [[2, 3, 1], [3, null, 1], [4, null, 0], [6, null, 0]],
  },
  {
    name: "a step that asks nothing, shown past the one asked, is no longer counted",
    silent: [2],
    moves: [["arrive", 3], ["shown", 1], ["shown", 2], ["shown", 2, 3]],
    then: [[0, 1, 2], [1, null, 2], [2, null, 1], [2, 3, 0]],
  },
  {
    name: "a jump to the newest leaves the question, and follows from there",
    moves: [["arrive", 1], ["arrive", 3], ["shown", 3], ["arrive", 4]],
    then: [[0, 1, 0], [0, 1, 2], [3, null, 0], [3, 4, 0]],
  },
  {
    name: "stepped back, the viewer is asked nothing that comes, and counts from a step asked",
    moves: [["arrive", 1], ["shown", 1], ["shown", 0], ["arrive", 3], ["shown", 1, 2],
      ["shown", 0], ["shown", 2, 3]],
    then: [[0, 1, 0], [1, null, 0], [0, null, 0], [0, null, 2], [1, 2, 1], [0, null, 1],
      [2, 3, 0]],
  },
];

test("in predict mode, a viewer who follows is asked each new step in turn", () => {
  for (const { name, silent = [], moves, then } of PREDICTS) {
    const got = follow(moves, (j) => !silent.includes(j));
    assert.deepEqual(got.map(({ step, asked, told }) => [step, asked, told]), then, name);
  }
});

test("the strip says the state, the connection lost and the new steps", () => {
  const cases = [
    // [state, connection, new steps, what the state says, the control]
    ["typing", "open", 0, "Live: typing", ""],
    ["complete", "open", 0, "Live: complete", ""],
    ["typing", "open", 1, "Live: typing", "live: 1 new step"],
    ["typing", "open", 12, "Live: typing", "live: 12 new steps"],
    ["typing", "retrying", 0, "Live: typing; connection lost, trying again", ""],
    ["typing", "closed", 2, "Live: typing; connection lost, reload the page to try again",
      "live: 2 new steps"],
  ];
  for (const [state, connection, count, said, control] of cases)
    assert.deepEqual(
      Live.describe({ state, note: "" }, connection, count),
      { state: said, newest: control },
      `${state}, ${connection}, ${count}`,
    );
});

const dialogue = {
  name: "standard input",
  header: "Adjacencies:",
  retry: "Not a number: ",
  ready: "Ready",
  retries: [],
  vertexCount: 3,
  pairsPerBlock: 64,
  pairs: [[0, 0, 1]],
  reversed: false,
  live: { state: "typing", note: "" },
};
const drawing = '<svg width="10pt" height="10pt"></svg>';

test("a snapshot is taken whole, or not at all", () => {
  const read = Live.readSnapshot(JSON.stringify({ dialogue, drawing }));
  assert.deepEqual(read, { dialogue, drawing });
  const broken = [
    ["not JSON", "{"],
    ["not an object", "3"],
    ["no drawing", JSON.stringify({ dialogue })],
    ["a drawing cut short", JSON.stringify({ dialogue, drawing: "<svg>" })],
  ];
  const changed = [
    ["no live state", { live: undefined }],
    ["a state unknown", { live: { state: "done", note: "" } }],
    ["a note not text", { live: { state: "typing" } }],
    ["a malformed dialogue", { pairs: [[0, 0]] }],
  ];
  for (const [what, change] of changed)
    broken.push([what, JSON.stringify({ dialogue: { ...dialogue, ...change }, drawing })]);
  for (const [what, text] of broken) assert.throws(() => Live.readSnapshot(text), Error, what);
});

test("a snapshot is drawn again if its steps or its drawing change, not its state alone", () => {
  const shown = { dialogue, drawing };
  const ended = { ...dialogue, live: { state: "complete", note: "cut short" } };
  const cases = [
    ["the same", shown, false],
    ["complete, with a note", { dialogue: ended, drawing }, false],
    ["a pair more", { dialogue: { ...dialogue, pairs: [[0, 0, 1], [0, 1, 2]] }, drawing }, true],
    ["the reversal", { dialogue: { ...dialogue, reversed: true }, drawing }, true],
    ["drawn plainer", { dialogue, drawing: drawing.replace("10pt", "11pt") }, true],
  ];
  for (const [what, snapshot, redrawn] of cases)
    assert.equal(Live.redraws(shown, snapshot), redrawn, what);
  // The page's own drawing is not the server's text of it.
  assert.equal(Live.redraws({ dialogue, drawing: null }, shown), true);
});
