// The step-through page's model without a browser: the order in which the
// reversal turns the edges, the lists at any step however it is reached, the
// entries a step marks, and what each step says.
//
// Run as: node --test page_model_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const Steps = require("../../picture/page/steps.js");
const Lists = require("../../picture/page/lists.js");
const Captions = require("../../picture/page/captions.js");
const Legend = require("../../picture/page/legend.js");

const { ADDED, OUT_OF_BOUNDS, DUPLICATE } = Steps;

const RETRY = "Not a number: ";
const READY = "Ready";

function dialogueOf(vertexCount, pairs, reversed, retries = []) {
  return {
    name: "t.txt",
    header: "Adjacencies:",
    retry: RETRY,
    ready: READY,
    retries,
    vertexCount,
    pairsPerBlock: 64,
    pairs,
    reversed,
  };
}

// Four vertices, the sources out of order, a rejection of each kind, a loop,
// and the reversal: steps 1 to 7 take the pairs, step 8 starts the reversal
// and steps 9 to 13 turn its five edges.
const mixed = dialogueOf(
  4,
  [
    [ADDED, 2, 1],
    [ADDED, 0, 3],
    [OUT_OF_BOUNDS, 4, 1, "4 1 is out of bounds"],
    [ADDED, 2, 0],
    [DUPLICATE, 2, 1, "2 1 is there already"],
    [ADDED, 0, 2],
    [ADDED, 3, 3],
  ],
  true,
);

// The lists at step k of `dialogue`, moved there from step `from`, itself
// reached from the start.
function listsAt(dialogue, k, from = 0) {
  const steps = Steps.makeSteps(dialogue);
  const lists = Lists.makeLists(steps);
  lists.move(0, from);
  const changed = lists.move(from, k);
  return { steps, lists, changed };
}

test("the walk takes the sources in ascending order, each list in its own order", () => {
  const steps = Steps.makeSteps(mixed);
  assert.deepEqual(steps.walk, [1, 5, 0, 3, 6]);
  assert.equal(steps.reversalStart, 8);
  assert.equal(steps.lastStep, 13);
  assert.deepEqual(
    [9, 10, 11, 12, 13].map(steps.pairIndexTurnedAt),
    steps.walk,
    "step 9 onwards turns the walk's edges one each",
  );
  assert.equal(steps.pairIndexTurnedAt(8), undefined);
});

test("a transcript that ends before the reversal ends at its last pair", () => {
  const steps = Steps.makeSteps({ ...mixed, reversed: false });
  assert.equal(steps.reversalStart, -1);
  assert.equal(steps.lastStep, 7);
  assert.equal(steps.edgesTurned(7), 0);
  assert.equal(steps.inReversal(7), false);
  assert.equal(steps.clamp(99), 7);
  assert.equal(steps.clamp(-3), 0);
});

test("the lists at a step", async (t) => {
  // [step, the graph's lists, the reversed lists]
  const cases = [
    [0, [[], [], [], []], [[], [], [], []]],
    [2, [[3], [], [1], []], [[], [], [], []]],
    [3, [[3], [], [1], []], [[], [], [], []]], // out of bounds: nothing changes
    [5, [[3], [], [1, 0], []], [[], [], [], []]], // a duplicate: nothing changes
    [7, [[3, 2], [], [1, 0], [3]], [[], [], [], []]],
    [8, [[3, 2], [], [1, 0], [3]], [[], [], [], []]],
    [10, [[3, 2], [], [1, 0], [3]], [[], [], [0], [0]]],
    [13, [[3, 2], [], [1, 0], [3]], [[2], [2], [0], [0, 3]]],
  ];
  for (const [k, graph, reversed] of cases)
    await t.test(`step ${k}`, () => {
      const { lists } = listsAt(mixed, k);
      assert.deepEqual(lists.graph, graph);
      assert.deepEqual(lists.reversed, reversed);
    });
});

test("the last step's reversed lists are the graph's edges turned, each list ascending", () => {
  const pairs = [];
  for (let k = 0; k < 60; ++k) pairs.push([ADDED, (k * 7) % 9, (k * 5 + k * k) % 9]);
  const unique = pairs.filter(
    (p, k) => pairs.findIndex((q) => q[1] === p[1] && q[2] === p[2]) === k,
  );
  const dialogue = dialogueOf(9, unique, true);
  const { lists } = listsAt(dialogue, Steps.makeSteps(dialogue).lastStep);
  const expected = Array.from({ length: 9 }, (_, v) =>
    unique.filter((p) => p[2] === v).map((p) => p[1]).sort((a, b) => a - b),
  );
  assert.deepEqual(lists.reversed, expected);
});

