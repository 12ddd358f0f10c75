// Counts, in an SVG that graph-picture drew, how many times an edge passes
// over a vertex that is not one of its ends (once for each edge and vertex)
// and how many pairs of vertices overlap, on the side before the reversal,
// and measures how large that side's labels, edges and arrowheads are shown.
//
// Usage: node bench/drawing_geometry.js PICTURE.svg
"use strict";
const fs = require("fs");

const svg = fs.readFileSync(process.argv[2], "utf8");
const vertices = new Map();
const node =
  /<g id="b&#45;v(\d+)" class="node">\s*<title>[^<]*<\/title>\s*<ellipse[^>]* cx="([-\d.]+)" cy="([-\d.]+)" rx="([\d.]+)" ry="([\d.]+)"/g;
for (const m of svg.matchAll(node)) vertices.set(Number(m[1]), m.slice(2).map(Number));
const edge =
  /<g id="b&#45;e\d+" class="edge">\s*<title>b&#45;(\d+)&#45;&gt;b&#45;(\d+)<\/title>\s*<path[^>]* d="([^"]*)"/g;

// Points along a path of cubic pieces.
function along(d) {
  const n = (d.match(/-?\d+(\.\d+)?/g) || []).map(Number);
  const points = [];
  for (let i = 0; i + 7 < n.length; i += 6)
    for (let s = 0; s <= 16; ++s) {
      const t = s / 16;
      const w = [(1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3];
      points.push([0, 1].map((c) => w.reduce((sum, wk, k) => sum + wk * n[i + 2 * k + c], 0)));
    }
  return points;
}

const reach = ([cx, cy, rx, ry], [x, y]) => Math.hypot((x - cx) / rx, (y - cy) / ry);
let crossings = 0;
let edges = 0;
for (const m of svg.matchAll(edge)) {
  ++edges;
  const points = along(m[3]);
  for (const [v, shape] of vertices) {
    if (v === Number(m[1]) || v === Number(m[2])) continue;
    if (points.some((p) => reach(shape, p) < 0.99)) ++crossings;
  }
}
let overlaps = 0;
const all = [...vertices.values()];
for (let i = 0; i < all.length; ++i)
  for (let j = i + 1; j < all.length; ++j) {
    const [a, b] = [all[i], all[j]];
    if (Math.abs(a[0] - b[0]) > a[2] + b[2] || Math.abs(a[1] - b[1]) > a[3] + b[3]) continue;
    let hit = reach(b, a) < 1;
    for (let s = 0; s < 36 && !hit; ++s) {
      const angle = (s * Math.PI) / 18;
      hit = reach(b, [a[0] + a[2] * Math.cos(angle), a[1] + a[3] * Math.sin(angle)]) < 1;
    }
    overlaps += hit;
  }
// How the side reads shown 1024 pixels wide, as a projector or a slide shows
// it: its least label (font size), edge width and arrowhead length, in
// pixels, the side's width being what its vertices and edges span, with the
// drawing's pad of a quarter inch on either side.
let [left, right] = [Infinity, -Infinity];
for (const [cx, , rx] of vertices.values()) [left, right] = [Math.min(left, cx - rx), Math.max(right, cx + rx)];
const drawn =
  /<g id="b&#45;e\d+" class="edge">\s*<title>[^<]*<\/title>\s*<path([^>]*) d="([^"]*)"\/>\s*<polygon[^>]* points="([^"]*)"/g;
let [width, arrowhead] = [Infinity, Infinity];
for (const m of svg.matchAll(drawn)) {
  for (const [x] of along(m[2])) [left, right] = [Math.min(left, x), Math.max(right, x)];
  width = Math.min(width, Number((m[1].match(/stroke-width="([\d.]+)"/) || [0, 1])[1]));
  const n = m[2].match(/-?\d+(\.\d+)?/g).map(Number);
  const end = n.slice(-2);
  const corners = m[3].trim().split(/\s+/).slice(0, 3).map((c) => c.split(",").map(Number));
  corners.sort((a, b) => Math.hypot(b[0] - end[0], b[1] - end[1]) - Math.hypot(a[0] - end[0], a[1] - end[1]));
  const base = [(corners[1][0] + corners[2][0]) / 2, (corners[1][1] + corners[2][1]) / 2];
  arrowhead = Math.min(arrowhead, Math.hypot(corners[0][0] - base[0], corners[0][1] - base[1]));
}
const fonts = [...svg.matchAll(/<g id="b&#45;v\d+" class="node">\s*<title>[^<]*<\/title>\s*<ellipse[^>]*\/>\s*<text[^>]* font-size="([\d.]+)"/g)];
const font = Math.min(...fonts.map((m) => Number(m[1])));
const scale = 1024 / (right - left + 36);
console.log(
  `${vertices.size} vertices, ${edges} edges: ${crossings} edge-vertex crossings, ${overlaps} overlapping pairs; ` +
    `shown 1024 px wide, labels ${(font * scale).toFixed(1)} px, edges ${(width * scale).toFixed(2)} px, ` +
    `arrowheads ${(arrowhead * scale).toFixed(1)} px`,
);
