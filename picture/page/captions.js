// What each step says: its caption and, under it, the program's own text
// for the step (its retry texts, a rejection, the announcement of the
// reversal) and a plain explanation of it. No page is needed: this file runs under Node
// too, where it is its module's exports.
"use strict";
const Captions = ((Steps) => {
  const { ADDED, OUT_OF_BOUNDS, DUPLICATE } = Steps;

  // What step k says; `flipped` when the last step shows the graph before
  // its reversal.
  function describe(steps, k, flipped = false) {
    const vertexCount = steps.vertexCount;
    const edgeCount = steps.walk.length;
    const pair = steps.pairTakenAt(k);
    const turned = steps.pairIndexTurnedAt(k);
    let caption = "";
    let message = "";
    let note = "";
    if (k === 0) {
      const vertices = vertexCount === 1 ? " vertex" : " vertices";
      caption = "Start: " + vertexCount + vertices + ", no edges";
    } else if (pair !== undefined) {
      const head = "Pair " + k + " of " + steps.pairCount + ": ";
      caption =
        head +
        pair[1] +
        (pair[0] === ADDED ? " -> " + pair[2] + " added" : " " + pair[2] + " rejected");
      const retries = steps.retriesBefore(k - 1);
      message = lines(steps.texts.retry, retries, pair[0] === ADDED ? [] : [pair[3]]);
      note = join(
        retries === 0 ? "" : retryNote(retries, `read ${pair[1]} and ${pair[2]} as this pair`),
        pair[0] === OUT_OF_BOUNDS
          ? outOfBoundsNote(vertexCount, pair)
          : pair[0] === DUPLICATE
            ? duplicateNote(steps, pair)
            : "",
      );
    } else if (turned === undefined) {
      const retries = steps.retriesBefore(steps.pairCount);
      caption = "Reversal: the reversed graph starts empty";
      message = lines(steps.texts.retry, retries, [steps.texts.ready]);
      note = retries === 0 ? "" : retryNote(retries, "read the negative pair that ends the pairs");
      note = join(
        note,
        edgeCount === 0
          ? "The graph has no edges, so the reversed graph stays empty."
          : edgeCount === 1
            ? "Its one edge is turned next."
            : `Its ${edgeCount} edges are turned one by one, from the lowest source up.`,
      );
    } else {
      const [, u, v] = steps.pairs[turned];
      const nth = k - steps.reversalStart;
      caption = `Reversal, edge ${nth} of ${edgeCount}: ${u} -> ${v} becomes ${v} -> ${u}`;
      note = `${u} goes at the end of the list of ${v} in the reversed graph.`;
    }
    if (flipped) {
      caption = "Before the reversal: the graph the pairs made";
      note = "B, or Show after, shows the reversed graph again.";
    } else if (k === steps.lastStep && steps.reversalStart === -1)
      note = join(note, "The transcript ends before the reversal.");
    else if (k === steps.lastStep)
      note = join(note, "The reversal is complete: every list is in ascending order.");
    return { caption, message, note };
  }

  function join(a, b) {
    return a === "" || b === "" ? a + b : a + " " + b;
  }

  // The program's lines: `count` retry texts, then `rest`.
  function lines(retry, count, rest) {
    return [...Array(count).fill(retry), ...rest].join("\n");
  }

  // What a student may misread in retry texts: the program dropped what it
  // could not read, and then `then`.
  function retryNote(count, then) {
    const times = count === 1 ? "" : ` (${count} times)`;
    return `Not a whole number${times}: the program dropped the rest of the line, then ${then}.`;
  }

  function outOfBoundsNote(vertexCount, pair) {
    const bad = [...new Set([pair[1], pair[2]].filter((id) => id >= vertexCount))];
    const which =
      bad.length === 1 ? bad[0] + " is not a vertex" : bad.join(" and ") + " are not vertices";
    const vertices =
      vertexCount === 0
        ? "the graph has none"
        : vertexCount === 1
          ? "the only vertex is 0"
          : "the vertices are 0 to " + (vertexCount - 1);
    return (
      which +
      ": " +
      vertices +
      '. The program goes on despite its "Abort.": it drops the pair.'
    );
  }

  function duplicateNote(steps, pair) {
    const k = steps.pairThatAdded(pair);
    const [, u, v] = pair;
    return `The edge ${u} -> ${v} is already there: pair ${k + 1} added it. It is marked.`;
  }

  return { describe };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Captions;