test("a move between any two steps leaves the lists of the step it reaches", () => {
  const steps = Steps.makeSteps(mixed);
  for (let from = 0; from <= steps.lastStep; ++from)
    for (let to = 0; to <= steps.lastStep; ++to) {
      const moved = listsAt(mixed, to, from);
      const direct = listsAt(mixed, to);
      const before = listsAt(mixed, from);
      const what = `from step ${from} to ${to}`;
      assert.deepEqual(moved.lists.graph, direct.lists.graph, what);
      assert.deepEqual(moved.lists.reversed, direct.lists.reversed, what);
      // The page rewrites the lines of these vertices alone: they must be
      // exactly those whose lists differ.
      for (const side of ["graph", "reversed"]) {
        const differ = [0, 1, 2, 3].filter(
          (v) => String(before.lists[side][v]) !== String(direct.lists[side][v]),
        );
        assert.deepEqual([...moved.changed[side]].sort(), differ, `${what}, ${side}`);
      }
    }
});

test("the entries a step marks", async (t) => {
  // [step, what it is, the graph's mark, the reversal's mark]
  const cases = [
    [0, "the start", null, null],
    [2, "an added pair: its entry, last in its list", { v: 0, entry: 0 }, null],
    [3, "an out-of-bounds pair", null, null],
    [5, "a duplicate: the entry that pair 1 added", { v: 2, entry: 0 }, null],
    [6, "an added pair after others of its source", { v: 0, entry: 1 }, null],
    [8, "the reversal's start", null, null],
    [10, "a turned edge, in both lists", { v: 0, entry: 1 }, { v: 2, entry: 0 }],
    [13, "the last turned edge", { v: 3, entry: 0 }, { v: 3, entry: 1 }],
  ];
  for (const [k, what, graph, reversed] of cases)
    await t.test(`step ${k}, ${what}`, () => {
      const { steps, lists } = listsAt(mixed, k);
      assert.deepEqual(Lists.marksOf(steps, lists, k), { graph, reversed });
    });
});

test("a line is written as the program writes it", () => {
  assert.equal(Lists.lineText(3, [1, 4]), "3-> 1, 4, ");
  assert.equal(Lists.lineText(0, []), "0-> ");
  // The last step's longest line, "2-> 1, 0, ", or "3-> 0, 3, ".
  assert.equal(Lists.widestLine(Steps.makeSteps(mixed)), 10);
});

// The note on retry texts, said `times`, after which the program `then`.
const retried = (times, then) =>
  `Not a whole number${times}: the program dropped the rest of the line, then ${then}.`;

test("what each step says", async (t) => {
  const lastNote = "The reversal is complete: every list is in ascending order.";
  const endsEarly = "The transcript ends before the reversal.";
  const goesOn =
    ' The program goes on despite its "Abort.": it drops the pair.';
  // [what, dialogue, step, caption, message, note]
  const cases = [
    ["the start", mixed, 0, "Start: 4 vertices, no edges", "", ""],
    [
      "the start of one vertex, the last step of a dialogue of no pairs",
      dialogueOf(1, [], false),
      0,
      "Start: 1 vertex, no edges",
      "",
      endsEarly,
    ],
    ["an added pair", mixed, 1, "Pair 1 of 7: 2 -> 1 added", "", ""],
    [
      "a pair out of bounds",
      mixed,
      3,
      "Pair 3 of 7: 4 1 rejected",
      "4 1 is out of bounds",
      "4 is not a vertex: the vertices are 0 to 3." + goesOn,
    ],
    [
      "both ids out of bounds, of the only vertex",
      dialogueOf(1, [[OUT_OF_BOUNDS, 1, 2, "m"]], true),
      1,
      "Pair 1 of 1: 1 2 rejected",
      "m",
      "1 and 2 are not vertices: the only vertex is 0." + goesOn,
    ],
    [
      "one id twice out of bounds, no vertex, as the last step",
      dialogueOf(0, [[OUT_OF_BOUNDS, 0, 0, "m"]], false),
      1,
      "Pair 1 of 1: 0 0 rejected",
      "m",
      "0 is not a vertex: the graph has none." + goesOn + " " + endsEarly,
    ],
    [
      "a duplicate",
      mixed,
      5,
      "Pair 5 of 7: 2 1 rejected",
      "2 1 is there already",
      "The edge 2 -> 1 is already there: pair 1 added it. It is marked.",
    ],
    [
      "the reversal's start",
      mixed,
      8,
      "Reversal: the reversed graph starts empty",
      READY,
      "Its 5 edges are turned one by one, from the lowest source up.",
    ],
    [
      "the reversal's start of one edge",
      dialogueOf(2, [[ADDED, 0, 1]], true),
      2,
      "Reversal: the reversed graph starts empty",
      READY,
      "Its one edge is turned next.",
    ],
    [
      "the reversal of no edge, its last step",
      dialogueOf(2, [[OUT_OF_BOUNDS, 5, 0, "m"]], true),
      2,
      "Reversal: the reversed graph starts empty",
      READY,
      "The graph has no edges, so the reversed graph stays empty. " + lastNote,
    ],
    [
      "a turned edge",
      mixed,
      9,
      "Reversal, edge 1 of 5: 0 -> 3 becomes 3 -> 0",
      "",
      "0 goes at the end of the list of 3 in the reversed graph.",
    ],
    [
      "the last turned edge, a loop",
      mixed,
      13,
      "Reversal, edge 5 of 5: 3 -> 3 becomes 3 -> 3",
      "",
      "3 goes at the end of the list of 3 in the reversed graph. " + lastNote,
    ],
    [
      "an added pair after a retry",
      dialogueOf(3, [[ADDED, 0, 1]], false, [[0, 1]]),
      1,
      "Pair 1 of 1: 0 -> 1 added",
      RETRY,
      retried("", "read 0 and 1 as this pair") + " " + endsEarly,
    ],
    [
      "a duplicate after two retries, the retries before the end, the first pair without",
      dialogueOf(
        3,
        [
          [ADDED, 0, 1],
          [DUPLICATE, 0, 1, "m"],
        ],
        true,
        [
          [1, 2],
          [2, 3],
        ],
      ),
      2,
      "Pair 2 of 2: 0 1 rejected",
      [RETRY, RETRY, "m"].join("\n"),
      retried(" (2 times)", "read 0 and 1 as this pair") +
        " The edge 0 -> 1 is already there: pair 1 added it. It is marked.",
    ],
    [
      "the reversal's start after retries",
      dialogueOf(3, [[ADDED, 0, 1]], true, [[1, 3]]),
      2,
      "Reversal: the reversed graph starts empty",
      [RETRY, RETRY, RETRY, READY].join("\n"),
      retried(" (3 times)", "read the negative pair that ends the pairs") +
        " Its one edge is turned next.",
    ],
    [
      "the last step, flipped to the graph before the reversal",
      mixed,
      13,
      "Before the reversal: the graph the pairs made",
      "",
      "B, or Show after, shows the reversed graph again.",
      true,
    ],
    [
      "the last pair of a transcript without the reversal",
      { ...mixed, reversed: false },
      7,
      "Pair 7 of 7: 3 -> 3 added",
      "",
      endsEarly,
    ],
  ];
  for (const [what, dialogue, k, caption, message, note, flipped = false] of cases)
    await t.test(what, () => {
      const said = Captions.describe(Steps.makeSteps(dialogue), k, flipped);
      assert.deepEqual(said, { caption, message, note });
    });
});

