// Edges shown and hidden in blocks: a move hides or shows whole blocks, and
// single edges only in the block where it ends, so that a jump across
// thousands of edges touches a few elements; and the blocks of a big
// drawing in sections that the browser paints apart.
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

  // Blocks in a section of a big drawing. The browser paints a drawing as
  // one: an edge shown or hidden has it paint every edge again and hand them
  // all to the compositor, some 100 ms a step for 20,000 edges in software.
  // In sections of their own, each a layer that the browser keeps, a step
  // paints only the section where it shows or hides an edge.
  const BLOCKS_PER_SECTION = 64;

  // Splits `svg`'s groups of edges, in their order, into sections where any
  // group has more blocks than a section holds: each section is a copy of
  // `svg`, laid over it, with one group's blocks of that section, and the
  // vertices, drawn after the edges, go into a last copy over them all.
  // `svg` keeps what is drawn under the edges.
  function intoSections(svg, groups) {
    if (groups.every((group) => group.childElementCount <= BLOCKS_PER_SECTION)) return;
    const graph = groups[0].parentElement;
    const over = [];
    for (let e = groups[groups.length - 1].nextElementSibling; e !== null; e = e.nextElementSibling)
      over.push(e);
    // A copy of `svg` over the drawing, with `content` in its graph's place.
    const layer = (...content) => {
      const copy = svg.cloneNode(false);
      copy.setAttribute("class", "layer");
      const place = graph.cloneNode(false);
      place.removeAttribute("id");
      place.append(...content);
      copy.appendChild(place);
      svg.parentElement.appendChild(copy);
    };
    for (const group of groups) {
      const blocks = [...group.children];
      for (let first = 0; first < blocks.length; first += BLOCKS_PER_SECTION) {
        const part = group.cloneNode(false);
        part.append(...blocks.slice(first, first + BLOCKS_PER_SECTION));
        layer(part);
      }
      group.remove();
    }
    layer(...over);
  }

  return { SVG, makeEdgeSwitch, intoBlocks, intoSections };
})();
