// What a step-through page should show at every step, worked out from the
// transcript alone: the listings the program wrote, the pair each one
// followed, and the reversal walked edge by edge in the order the program
// builds it (sources ascending, each source's list in its own order), so
// that the last step is the transcript's reversed listing.
"use strict";

const HEADER = "Adjacencies: All Vertices and their respective adj lists:";

// The entries of a listed line, "3-> 1, 4, " giving [1, 4].
function entriesOf(line) {
  return line
    .slice(line.indexOf("-> ") + 3)
    .split(", ")
    .filter((entry) => entry !== "")
    .map(Number);
}

function lineOf(v, entries) {
  return v + "-> " + entries.map((id) => id + ", ").join("");
}

function listingOf(lines) {
  return HEADER + "\n" + lines.map((line) => line + "\n").join("");
}

function stepsOf(transcript) {
  const count = /NOTE: All vertex IDs must be from zero to (\d+)/.exec(transcript);
  if (count === null) throw new Error("the transcript names no vertex count");
  const n = Number(count[1]) + 1;
  const text = transcript.split("\n");
  const listings = [Array.from({ length: n }, (_, v) => v + "-> ")];
  const duplicates = [null];
  let since = 0;
  text.forEach((line, at) => {
    if (line !== HEADER) return;
    listings.push(text.slice(at + 1, at + 1 + n));
    const said = /addAdj\(\): duplicate adjacency (\d+) already exists for (\d+)/.exec(
      text.slice(since, at).join("\n"),
    );
    duplicates.push(said === null ? null : { from: Number(said[2]), to: Number(said[1]) });
    since = at + 1 + n;
  });
  const reversed = transcript.includes("\nReady to reverse the graph\n");
  const pairCount = listings.length - 1 - (reversed ? 1 : 0);

  // Each added pair by its edge, and the pairs that added one.
  const pairOfEdge = new Map();
  const added = [];
  for (let k = 0; k < pairCount; ++k) {
    const v = listings[k + 1].findIndex((line, u) => line !== listings[k][u]);
    if (v === -1) continue;
    const entries = entriesOf(listings[k + 1][v]);
    pairOfEdge.set(v + "," + entries[entries.length - 1], k);
    added.push(k);
  }
  const last = listings[pairCount];
  const walk = [];
  last.forEach((line, u) => entriesOf(line).forEach((v, at) => walk.push({ u, v, at })));
  walk.forEach((edge) => (edge.pair = pairOfEdge.get(edge.u + "," + edge.v)));
  const final = reversed ? listings[pairCount + 1] : null;
  return {
    n,
    listings,
    duplicates,
    pairCount,
    added,
    walk,
    reversed,
    final,
    last: reversed ? pairCount + 1 + walk.length : pairCount,
  };
}

// What the page should show at step k: its listings, the lines marked and
// the entry marked in each, the edges drawn, the faded ones (seen grey), those
// whose arrowhead stands at their route's start (the turned ones), the one
// that stands out, wide on the screen, the caption, and whether
// the marked line the listing scrolls to is in view.
function expected(steps, k) {
  const want = listed(steps, k);
  want.newEdgeWidth = want.newEdge === null ? null : "3.5 px, or 2.5 edges";
  want.markInView = want.marked.length > 0 ? true : null;
  return want;
}

function listed(steps, k) {
  const P = steps.pairCount;
  const want = {
    hash: "#step=" + k,
    reversedListing: null,
    marked: [],
    newEdge: null,
    faded: [],
    headsAtStart: [],
  };
  if (k <= P) {
    const lines = steps.listings[k];
    const before = k === 0 ? lines : steps.listings[k - 1];
    want.listing = listingOf(lines);
    want.edges = steps.added.filter((p) => p < k).map((p) => "b-e" + p);
    const changed = lines.findIndex((line, v) => line !== before[v]);
    if (changed !== -1) {
      const entries = entriesOf(lines[changed]);
      want.marked.push([lines[changed], String(entries[entries.length - 1])]);
      want.newEdge = "b-e" + (k - 1);
    }
    const duplicate = steps.duplicates[k];
    if (duplicate) want.marked.push([lines[duplicate.from], String(duplicate.to)]);
    want.edges.sort();
    return want;
  }
  const j = k - P - 1;
  const reversedLines = Array.from({ length: steps.n }, () => []);
  for (const { u, v } of steps.walk.slice(0, j)) reversedLines[v].push(u);
  want.listing = listingOf(steps.listings[P]);
  want.reversedListing = listingOf(reversedLines.map((list, v) => lineOf(v, list)));
  const turned = steps.walk.slice(0, j).map((e) => "a-e" + e.pair);
  const toTurn = steps.walk.slice(j).map((e) => "t-e" + e.pair);
  want.edges = [...turned, ...toTurn].sort();
  want.faded = toTurn.sort();
  want.headsAtStart = turned.sort();
  if (j === 0) {
    const E = steps.walk.length;
    want.caption = "Reversal: the reversed graph starts empty";
    return want;
  }
  const { u, v, pair } = steps.walk[j - 1];
  want.caption = `Reversal, edge ${j} of ${steps.walk.length}: ${u} -> ${v} becomes ${v} -> ${u}`;
  want.marked.push([steps.listings[P][u], String(v)]);
  want.marked.push([lineOf(v, reversedLines[v]), String(u)]);
  want.newEdge = "a-e" + pair;
  return want;
}

