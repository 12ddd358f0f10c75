// Predict mode's model without a browser: which steps ask, that the right
// answer is what the step then shows, the line each answer gets, the ids a
// student types, and the tally.
//
// Run as: node --test predict_model_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const Steps = require("../../picture/page/steps.js");
const Lists = require("../../picture/page/lists.js");
const Predict = require("../../picture/page/predict.js");

const { ADDED, OUT_OF_BOUNDS, DUPLICATE } = Steps;
const { APPENDED, REJECTED_DUPLICATE, REJECTED_OUT_OF_BOUNDS } = Predict;

function stepsOf(vertexCount, pairs, reversed = true) {
  return Steps.makeSteps({
    name: "t.txt",
    header: "Adjacencies:",
    retry: "Not a number: ",
    ready: "Ready",
    retries: [],
    vertexCount,
    pairsPerBlock: 64,
    pairs,
    reversed,
  });
}

// The dialogues the page's walk is tested on, as the page's data holds them.
const DIALOGUES = {
  // 4: 0 1, 9 1, 0 1, 1 2, 2 7, 1 0
  rejections: stepsOf(4, [
    [ADDED, 0, 1],
    [OUT_OF_BOUNDS, 9, 1, "m"],
    [DUPLICATE, 0, 1, "m"],
    [ADDED, 1, 2],
    [OUT_OF_BOUNDS, 2, 7, "m"],
    [ADDED, 1, 0],
  ]),
  // 3: 0 0, 1 1, 0 1, 2 2
  selfLoops: stepsOf(3, [
    [ADDED, 0, 0],
    [ADDED, 1, 1],
    [ADDED, 0, 1],
    [ADDED, 2, 2],
  ]),
  // 5: 3 0, 4 1, 1 0, 2 0, 4 0, 0 2: vertex 0's sources come as 3, 1, 2, 4
  inDegree3: stepsOf(5, [
    [ADDED, 3, 0],
    [ADDED, 4, 1],
    [ADDED, 1, 0],
    [ADDED, 2, 0],
    [ADDED, 4, 0],
    [ADDED, 0, 2],
  ]),
  noEdges: stepsOf(3, []),
  endsBeforeTheReversal: stepsOf(3, [[ADDED, 0, 1]], false),
};

// Every answer a student can give at step k: each choice of a pair, each id
// typed as the list that changes; each vertex of the walk at each place.
function answersAt(steps, k) {
  const question = Predict.questionAt(steps, k);
  if (question.kind === "pair")
    return [
      ...question.choices.map((choice) => choice.answer),
      ...Array.from({ length: steps.vertexCount + 2 }, (_, id) => ({ outcome: APPENDED, list: id })),
    ];
  const answers = [];
  for (let v = 0; v < steps.vertexCount; ++v)
    for (const place of Predict.placesIn(steps, k, v).places) answers.push({ list: v, at: place.at });
  return answers;
}

const sameAnswer = (a, b) => JSON.stringify(a) === JSON.stringify(b);

test("every step but the start and the reversal's start asks, as the step it reveals shows", async (t) => {
  for (const [name, steps] of Object.entries(DIALOGUES))
    await t.test(name, () => {
      const lists = Lists.makeLists(steps);
      for (let k = 0; k <= steps.lastStep; ++k) {
        const question = Predict.questionAt(steps, k);
        const changed = lists.move(k - 1 < 0 ? 0 : k - 1, k);
        if (k === 0 || k === steps.reversalStart) {
          assert.equal(question, null, `step ${k}`);
          continue;
        }
        const right = Predict.answerOf(steps, k);
        const pair = steps.pairTakenAt(k);
        if (pair !== undefined) {
          assert.equal(question.kind, "pair");
          const outcome = { [ADDED]: APPENDED, [DUPLICATE]: REJECTED_DUPLICATE };
          assert.equal(right.outcome, outcome[pair[0]] ?? REJECTED_OUT_OF_BOUNDS, `step ${k}`);
          // An added pair's answer names the one list the step changes.
          const changes = pair[0] === ADDED ? [right.list] : [];
          assert.deepEqual([...changed.graph], changes, `step ${k}`);
          // Exactly one choice is right.
          const rightChoices = question.choices.filter((c) => sameAnswer(c.answer, right));
          assert.equal(rightChoices.length, 1, `step ${k}`);
        } else {
          assert.equal(question.kind, "walk");
          // The place is where the step marks the entry it turned.
          const mark = Lists.marksOf(steps, lists, k).reversed;
          assert.deepEqual(right, { list: mark.v, at: mark.entry }, `step ${k}`);
          assert.deepEqual(
            Predict.placesIn(steps, k, mark.v).places.map((p) => p.at),
            Array.from({ length: mark.entry + 1 }, (_, at) => at),
            `step ${k}: first, or after each entry there`,
          );
        }
        // Right only for the right answer; any other says what was wrong,
        // never only that it was.
        for (const answer of answersAt(steps, k)) {
          const verdict = Predict.verdictOf(steps, k, answer);
          const what = `step ${k}, ${JSON.stringify(answer)}: ${verdict.line}`;
          assert.equal(verdict.right, sameAnswer(answer, right), what);
          assert.match(verdict.line, verdict.right ? /^Right: .{20,}\.$/ : /^Not [^:]+: .{20,}\.$/, what);
        }
        const unanswered = Predict.verdictOf(steps, k, null);
        assert.equal(unanswered.right, false);
        assert.match(unanswered.line, /^Not answered: .{20,}\.$/);
      }
    });
});

