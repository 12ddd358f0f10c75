// The adjacency lists at a step, the entry a step marks in them, and their
// lines as the program writes them. No page is needed: this file runs under
// Node too, where it is its module's exports.
"use strict";
const Lists = ((Steps) => {
  const { ADDED, DUPLICATE } = Steps;

  // A list as the program writes it: "v-> a, b, ".
  function lineText(v, list) {
    let text = v + "-> ";
    for (const id of list) text += id + ", ";
    return text;
  }

  // The graph's lists after a step's pairs and the reversed lists after its
  // turned edges, made at step 0. They hold no step of their own: whoever
  // moves them says from which step. Pairs and turns are undone in the
  // reverse of their order, so a move pops what the way there pushed.
  function makeLists(steps) {
    const graph = Array.from({ length: steps.vertexCount }, () => []);
    const reversed = Array.from({ length: steps.vertexCount }, () => []);
    // The move in which each vertex's list last changed, in each graph: a
    // move names a vertex once however many of its entries it moves, with no
    // set to fill entry by entry on a jump across thousands of pairs.
    const graphMoved = new Uint32Array(steps.vertexCount);
    const reversedMoved = new Uint32Array(steps.vertexCount);
    let moves = 0;
    // Brings the lists of step `from` to step `to`; returns the vertices
    // whose lists changed, each once.
    function move(from, to) {
      const changed = { graph: [], reversed: [] };
      const now = ++moves;
      const note = (moved, names, v) => {
        if (moved[v] === now) return;
        moved[v] = now;
        names.push(v);
      };
      let taken = steps.pairsTaken(from);
      let turned = steps.edgesTurned(from);
      const pairTarget = steps.pairsTaken(to);
      const turnTarget = steps.edgesTurned(to);
      for (; turned > turnTarget; --turned) {
        const pair = steps.pairs[steps.walk[turned - 1]];
        reversed[pair[2]].pop();
        note(reversedMoved, changed.reversed, pair[2]);
      }
      for (; taken < pairTarget; ++taken) {
        const pair = steps.pairs[taken];
        if (pair[0] !== ADDED) continue;
        graph[pair[1]].push(pair[2]);
        note(graphMoved, changed.graph, pair[1]);
      }
      while (taken > pairTarget) {
        const pair = steps.pairs[--taken];
        if (pair[0] !== ADDED) continue;
        graph[pair[1]].pop();
        note(graphMoved, changed.graph, pair[1]);
      }
      for (; turned < turnTarget; ++turned) {
        const pair = steps.pairs[steps.walk[turned]];
        reversed[pair[2]].push(pair[1]);
        note(reversedMoved, changed.reversed, pair[2]);
      }
      return changed;
    }
    return { graph, reversed, move };
  }

  // Which entry of which list step k marks, in the graph and in the
  // reversal, `lists` being those of step k: the edge a pair added, the one a
  // duplicate would have added again, or the edge turned, in both.
  function marksOf(steps, lists, k) {
    const pair = steps.pairTakenAt(k);
    const turned = steps.pairIndexTurnedAt(k);
    if (turned !== undefined) {
      const [, u, v] = steps.pairs[turned];
      return {
        graph: { v: u, entry: steps.positionInList.get(turned) },
        reversed: { v, entry: lists.reversed[v].length - 1 },
      };
    }
    if (pair !== undefined && pair[0] === ADDED)
      return { graph: { v: pair[1], entry: lists.graph[pair[1]].length - 1 }, reversed: null };
    if (pair !== undefined && pair[0] === DUPLICATE) {
      const entry = steps.positionInList.get(steps.pairThatAdded(pair));
      return { graph: { v: pair[1], entry }, reversed: null };
    }
    return { graph: null, reversed: null };
  }

  // The length of the longest line any step shows: those of the last pair
  // and of the reversal.
  function widestLine(steps) {
    const last = makeLists(steps);
    last.move(0, steps.lastStep);
    let widest = lineText(steps.vertexCount, []).length;
    for (const list of [...last.graph, ...last.reversed])
      widest = Math.max(widest, lineText(steps.vertexCount, list).length);
    return widest;
  }

  return { lineText, makeLists, marksOf, widestLine };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Lists;
