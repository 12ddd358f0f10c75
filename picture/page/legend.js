// Which marks the drawing uses at a step, so that the legend names those and
// no others. No page is needed: this file runs under Node too, where it is
// its module's exports.
"use strict";
const Legend = ((Steps) => {
  const { ADDED, DUPLICATE } = Steps;

  // The marks, in the legend's order: before the reversal an edge of the
  // graph, the one a pair just added and the one a duplicate found already
  // there; in it the edges still to turn, those turned, and the one turned
  // at this step.
  const MARKS = ["edge", "new", "existing", "to-turn", "turned", "current"];

  // The marks drawn at step k, `flipped` when the last step shows the graph
  // before its reversal, in the legend's order.
  function marksAt(steps, k, flipped) {
    const drawn = new Set();
    if (steps.inReversal(k) && !flipped) {
      const turned = steps.edgesTurned(k);
      const current = steps.pairIndexTurnedAt(k) !== undefined;
      if (turned < steps.walk.length) drawn.add("to-turn");
      if (turned > (current ? 1 : 0)) drawn.add("turned");
      if (current) drawn.add("current");
    } else {
      const pair = flipped ? undefined : steps.pairTakenAt(k);
      let plain = steps.edgesAdded(k);
      if (pair !== undefined && pair[0] === ADDED) {
        drawn.add("new");
        --plain;
      } else if (pair !== undefined && pair[0] === DUPLICATE) {
        drawn.add("existing");
        --plain;
      }
      if (plain > 0) drawn.add("edge");
    }
    return MARKS.filter((mark) => drawn.has(mark));
  }

  return { MARKS, marksAt };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Legend;
