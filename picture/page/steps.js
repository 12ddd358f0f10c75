// The steps of a dialogue, worked out from its pairs alone: which pair each
// step takes, the order in which the reversal turns the edges, and how many
// of each a step has done. No page is needed: this file runs under Node too,
// where it is its module's exports.
"use strict";
const Steps = (() => {
  // The outcomes as writePage codes them.
  const ADDED = 0;
  const OUT_OF_BOUNDS = 1;
  const DUPLICATE = 2;

  function isId(value) {
    return Number.isInteger(value) && value >= 0;
  }

  // [outcome, from, to], a rejected pair with the program's message.
  function isPair(pair) {
    if (!Array.isArray(pair) || !isId(pair[1]) || !isId(pair[2])) return false;
    if (pair[0] === ADDED) return pair.length === 3;
    return (
      (pair[0] === OUT_OF_BOUNDS || pair[0] === DUPLICATE) &&
      pair.length === 4 &&
      typeof pair[3] === "string"
    );
  }

  // [k, count]: count retry texts before pair k, or before the end of the
  // pairs where k is their number.
  function isRetries(entry, pairCount) {
    return (
      Array.isArray(entry) &&
      entry.length === 2 &&
      isId(entry[0]) &&
      entry[0] <= pairCount &&
      Number.isInteger(entry[1]) &&
      entry[1] > 0
    );
  }

  // The dialogue as the page's data block holds it, or an exception if it is
  // not what writePage writes.
  function checkDialogue(data) {
    const valid =
      typeof data.name === "string" &&
      typeof data.header === "string" &&
      typeof data.retry === "string" &&
      typeof data.ready === "string" &&
      isId(data.vertexCount) &&
      Number.isInteger(data.pairsPerBlock) &&
      data.pairsPerBlock > 0 &&
      typeof data.reversed === "boolean" &&
      Array.isArray(data.pairs) &&
      data.pairs.every(isPair) &&
      Array.isArray(data.retries) &&
      data.retries.every((entry) => isRetries(entry, data.pairs.length));
    if (!valid) throw new Error("the page's dialogue is malformed");
    return data;
  }

  // The steps of a dialogue: step 0 is the empty graph, step k the graph
  // after pair k; then, if the transcript goes that far, the reversal starts
  // (an empty reversed graph) and every edge is turned in the order the
  // reversal takes them, sources ascending and each source's list in its
  // own order. Any step's lists follow from the pairs.
  function makeSteps(dialogue) {
    const vertexCount = dialogue.vertexCount;
    const pairs = dialogue.pairs;
    const pairCount = pairs.length;
    // The added pairs by source, each in the order its list holds them.
    const bySource = Array.from({ length: vertexCount }, () => []);
    pairs.forEach((pair, k) => pair[0] === ADDED && bySource[pair[1]].push(k));
    const walk = bySource.flat();
    const reversalStart = dialogue.reversed ? pairCount + 1 : -1;
    const lastStep = dialogue.reversed ? reversalStart + walk.length : pairCount;

    // Where pair k's entry stands in its source's list.
    const positionInList = new Map();
    for (const list of bySource) list.forEach((k, at) => positionInList.set(k, at));
    // How many of the first k pairs added an edge.
    const addedBefore = new Int32Array(pairCount + 1);
    pairs.forEach((pair, k) => (addedBefore[k + 1] = addedBefore[k] + (pair[0] === ADDED)));

    const retries = new Map(dialogue.retries);

    return {
      vertexCount,
      pairs,
      pairCount,
      walk,
      reversalStart,
      lastStep,
      positionInList,
      // The pair that first added the edge of a duplicate.
      pairThatAdded: (pair) => bySource[pair[1]].find((k) => pairs[k][2] === pair[2]),
      clamp: (k) => Math.max(0, Math.min(lastStep, k)),
      // How many pairs step k has taken, and how many edges it has turned.
      pairsTaken: (k) => Math.min(k, pairCount),
      // The edges of the graph after step k's pairs.
      edgesAdded: (k) => addedBefore[Math.min(k, pairCount)],
      edgesTurned: (k) => (dialogue.reversed && k > pairCount ? k - reversalStart : 0),
      inReversal: (k) => dialogue.reversed && k > pairCount,
      // The retry texts the program wrote before pair k, or before the end of
      // the pairs for k = pairCount.
      retriesBefore: (k) => retries.get(k) ?? 0,
      // The program's own texts that a step shows.
      texts: { retry: dialogue.retry, ready: dialogue.ready },
      // The pair that step k took, or undefined.
      pairTakenAt: (k) => (k >= 1 && k <= pairCount ? pairs[k - 1] : undefined),
      // The index of the pair whose edge step k turned, or undefined.
      pairIndexTurnedAt: (k) =>
        dialogue.reversed && k > reversalStart ? walk[k - reversalStart - 1] : undefined,
    };
  }

  return { ADDED, OUT_OF_BOUNDS, DUPLICATE, checkDialogue, makeSteps };
})();
if (typeof module === "object") module.exports = Steps;