test("each answer's line", async (t) => {
  const { rejections, selfLoops, inDegree3 } = DIALOGUES;
  const appended = (list) => ({ outcome: APPENDED, list });
  const duplicate = { outcome: REJECTED_DUPLICATE };
  const outOfBounds = { outcome: REJECTED_OUT_OF_BOUNDS };
  // [what, steps, step, answer, line]
  const cases = [
    [
      "an added pair, right",
      rejections,
      1,
      appended(0),
      "Right: the graph has no edge 0 -> 1 yet, so 1 is appended to the end of the list of 0.",
    ],
    [
      "an added pair, the other id's list",
      rejections,
      1,
      appended(1),
      "Not the list of 1: the pair 0 1 is the edge 0 -> 1, so 1 is appended to the end of the list of 0.",
    ],
    [
      "an added pair taken for a duplicate",
      rejections,
      4,
      duplicate,
      "Not a duplicate: the graph has no edge 1 -> 2 yet, so 2 is appended to the end of the list of 1.",
    ],
    [
      "a loop taken for an id out of range",
      selfLoops,
      1,
      outOfBounds,
      "Not out of range: 0 is a vertex (the vertices are 0 to 2), so 0 is appended to the end of the list of 0.",
    ],
    [
      "an added pair not answered",
      rejections,
      6,
      null,
      "Not answered: the graph has no edge 1 -> 0 yet, so 0 is appended to the end of the list of 1.",
    ],
    [
      "a pair out of bounds, right",
      rejections,
      2,
      outOfBounds,
      "Right: 9 is not a vertex (the vertices are 0 to 3), so the pair is rejected.",
    ],
    [
      "a pair out of bounds taken as added",
      rejections,
      5,
      appended(2),
      "Not appended: 7 is not a vertex (the vertices are 0 to 3), so the pair is rejected and no list changes.",
    ],
    [
      "a pair out of bounds taken as added to the list of its other id",
      rejections,
      2,
      appended(1),
      "Not the list of 1: 9 is not a vertex (the vertices are 0 to 3), so the pair is rejected and no list changes.",
    ],
    [
      "a pair out of bounds taken for a duplicate",
      rejections,
      5,
      duplicate,
      "Not a duplicate: 7 is not a vertex (the vertices are 0 to 3), so the graph cannot hold the edge 2 -> 7: " +
        "the pair is rejected for its id.",
    ],
    [
      "both ids out of bounds, of the only vertex",
      stepsOf(1, [[OUT_OF_BOUNDS, 1, 2, "m"]]),
      1,
      null,
      "Not answered: 1 and 2 are not vertices (the only vertex is 0), so the pair is rejected.",
    ],
    [
      "a duplicate, right",
      rejections,
      3,
      duplicate,
      "Right: the edge 0 -> 1 is already there (pair 1 added it), so the pair is rejected as a duplicate.",
    ],
    [
      "a duplicate taken as added",
      rejections,
      3,
      appended(0),
      "Not appended: the edge 0 -> 1 is already there (pair 1 added it), " +
        "so the pair is rejected as a duplicate and no list changes.",
    ],
    [
      "a duplicate taken as added to the other id's list",
      rejections,
      3,
      appended(1),
      "Not the list of 1: the edge 0 -> 1 is already there (pair 1 added it), " +
        "so the pair is rejected as a duplicate and no list changes.",
    ],
    [
      "a duplicate taken for an id out of range",
      rejections,
      3,
      outOfBounds,
      "Not out of range: 0 and 1 are both vertices (the vertices are 0 to 3), " +
        "but the edge 0 -> 1 is already there (pair 1 added it), so the pair is rejected as a duplicate.",
    ],
    [
      "a duplicate not answered",
      rejections,
      3,
      null,
      "Not answered: the edge 0 -> 1 is already there (pair 1 added it), so the pair is rejected as a duplicate.",
    ],
    [
      "the first edge into a list, right",
      inDegree3,
      8,
      { list: 2, at: 0 },
      "Right: the edge 0 -> 2 becomes 2 -> 0, so 0 becomes the first entry of the list of 2.",
    ],
    [
      "an edge turned into its source's list",
      inDegree3,
      9,
      { list: 1, at: 0 },
      "Not the list of 1: the edge 1 -> 0 becomes 0 -> 1, so 1 becomes the first entry of the list of 0.",
    ],
    [
      "the third source of a vertex, right, at the end though added before",
      inDegree3,
      11,
      { list: 0, at: 2 },
      "Right: the edge 3 -> 0 becomes 0 -> 3, so 3 is appended to the end of the list of 0, after 2.",
    ],
    [
      "the third source of a vertex put first",
      inDegree3,
      11,
      { list: 0, at: 0 },
      "Not first: a turned edge always goes at the end of its list, so 3 is appended to the end of the list of 0, after 2.",
    ],
    [
      "the fourth source of a vertex put in the middle",
      inDegree3,
      13,
      { list: 0, at: 1 },
      "Not after 1: a turned edge always goes at the end of its list, so 4 is appended to the end of the list of 0, after 3.",
    ],
    [
      "a loop not answered",
      selfLoops,
      8,
      null,
      "Not answered: the edge 1 -> 1 becomes 1 -> 1, so 1 is appended to the end of the list of 1, after 0.",
    ],
  ];
  for (const [what, steps, k, answer, line] of cases)
    await t.test(what, () => assert.equal(Predict.verdictOf(steps, k, answer).line, line));
});

