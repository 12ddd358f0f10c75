// Edges shown and hidden in blocks: a move hides or shows whole blocks, and
// single edges only in the block where it ends, so that a jump across
// thousands of edges touches a few elements.
"use strict";
const Blocks = (() => {
  const SVG = "http://www.w3.org/2000/svg";

  // Edges (elements, or null where a pair drew none) in blocks of `size`,
  // in their order, blocks[b] holding edges[b * size] onwards. Opacity
  // hides them: it costs the browser far less than display or visibility,
  // which make it lay out or restyle every shape within. show(count) shows
  // the first `count` edges and hides the rest.
  function makeEdgeSwitch(blocks, edges, size) {
    const end = (b) => Math.min((b + 1) * size, edges.length);
    const setEdge = (k, on) => edges[k]?.classList.toggle("off", !on);
    blocks.forEach((block, b) => block.classList.toggle("off", b > 0));
    for (let k = 0; k < end(0); ++k) setEdge(k, false);
    let shownCount = 0;
    function show(count) {
      const from = Math.floor(shownCount / size);
      const to = Math.floor(count / size);
      if (from === to) {
        for (let k = Math.min(shownCount, count); k < Math.max(shownCount, count); ++k)
          setEdge(k, k < count);
      } else {
        // The old boundary block becomes whole again, the new one is split.
        for (let k = from * size; k < end(from); ++k) setEdge(k, true);
        for (let b = Math.min(from, to); b <= Math.max(from, to); ++b)
          blocks[b]?.classList.toggle("off", b > to);
        for (let k = to * size; k < end(to); ++k) setEdge(k, k < count);
      }
      shownCount = count;
    }
    return { show };
  }

  // Puts `edges` into blocks of `size`, in their order, in `group`; returns
  // the blocks.
  function intoBlocks(edges, group, size) {
    const blocks = [];
    for (let first = 0; first < edges.length; first += size) {
      const block = document.createElementNS(SVG, "g");
      block.setAttribute("class", "block");
      block.append(...edges.slice(first, first + size));
      group.appendChild(block);
      blocks.push(block);
    }
    return blocks;
  }

  return { SVG, makeEdgeSwitch, intoBlocks };
})();
