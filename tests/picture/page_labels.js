// How tall the vertex labels of the shown drawing are on the screen, in a
// page opened at its last pair without zooming, at the sizes of common
// projectors: each label's box, as the browser lays it out, in CSS pixels;
// and how wide its edges are drawn there, and how long their arrowheads.
// Sizes are measured, never times.
//
// Usage: node page_labels.js CHROMIUM OUT_DIR PAGE:VERTICES:STEP ...
// Writes OUT_DIR/page_labels.txt, the sizes measured, and exits 1 when a label
// is smaller than its target, 14 px up to 30 vertices, or an edge thinner
// than 1.5 px up to 30 vertices. Larger graphs, and arrowheads (whose length
// the page's style fixes in the drawing's points), are measured and written
// in the table against what a class needs (12 px labels up to 60 vertices,
// 8 px arrowheads), not yet held to it. The
// targets hold for a drawing given a landscape pane of at least 600x500 px,
// which the drawings are shaped for; a page that
// gives it less is said so in the table, and fails on its labels only where
// the drawing does not fill the pane it has.
"use strict";
const fs = require("fs");
const path = require("path");
const { withTab } = require("./devtools_pipe.js");

const SCREENS = [
  [1024, 768],
  [1280, 720],
  [1920, 1080],
];
const ROOMY = { width: 600, height: 500 };

function target(vertices) {
  return vertices <= 30 ? 14 : 0;
}
function edgeTarget(vertices) {
  return vertices <= 30 ? 1.5 : 0;
}

// The picture's size (the drawing's pane), the drawing's size within it, and
// its labels' least height and width.
const MEASURE = `(() => {
  const svg = document.querySelector(".pane:not(.off) svg");
  const box = document.getElementById("picture").getBoundingClientRect();
  const drawn = svg.getBBox();
  const ctm = svg.getScreenCTM();
  const texts = [...svg.querySelectorAll("g.node text")];
  const labels = texts.map((t) => t.getBoundingClientRect());
  // An edge's width and its arrowhead's length in the drawing's points,
  // scaled as the drawing is; the marker is sized in the drawing's units.
  const edges = [...svg.querySelectorAll("path.edge")];
  const widths = edges.map((e) => parseFloat(getComputedStyle(e).strokeWidth) * e.getScreenCTM().a);
  const head = document.querySelector("#head");
  return {
    pane: [box.width, box.height],
    drawing: [drawn.width * ctm.a, drawn.height * ctm.d],
    count: labels.length,
    height: Math.min(...labels.map((r) => r.height)),
    font: Math.min(...texts.map((t) => parseFloat(t.getAttribute("font-size")) * t.getScreenCTM().a)),
    edge: widths.length > 0 ? Math.min(...widths) : Infinity,
    arrowhead: head ? parseFloat(head.getAttribute("markerWidth")) * ctm.a : 0,
  };
})()`;

async function measure(tab, page, step, [width, height]) {
  await tab.resize(width, height);
  await tab.open(page, step);
  return tab.evaluate(MEASURE);
}

async function main() {
  const [chromium, out, ...pages] = process.argv.slice(2);
  if (!chromium || !out || pages.length === 0) {
    console.error("usage: node page_labels.js CHROMIUM OUT_DIR PAGE:VERTICES:STEP ...");
    process.exit(2);
  }
  const rows = [
    "page, screen, pane, drawing, least label height (px), least font size (px), target, " +
      "least edge width (px), target, arrowhead length (px)",
  ];
  const faults = [];
  await withTab(chromium, "page_labels", 90, async (tab) => {
    for (const entry of pages) {
      const [page, vertices, step] = entry.split(":");
      for (const screen of SCREENS) {
        const m = await measure(tab, page, step, screen);
        const roomy = m.pane[0] >= ROOMY.width && m.pane[1] >= ROOMY.height;
        // Filling the pane: as wide or as tall as it, but for its border.
        const fills = m.pane[0] - m.drawing[0] < 24 || m.pane[1] - m.drawing[1] < 24;
        const wanted = target(Number(vertices));
        const wantedEdge = edgeTarget(Number(vertices));
        const name = path.basename(page) + " at " + screen.join("x");
        rows.push(
          [
            path.basename(page),
            screen.join("x"),
            m.pane.map(Math.round).join("x") + (roomy ? "" : " (under 600x500)"),
            m.drawing.map(Math.round).join("x"),
            m.height.toFixed(2),
            m.font.toFixed(2),
            wanted,
            m.edge.toFixed(2),
            wantedEdge,
            m.arrowhead.toFixed(2),
          ].join(", ")
        );
        if (m.count !== Number(vertices)) faults.push(`${name}: ${m.count} labels shown`);
        if (!fills) faults.push(`${name}: the drawing does not fill its pane`);
        if (roomy && m.height < wanted)
          faults.push(`${name}: labels ${m.height.toFixed(1)} px tall, under ${wanted}`);
        if (roomy && m.edge < wantedEdge)
          faults.push(`${name}: edges ${m.edge.toFixed(2)} px wide, under ${wantedEdge}`);
      }
    }
  });
  fs.writeFileSync(path.join(out, "page_labels.txt"), rows.join("\n") + "\n");
  console.log(rows.join("\n"));
  if (faults.length > 0) {
    console.error(faults.join("\n"));
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