// What the page shows, read in it. An edge is drawn unless it or something
// around it is transparent, hidden, or hidden with its pane; the browser
// tells, without laying out what a hidden pane holds.
const SHOWN = `(() => {
  const seen = (e) => e.checkVisibility({ opacityProperty: true, visibilityProperty: true });
  // Faded: drawn in a grey lighter than black.
  const faded = (e) => {
    const [r, g, b] = getComputedStyle(e).stroke.match(/\\d+/g).map(Number);
    return r === g && g === b && r > 0 && r < 255;
  };
  // The arrowhead at the start of the route, and none at its end.
  const headAtStart = (e) =>
    getComputedStyle(e).markerStart !== "none" && getComputedStyle(e).markerEnd === "none";
  const edges = [...document.querySelectorAll("[id^='b-e'], [id^='a-e'], [id^='t-e']")].filter(seen);
  const reversed = document.getElementById("reversed-listing");
  const graph = document.getElementById("graph-listing");
  const newEdge = [...document.querySelectorAll(".edge.new")].find(seen);
  // On the screen, however the drawing is scaled or zoomed, a marked edge
  // is 3.5 pixels wide, or two and a half times another edge (a unit of
  // the drawing) where that is more.
  const markWidth = (e) => {
    const unit = e.getScreenCTM().a;
    const width = parseFloat(getComputedStyle(e).strokeWidth) * unit;
    return Math.abs(width - Math.max(3.5, 2.5 * unit)) < 0.05
      ? "3.5 px, or 2.5 edges"
      : width.toFixed(2) + " px, edges " + unit.toFixed(2) + " px";
  };
  // The lines each listing scrolls to, its marked line: seen whole within
  // the listing, which scrolls on its own.
  const targets = [...document.querySelectorAll("#listing .changed")];
  const inView = (line) => {
    const pane = line.closest("pre").getBoundingClientRect();
    const box = line.getBoundingClientRect();
    return box.top >= pane.top - 1 && box.bottom <= pane.bottom + 1;
  };
  return {
    hash: location.hash,
    caption: document.getElementById("caption").textContent,
    listing: graph.textContent,
    reversedListing: reversed.hidden ? null : document.getElementById("reversed-lines").textContent,
    marked: [...document.querySelectorAll("#listing .changed")].map((e) => [
      e.textContent.replace(/\\n$/, ""),
      e.querySelector("mark")?.textContent ?? null,
    ]),
    edges: edges.map((e) => e.id).sort(),
    faded: edges.filter(faded).map((e) => e.id).sort(),
    headsAtStart: edges.filter(headAtStart).map((e) => e.id).sort(),
    markInView: targets.length > 0 ? targets.every(inView) : null,
    newEdge: newEdge?.id ?? null,
    newEdgeWidth: newEdge ? markWidth(newEdge) : null,
  };
})()`;

// All that the walk's tests compare of a step.
const FIELDS = [
  "hash",
  "caption",
  "listing",
  "reversedListing",
  "marked",
  "edges",
  "faded",
  "headsAtStart",
  "newEdge",
  "newEdgeWidth",
  "markInView",
];

// Says what differs between what the transcript wants and what the page
// shows, or returns null; `fields` names what to compare.
function difference(want, shown, fields) {
  for (const field of fields) {
    if (!(field in want)) continue;
    if (JSON.stringify(want[field]) === JSON.stringify(shown[field])) continue;
    if (field === "edges" || field === "faded" || field === "headsAtStart") {
      const missing = want[field].filter((id) => !shown[field].includes(id));
      const extra = shown[field].filter((id) => !want[field].includes(id));
      return `${field}: missing [${missing}]; extra [${extra}]`;
    }
    if (field === "listing" || field === "reversedListing") {
      const [a, b] = [String(want[field]).split("\n"), String(shown[field]).split("\n")];
      const at = a.findIndex((line, i) => line !== b[i]);
      return `${field} line ${at}: transcript ${JSON.stringify(a[at])}, page ${JSON.stringify(b[at])}`;
    }
    return `${field}: transcript ${JSON.stringify(want[field])}, page ${JSON.stringify(shown[field])}`;
  }
  return null;
}

module.exports = { HEADER, stepsOf, expected, SHOWN, FIELDS, difference };