test("the legend names exactly the marks a step draws", async (t) => {
  const onlyTheDuplicate = dialogueOf(2, [[ADDED, 0, 1], [DUPLICATE, 0, 1, "m"]], true);
  // [what, dialogue, step, flipped, marks]
  const cases = [
    ["the empty graph", mixed, 0, false, []],
    ["the first edge, alone", mixed, 1, false, ["new"]],
    ["an edge added beside another", mixed, 2, false, ["edge", "new"]],
    ["a pair out of bounds", mixed, 3, false, ["edge"]],
    ["a duplicate", mixed, 5, false, ["edge", "existing"]],
    ["a duplicate of the only edge", onlyTheDuplicate, 2, false, ["existing"]],
    ["the reversal's start", mixed, 8, false, ["to-turn"]],
    ["the first edge turned", mixed, 9, false, ["to-turn", "current"]],
    ["an edge turned after another", mixed, 10, false, ["to-turn", "turned", "current"]],
    ["the last edge turned", mixed, 13, false, ["turned", "current"]],
    ["the last step, flipped to the graph before", mixed, 13, true, ["edge"]],
    ["the reversal of one edge", onlyTheDuplicate, 4, false, ["current"]],
    ["the reversal of no edge", dialogueOf(1, [], true), 1, false, []],
  ];
  for (const [what, dialogue, k, flipped, marks] of cases)
    await t.test(what, () =>
      assert.deepEqual(Legend.marksAt(Steps.makeSteps(dialogue), k, flipped), marks),
    );
});

test("a dialogue not as writePage writes it is refused", async (t) => {
  assert.equal(Steps.checkDialogue(mixed), mixed);
  const cases = [
    ["a name that is no string", { ...mixed, name: 3 }],
    ["a negative vertex count", { ...mixed, vertexCount: -1 }],
    ["blocks of no pairs", { ...mixed, pairsPerBlock: 0 }],
    ["no pairs", { ...mixed, pairs: undefined }],
    ["a reversal that is no boolean", { ...mixed, reversed: 1 }],
    ["an unknown outcome", { ...mixed, pairs: [[3, 0, 1, "m"]] }],
    ["an added pair with a message", { ...mixed, pairs: [[ADDED, 0, 1, "m"]] }],
    ["a rejected pair without one", { ...mixed, pairs: [[DUPLICATE, 0, 1]] }],
    ["an id that is no integer", { ...mixed, pairs: [[ADDED, 0, 1.5]] }],
    ["no retry text", { ...mixed, retry: undefined }],
    ["retries past the end of the pairs", { ...mixed, retries: [[8, 1]] }],
    ["retries of no count", { ...mixed, retries: [[0, 0]] }],
  ];
  for (const [what, dialogue] of cases)
    await t.test(what, () => assert.throws(() => Steps.checkDialogue(dialogue), /malformed/));
});
