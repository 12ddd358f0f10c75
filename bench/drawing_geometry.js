// Counts, in an SVG that graph-picture drew, how many times an edge passes
// over a vertex that is not one of its ends (once for each edge and vertex)
// and how many pairs of vertices overlap, on the side before the reversal.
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
console.log(`${vertices.size} vertices, ${edges} edges: ${crossings} edge-vertex crossings, ${overlaps} overlapping pairs`);