test("the questions and the places they offer", () => {
  const { rejections, inDegree3 } = DIALOGUES;
  const question = Predict.questionAt(rejections, 5);
  assert.equal(question.text, "Pair 5: 2 7. What happens?");
  assert.deepEqual(
    question.choices.map((c) => c.label),
    ["7 is appended to the list of 2", "Rejected as a duplicate", "Rejected: an id that is not a vertex"],
  );
  assert.equal(
    Predict.questionAt(inDegree3, 13).text,
    "Edge 4 -> 0 is turned. Which list does it join, and where?",
  );
  // Before step 13 the reversed list of 0 holds 1, 2 and 3.
  assert.deepEqual(Predict.placesIn(inDegree3, 13, 0), {
    prompt: "Where in the list of 0? It holds 1, 2, 3.",
    places: [
      { at: 0, label: "First" },
      { at: 1, label: "After 1" },
      { at: 2, label: "After 2" },
      { at: 3, label: "After 3" },
    ],
  });
  assert.deepEqual(Predict.placesIn(inDegree3, 13, 4), {
    prompt: "Where in the list of 4? It is empty.",
    places: [{ at: 0, label: "First" }],
  });
});

test("an id typed as an answer", async (t) => {
  const { rejections } = DIALOGUES;
  const notAnId = "Type an id, a whole number such as 2.";
  // [what, step, text, id or problem]
  const cases = [
    ["a vertex, at a pair", 1, "1", 1],
    ["a vertex with blanks round it", 8, " 3 ", 3],
    ["an id that is no vertex, at a pair: saying so would answer it", 2, "9", 9],
    ["an id that is no vertex, at an edge turned", 8, "4", "4 is not a vertex: the vertices are 0 to 3."],
    ["nothing", 1, "", notAnId],
    ["a negative id", 1, "-1", notAnId],
    ["a fraction", 8, "1.5", notAnId],
    ["a word", 8, "two", notAnId],
  ];
  for (const [what, k, text, want] of cases)
    await t.test(what, () => {
      const read = Predict.readId(rejections, k, text);
      if (typeof want === "number") assert.deepEqual(read, { id: want, problem: "" });
      else assert.deepEqual(read, { problem: want });
    });
});

test("the tally, in all and by kind", async (t) => {
  const { rejections, noEdges, endsBeforeTheReversal } = DIALOGUES;
  // Steps 1-6 are pairs, 7 the reversal's start, 8-10 its three edges: 0 -> 1, 1 -> 2, 1 -> 0.
  const answers = new Map([
    [1, { outcome: APPENDED, list: 0 }],
    [2, { outcome: REJECTED_DUPLICATE }],
    [3, null],
    [8, { list: 1, at: 0 }],
    [9, { list: 0, at: 0 }],
  ]);
  // [what, steps, answers, the tally, by kind]
  const cases = [
    ["none yet", rejections, new Map(), "0 of 0 right", "0 of 0 right. Pairs: 0 of 0 right. Reversal: 0 of 0 right."],
    [
      "right, wrong and not answered, of both kinds",
      rejections,
      answers,
      "2 of 5 right",
      "2 of 5 right. Pairs: 1 of 3 right. Reversal: 1 of 2 right.",
    ],
    [
      "a reversal that turns no edge asks nothing of it",
      noEdges,
      new Map(),
      "0 of 0 right",
      "0 of 0 right.",
    ],
    [
      "a transcript that ends before the reversal",
      endsBeforeTheReversal,
      new Map([[1, { outcome: APPENDED, list: 0 }]]),
      "1 of 1 right",
      "1 of 1 right. Pairs: 1 of 1 right.",
    ],
  ];
  for (const [what, steps, given, all, byKind] of cases)
    await t.test(what, () => {
      const tally = Predict.tallyOf(steps, given);
      assert.equal(Predict.tallyText(steps, tally, false), all);
      assert.equal(Predict.tallyText(steps, tally, true), byKind);
    });
});
