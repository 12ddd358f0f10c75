// The ids of the drawings' elements. graph-picture names pair k's edge
// "b-e<k>" and vertex v "b-v<v>", "b-" for the graph before its reversal;
// the page's copy of that drawing for the reversal takes "a-" instead, and
// the faded edges still to turn there "t-".
"use strict";
const Ids = (() => {
  const edgeBefore = (k) => "b-e" + k;
  const edgeAfter = (k) => "a-e" + k;
  const vertexBefore = (v) => "b-v" + v;
  const vertexAfter = (v) => "a-v" + v;
  // The vertex whose element, in either drawing, has the id `id`, or null.
  const vertexOf = (id) => {
    const match = /^[ab]-v(\d+)$/.exec(id);
    return match === null ? null : Number(match[1]);
  };
  // Every element of the drawing before, whose copy is renamed.
  const beforeSelector = "[id^='b-']";
  // The id of the copy of the element `id` names, or of its edge's faded twin.
  const after = (id) => "a-" + id.slice(2);
  const toTurn = (id) => "t-" + id.slice(2);
  return {
    edgeBefore,
    edgeAfter,
    vertexBefore,
    vertexAfter,
    vertexOf,
    beforeSelector,
    after,
    toTurn,
  };
})();
