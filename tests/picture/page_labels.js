// How tall the vertex labels of the shown drawing are on the screen, in a
// page opened at its last pair without zooming, at the sizes of common
// projectors: each label's box, as the browser lays it out, in CSS pixels;
// how wide its edges are drawn there, how long their arrowheads, and whether
// any two arrowheads overlap. Sizes are measured, never times.
//
// Usage: node page_labels.js CHROMIUM OUT_DIR PAGE:VERTICES:STEP ...
// Writes OUT_DIR/page_labels.txt, the sizes measured, and exits 1 when, up to
// 60 vertices, a label is smaller than its target (14 px up to 30 vertices,
// 12 px up to 60), an edge thinner than 1.5 px, an arrowhead shorter than
// 8 px, or two arrowheads at one vertex lie over one another. The targets hold at
// 1024x768, whatever pane the listing leaves the drawing there, and at other
// screens for a drawing given a landscape pane of at least 600x500 px, which
// the drawings are shaped for; a page that gives it less is said so in the
// table, and fails there only where the drawing does not fill the pane it
// has.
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

const HELD = "1024x768"; // the screen where the targets always hold

function target(vertices) {
  return vertices <= 30 ? 14 : vertices <= 60 ? 12 : 0;
}
function edgeTarget(vertices) {
  return vertices <= 60 ? 1.5 : 0;
}
function arrowheadTarget(vertices) {
  return vertices <= 60 ? 8 : 0;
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
  // An edge's width in the drawing's points, scaled as the drawing is; its
  // arrowhead, the triangle of its marker at the path's end, on the screen.
  const edges = [...svg.querySelectorAll("path.edge")];
  const widths = edges.map((e) => parseFloat(getComputedStyle(e).strokeWidth) * e.getScreenCTM().a);
  // The vertex whose centre lies nearest a point of the drawing.
  const centres = [...svg.querySelectorAll("g.node ellipse")].map((v) => [v.cx.baseVal.value, v.cy.baseVal.value]);
  const vertexAt = (p) => {
    const far = centres.map(([x, y]) => Math.hypot(x - p.x, y - p.y));
    return far.indexOf(Math.min(...far));
  };
  const heads = edges.map((e, i) => {
    const reference = getComputedStyle(e).markerEnd; // url("#head")
    const marker = document.getElementById(reference.slice(reference.indexOf("#") + 1).split(/["')]/)[0]);
    const unit = marker.getAttribute("markerUnits") === "strokeWidth" ? widths[i] : e.getScreenCTM().a;
    const length = parseFloat(marker.getAttribute("markerWidth")) * unit;
    const half = (parseFloat(marker.getAttribute("markerHeight")) * unit) / 2;
    const all = e.getTotalLength();
    const onScreen = (at) => {
      const p = e.getPointAtLength(at);
      return new DOMPoint(p.x, p.y).matrixTransform(e.getScreenCTM());
    };
    const tip = onScreen(all);
    const before = onScreen(Math.max(0, all - 0.5));
    const d = Math.hypot(tip.x - before.x, tip.y - before.y) || 1;
    const [dx, dy] = [(tip.x - before.x) / d, (tip.y - before.y) / d];
    const base = [tip.x - length * dx, tip.y - length * dy];
    return {
      id: e.id,
      vertex: vertexAt(e.getPointAtLength(all)),
      length,
      corners: [
        [tip.x, tip.y],
        [base[0] - half * dy, base[1] + half * dx],
        [base[0] + half * dy, base[1] - half * dx],
      ],
    };
  });
  // Two triangles overlap, by more than half a pixel, where no line along
  // one of their sides keeps them apart.
  const overlap = (a, b) =>
    ![a, b].some((polygon) =>
      polygon.some((p, i) => {
        const q = polygon[(i + 1) % polygon.length];
        const n = [q[1] - p[1], p[0] - q[0]];
        const size = Math.hypot(n[0], n[1]) || 1;
        const extent = (points) => {
          const on = points.map((r) => (r[0] * n[0] + r[1] * n[1]) / size);
          return [Math.min(...on), Math.max(...on)];
        };
        const [ea, eb] = [extent(a), extent(b)];
        return Math.min(ea[1], eb[1]) - Math.max(ea[0], eb[0]) <= 0.5;
      }),
    );
  const overlapping = [];
  for (let i = 0; i < heads.length; ++i)
    for (let j = i + 1; j < heads.length; ++j)
      if (heads[i].vertex === heads[j].vertex && overlap(heads[i].corners, heads[j].corners))
        overlapping.push(heads[i].id + " and " + heads[j].id);
  return {
    pane: [box.width, box.height],
    drawing: [drawn.width * ctm.a, drawn.height * ctm.d],
    count: labels.length,
    height: Math.min(...labels.map((r) => r.height)),
    font: Math.min(...texts.map((t) => parseFloat(t.getAttribute("font-size")) * t.getScreenCTM().a)),
    edge: widths.length > 0 ? Math.min(...widths) : Infinity,
    arrowhead: heads.length > 0 ? Math.min(...heads.map((h) => h.length)) : Infinity,
    overlapping,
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
      "least edge width (px), target, least arrowhead length (px), target, " +
      "arrowheads overlapping at one vertex",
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
        const wantedArrowhead = arrowheadTarget(Number(vertices));
        const held = roomy || screen.join("x") === HELD;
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
            wantedArrowhead,
            m.overlapping.length,
          ].join(", ")
        );
        if (m.count !== Number(vertices)) faults.push(`${name}: ${m.count} labels shown`);
        if (!fills) faults.push(`${name}: the drawing does not fill its pane`);
        if (held && m.height < wanted)
          faults.push(`${name}: labels ${m.height.toFixed(1)} px tall, under ${wanted}`);
        if (held && m.edge < wantedEdge)
          faults.push(`${name}: edges ${m.edge.toFixed(2)} px wide, under ${wantedEdge}`);
        if (held && m.arrowhead < wantedArrowhead)
          faults.push(`${name}: arrowheads ${m.arrowhead.toFixed(2)} px long, under ${wantedArrowhead}`);
        if (wantedArrowhead > 0 && m.overlapping.length > 0)
          faults.push(`${name}: arrowheads overlap: ${m.overlapping.join(", ")}`);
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
