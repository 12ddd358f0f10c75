// Predict mode's questions: what a step asks before it is shown, what counts
// as the right answer, the one line that says how an answer fared and why,
// and the tally of answers. All of it is worked out from the steps, the same
// model that shows the step, so that a question never disagrees with the
// step it reveals. No page is needed: this file runs under Node too, where it
// is its module's exports.
"use strict";
const Predict = ((Steps) => {
  const { ADDED, DUPLICATE } = Steps;

  // The answers to a pair's question, as its choices give them: an added
  // pair names the list it joins, since an id typed says that alone.
  const APPENDED = "appended";
  const REJECTED_DUPLICATE = "duplicate";
  const REJECTED_OUT_OF_BOUNDS = "out-of-bounds";

  // The kinds of question, in the order the tally gives them.
  const KINDS = [
    ["pair", "Pairs"],
    ["walk", "Reversal"],
  ];

  // The reversed list of `v` before step k turns its edge.
  function reversedBefore(steps, k, v) {
    const list = [];
    const turned = steps.edgesTurned(k - 1);
    for (let j = 0; j < turned; ++j) {
      const pair = steps.pairs[steps.walk[j]];
      if (pair[2] === v) list.push(pair[1]);
    }
    return list;
  }

  // What step k asks, or null where it asks nothing (the start, and the
  // reversal's start, which only announce what comes).
  function questionAt(steps, k) {
    const pair = steps.pairTakenAt(k);
    if (pair !== undefined) {
      const [, u, v] = pair;
      return {
        kind: "pair",
        text: `Pair ${k}: ${u} ${v}. What happens?`,
        choices: [
          { answer: { outcome: APPENDED, list: u }, label: `${v} is appended to the list of ${u}` },
          { answer: { outcome: REJECTED_DUPLICATE }, label: "Rejected as a duplicate" },
          {
            answer: { outcome: REJECTED_OUT_OF_BOUNDS },
            label: "Rejected: an id that is not a vertex",
          },
        ],
      };
    }
    const turned = steps.pairIndexTurnedAt(k);
    if (turned === undefined) return null;
    const [, u, v] = steps.pairs[turned];
    return {
      kind: "walk",
      text: `Edge ${u} -> ${v} is turned. Which list does it join, and where?`,
    };
  }

  // Where an entry may go in the reversed list of `v` before step k: first,
  // or after one of the entries already there. `at` is the index it takes.
  function placesIn(steps, k, v) {
    const list = reversedBefore(steps, k, v);
    const held = list.length === 0 ? "It is empty." : `It holds ${list.join(", ")}.`;
    return {
      prompt: `Where in the list of ${v}? ${held}`,
      places: [
        { at: 0, label: "First" },
        ...list.map((entry, at) => ({ at: at + 1, label: `After ${entry}` })),
      ],
    };
  }

  // The right answer to step k's question: a pair's outcome and, if it is
  // added, the list it joins; a turned edge's list and its place in it.
  function answerOf(steps, k) {
    const pair = steps.pairTakenAt(k);
    if (pair !== undefined) {
      if (pair[0] === ADDED) return { outcome: APPENDED, list: pair[1] };
      return { outcome: pair[0] === DUPLICATE ? REJECTED_DUPLICATE : REJECTED_OUT_OF_BOUNDS };
    }
    const [, , v] = steps.pairs[steps.pairIndexTurnedAt(k)];
    return { list: v, at: reversedBefore(steps, k, v).length };
  }

  function vertexRange(vertexCount) {
    if (vertexCount === 0) return "the graph has no vertices";
    if (vertexCount === 1) return "the only vertex is 0";
    return `the vertices are 0 to ${vertexCount - 1}`;
  }

  // Why a pair out of bounds is one: its ids that are not vertices.
  function notVertices(steps, u, v) {
    const bad = [...new Set([u, v].filter((id) => id >= steps.vertexCount))];
    const which =
      bad.length === 1 ? `${bad[0]} is not a vertex` : `${bad.join(" and ")} are not vertices`;
    return `${which} (${vertexRange(steps.vertexCount)})`;
  }

  function bothVertices(steps, u, v) {
    const which = u === v ? `${u} is a vertex` : `${u} and ${v} are both vertices`;
    return `${which} (${vertexRange(steps.vertexCount)})`;
  }

  // The line that says how `answer` (null where none was given) to pair
  // step k fared: what was wrong in it, then what happens and why.
  function pairVerdict(steps, k, answer) {
    const pair = steps.pairTakenAt(k);
    const [outcome, u, v] = pair;
    const right = answerOf(steps, k);
    const isRight =
      answer !== null && answer.outcome === right.outcome && answer.list === right.list;
    let opening;
    if (answer === null) opening = "Not answered";
    else if (isRight) opening = "Right";
    else if (answer.outcome === APPENDED)
      opening = answer.list !== u ? `Not the list of ${answer.list}` : "Not appended";
    else if (answer.outcome === REJECTED_DUPLICATE) opening = "Not a duplicate";
    else opening = "Not out of range";

    let why;
    if (outcome === ADDED) {
      const joins = `${v} is appended to the end of the list of ${u}`;
      if (answer?.outcome === REJECTED_OUT_OF_BOUNDS)
        why = `${bothVertices(steps, u, v)}, so ${joins}`;
      else if (answer?.outcome === APPENDED && answer.list !== u)
        why = `the pair ${u} ${v} is the edge ${u} -> ${v}, so ${joins}`;
      else why = `the graph has no edge ${u} -> ${v} yet, so ${joins}`;
    } else if (outcome === DUPLICATE) {
      const first = steps.pairThatAdded(pair) + 1;
      const there = `the edge ${u} -> ${v} is already there (pair ${first} added it)`;
      const rejected = "so the pair is rejected as a duplicate";
      if (answer?.outcome === REJECTED_OUT_OF_BOUNDS)
        why = `${bothVertices(steps, u, v)}, but ${there}, ${rejected}`;
      else if (answer?.outcome === APPENDED) why = `${there}, ${rejected} and no list changes`;
      else why = `${there}, ${rejected}`;
    } else if (answer?.outcome === REJECTED_DUPLICATE) {
      why =
        `${notVertices(steps, u, v)}, so the graph cannot hold the edge ${u} -> ${v}: ` +
        "the pair is rejected for its id";
    } else {
      const rejected = `${notVertices(steps, u, v)}, so the pair is rejected`;
      why = answer?.outcome === APPENDED ? `${rejected} and no list changes` : rejected;
    }
    return { right: isRight, line: `${opening}: ${why}.` };
  }

  // As pairVerdict, for the walk's step k.
  function walkVerdict(steps, k, answer) {
    const [, u, v] = steps.pairs[steps.pairIndexTurnedAt(k)];
    const list = reversedBefore(steps, k, v);
    const isRight = answer !== null && answer.list === v && answer.at === list.length;
    const joins =
      list.length === 0
        ? `${u} becomes the first entry of the list of ${v}`
        : `${u} is appended to the end of the list of ${v}, after ${list[list.length - 1]}`;
    const turned = `the edge ${u} -> ${v} becomes ${v} -> ${u}, so ${joins}`;
    let line;
    if (answer === null) line = `Not answered: ${turned}.`;
    else if (isRight) line = `Right: ${turned}.`;
    else if (answer.list !== v) line = `Not the list of ${answer.list}: ${turned}.`;
    else {
      const place = answer.at === 0 ? "first" : `after ${list[answer.at - 1]}`;
      line = `Not ${place}: a turned edge always goes at the end of its list, so ${joins}.`;
    }
    return { right: isRight, line };
  }

  // How `answer` to step k's question fared: { right, line }.
  function verdictOf(steps, k, answer) {
    return steps.pairTakenAt(k) !== undefined
      ? pairVerdict(steps, k, answer)
      : walkVerdict(steps, k, answer);
  }

  // A typed id, or the problem with it: a walk's answer must be a vertex,
  // since it has a list to place the entry in; a pair's may be any id, as
  // saying which are not vertices would give its answer away.
  function readId(steps, k, text) {
    const trimmed = text.trim();
    if (!/^\d+$/.test(trimmed)) return { problem: "Type an id, a whole number such as 2." };
    const id = Number(trimmed);
    if (steps.pairTakenAt(k) === undefined && id >= steps.vertexCount)
      return { problem: `${id} is not a vertex: ${vertexRange(steps.vertexCount)}.` };
    return { id, problem: "" };
  }

  // The tally of `answers`, a map from a step to its answer (null where the
  // step was shown without one): how many were right of those asked, in all
  // and by kind.
  function tallyOf(steps, answers) {
    const none = () => ({ right: 0, asked: 0 });
    const tally = { ...none(), pair: none(), walk: none() };
    for (const [k, answer] of answers) {
      const question = questionAt(steps, k);
      if (question === null) continue;
      const right = verdictOf(steps, k, answer).right ? 1 : 0;
      for (const count of [tally, tally[question.kind]]) {
        count.asked += 1;
        count.right += right;
      }
    }
    return tally;
  }

  const ofRight = (count) => `${count.right} of ${count.asked} right`;

  // The tally as the page says it; `byKind` at the end of the walk, for the
  // kinds that the dialogue asks about.
  function tallyText(steps, tally, byKind) {
    if (!byKind) return ofRight(tally);
    const asks = {
      pair: steps.pairCount > 0,
      walk: steps.reversalStart !== -1 && steps.walk.length > 0,
    };
    const parts = KINDS.filter(([kind]) => asks[kind]).map(
      ([kind, name]) => `${name}: ${ofRight(tally[kind])}.`,
    );
    return [ofRight(tally) + ".", ...parts].join(" ");
  }

  return {
    APPENDED,
    REJECTED_DUPLICATE,
    REJECTED_OUT_OF_BOUNDS,
    questionAt,
    placesIn,
    answerOf,
    verdictOf,
    readId,
    tallyOf,
    tallyText,
  };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Predict;
