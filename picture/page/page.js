// Steps through the dialogue and then through the reversal, edge by edge.
// The page holds the pairs alone: the steps (a model) compute any step's
// lists from them, and the view shows a step by touching only what changes
// between the step it shows and the next.
"use strict";
(function () {
  // ---- The steps -------------------------------------------------------

  // The outcomes as writePage codes them.
  const ADDED = 0;
  const OUT_OF_BOUNDS = 1;
  const DUPLICATE = 2;

  function isId(value) {
    return Number.isInteger(value) && value >= 0;
  }

  function isPair(p) {
    if (!Array.isArray(p) || !isId(p[1]) || !isId(p[2])) return false;
    if (p[0] === ADDED) return p.length === 3;
    return (
      (p[0] === OUT_OF_BOUNDS || p[0] === DUPLICATE) && p.length === 4 && typeof p[3] === "string"
    );
  }

  function readDialogue() {
    const data = JSON.parse(document.getElementById("dialogue").textContent);
    const valid =
      typeof data.name === "string" &&
      typeof data.header === "string" &&
      isId(data.vertexCount) &&
      Number.isInteger(data.pairsPerBlock) &&
      data.pairsPerBlock > 0 &&
      typeof data.reversed === "boolean" &&
      Array.isArray(data.pairs) &&
      data.pairs.every(isPair);
    if (!valid) throw new Error("the page's dialogue is malformed");
    return data;
  }

  // A list as the program writes it: "v-> a, b, ".
  function lineText(v, list) {
    let text = v + "-> ";
    for (const id of list) text += id + ", ";
    return text;
  }

  // The steps of a dialogue: step 0 is the empty graph, step k the graph
  // after pair k; then, if the transcript goes that far, the reversal starts
  // (an empty reversed graph) and every edge is turned in the order the
  // reversal takes them, sources ascending and each source's list in its
  // own order. Any step's lists follow from the pairs.
  function makeSteps(dialogue) {
    const n = dialogue.vertexCount;
    const pairs = dialogue.pairs;
    const pairCount = pairs.length;
    // The added pairs by source, each in the order its list holds them.
    const bySource = Array.from({ length: n }, () => []);
    pairs.forEach((p, k) => p[0] === ADDED && bySource[p[1]].push(k));
    const walk = bySource.flat();
    const reversalStart = dialogue.reversed ? pairCount + 1 : -1;
    const last = dialogue.reversed ? reversalStart + walk.length : pairCount;

    // Where pair k's entry stands in its source's list.
    const entryAt = new Map();
    for (const list of bySource) list.forEach((k, at) => entryAt.set(k, at));

    // The pair that first added the edge of a duplicate.
    function original(p) {
      return bySource[p[1]].find((k) => pairs[k][2] === p[2]);
    }

    return {
      n,
      pairs,
      pairCount,
      walk,
      reversalStart,
      last,
      entryAt,
      original,
      clamp: (k) => Math.max(0, Math.min(last, k)),
      pairsBy: (k) => Math.min(k, pairCount),
      turnedBy: (k) => (dialogue.reversed && k > pairCount ? k - reversalStart : 0),
      inReversal: (k) => dialogue.reversed && k > pairCount,
      // The pair that step k took, or undefined.
      pairOf: (k) => (k >= 1 && k <= pairCount ? pairs[k - 1] : undefined),
      // The pair whose edge step k turned, or undefined.
      turnedAt: (k) =>
        dialogue.reversed && k > reversalStart ? walk[k - reversalStart - 1] : undefined,
    };
  }

  // The lists of a step, kept for the step last asked for: the graph's lists
  // after its pairs and the reversed lists after its turned edges. Pairs and
  // turns are undone in the reverse of their order, so a move pops what the
  // way there pushed. Returns the vertices whose lists changed.
  function makeLists(steps) {
    const graph = Array.from({ length: steps.n }, () => []);
    const reversed = Array.from({ length: steps.n }, () => []);
    let applied = 0;
    let turned = 0;
    function moveTo(k) {
      const changed = { graph: new Set(), reversed: new Set() };
      const pairTarget = steps.pairsBy(k);
      const turnTarget = steps.turnedBy(k);
      for (; turned > turnTarget; --turned) {
        const p = steps.pairs[steps.walk[turned - 1]];
        reversed[p[2]].pop();
        changed.reversed.add(p[2]);
      }
      for (; applied < pairTarget; ++applied) {
        const p = steps.pairs[applied];
        if (p[0] !== ADDED) continue;
        graph[p[1]].push(p[2]);
        changed.graph.add(p[1]);
      }
      while (applied > pairTarget) {
        const p = steps.pairs[--applied];
        if (p[0] !== ADDED) continue;
        graph[p[1]].pop();
        changed.graph.add(p[1]);
      }
      for (; turned < turnTarget; ++turned) {
        const p = steps.pairs[steps.walk[turned]];
        reversed[p[2]].push(p[1]);
        changed.reversed.add(p[2]);
      }
      return changed;
    }
    return { graph, reversed, moveTo };
  }

  // What a step says: its caption and, under it, the program's message and
  // a plain explanation.
  function describe(steps, k) {
    const n = steps.n;
    const E = steps.walk.length;
    const p = steps.pairOf(k);
    const turned = steps.turnedAt(k);
    let text = "";
    let message = "";
    let note = "";
    if (k === 0) {
      text = "Start: " + n + (n === 1 ? " vertex" : " vertices") + ", no edges";
    } else if (p !== undefined) {
      const head = "Pair " + k + " of " + steps.pairCount + ": ";
      text = head + p[1] + (p[0] === ADDED ? " -> " + p[2] + " added" : " " + p[2] + " rejected");
      message = p[0] === ADDED ? "" : p[3];
      note =
        p[0] === OUT_OF_BOUNDS
          ? outOfBoundsNote(n, p)
          : p[0] === DUPLICATE
            ? duplicateNote(steps, p)
            : "";
    } else if (turned === undefined) {
      text =
        E === 0
          ? "Reversal: the graph has no edges, so the reversed graph stays empty"
          : "Reversal: the reversed graph starts empty; its " +
            E +
            (E === 1 ? " edge is" : " edges are") +
            " turned one by one, sources ascending";
    } else {
      const [, u, v] = steps.pairs[turned];
      const j = k - steps.reversalStart;
      text =
        `Reversal, edge ${j} of ${E}: ${u} -> ${v} becomes ${v} -> ${u}, ` +
        `appended to the list of ${v}`;
    }
    if (k === steps.last && steps.reversalStart === -1)
      note = join(note, "The transcript ends before the reversal.");
    else if (k === steps.last)
      note = join(note, "The reversal is complete: every list is in ascending order.");
    return { text, message, note };
  }

  function join(a, b) {
    return a === "" ? b : a + " " + b;
  }

  function outOfBoundsNote(n, p) {
    const bad = [...new Set([p[1], p[2]].filter((id) => id >= n))];
    const which =
      bad.length === 1 ? bad[0] + " is not a vertex" : bad.join(" and ") + " are not vertices";
    const vertices =
      n === 0
        ? "the graph has none"
        : n === 1
          ? "the only vertex is 0"
          : "the vertices are 0 to " + (n - 1);
    return which + ": " + vertices + ".";
  }

  function duplicateNote(steps, p) {
    const k = steps.original(p);
    return `The edge ${p[1]} -> ${p[2]} is already there: pair ${k + 1} added it. It is marked.`;
  }

  // ---- The view: drawing ------------------------------------------------

  const SVG = "http://www.w3.org/2000/svg";

  // Edges (elements, or null where a pair drew none) in blocks of `size`,
  // in their order, blocks[b] holding edges[b * size] onwards: a move hides
  // or shows whole blocks, and single edges only in the block where it ends.
  // Opacity hides them: it costs the browser far less than display or
  // visibility, which make it lay out or restyle every shape within.
  // show(count) shows the first `count` edges and hides the rest.
  function makeEdgeSwitch(blocks, edges, size) {
    const end = (b) => Math.min((b + 1) * size, edges.length);
    const setEdge = (k, on) => edges[k]?.classList.toggle("off", !on);
    blocks.forEach((block, b) => block.classList.toggle("off", b > 0));
    for (let k = 0; k < end(0); ++k) setEdge(k, false);
    let shown = 0;
    function show(count) {
      const from = Math.floor(shown / size);
      const to = Math.floor(count / size);
      if (from === to) {
        for (let k = Math.min(shown, count); k < Math.max(shown, count); ++k) setEdge(k, k < count);
      } else {
        // The old boundary block becomes whole again, the new one is split.
        for (let k = from * size; k < end(from); ++k) setEdge(k, true);
        for (let b = Math.min(from, to); b <= Math.max(from, to); ++b)
          blocks[b]?.classList.toggle("off", b > to);
        for (let k = to * size; k < end(to); ++k) setEdge(k, k < count);
      }
      shown = count;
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

  // The two drawings. The first, graph-picture's, shows the pairs' edges;
  // the second, a copy of it, the reversal's walk: the edges still to turn,
  // in grey, and over them those turned, whose style puts the arrowhead at
  // the other end of the same route. The last step shows the second alone,
  // or the first whole when flipped to compare.
  function makeDrawing(steps, size) {
    const beforePane = document.getElementById("before-pane");
    const afterPane = document.getElementById("after-pane");
    const before = steps.pairs.map((p, k) =>
      p[0] === ADDED ? document.getElementById("b-e" + k) : null,
    );
    const beforeEdges = makeEdgeSwitch([...beforePane.querySelectorAll(".block")], before, size);
    const E = steps.walk.length;
    // The second drawing is made when the page is first idle or the
    // reversal is reached, whichever is first: laying out its tens of
    // thousands of edges would hold back the first frame. Its edges are in
    // the walk's order, those still to turn in the reverse of it, so that
    // either shows its first few.
    let after = null;
    let step = 0; // the step shown
    function showAfter(k) {
      const turned = steps.turnedBy(k);
      after.turned.show(turned);
      after.toTurn.show(E - turned);
    }
    function makeAfter() {
      if (after !== null) return;
      const copy = beforePane.firstElementChild.cloneNode(true);
      for (const element of copy.querySelectorAll("[id^='b-']"))
        element.id = "a-" + element.id.slice(2);
      const turnedGroup = copy.querySelector(".edges");
      const copies = new Map([...turnedGroup.querySelectorAll(".edge")].map((e) => [e.id, e]));
      turnedGroup.replaceChildren();
      turnedGroup.classList.add("turned");
      const turned = steps.walk.map((k) => copies.get("a-e" + k));
      for (const edge of turned) edge.setAttribute("class", "edge");
      const toTurn = turned.map((edge) => {
        const faded = edge.cloneNode(false);
        faded.id = "t" + edge.id.slice(1);
        return faded;
      });
      toTurn.reverse();
      const toTurnGroup = document.createElementNS(SVG, "g");
      toTurnGroup.setAttribute("class", "edges to-turn");
      turnedGroup.before(toTurnGroup);
      after = {
        turned: makeEdgeSwitch(intoBlocks(turned, turnedGroup, size), turned, size),
        toTurn: makeEdgeSwitch(intoBlocks(toTurn, toTurnGroup, size), toTurn, size),
      };
      afterPane.appendChild(copy);
      showAfter(step);
    }
    // A browser that cannot say when it is idle makes it a moment after.
    const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work, 500));
    if (steps.reversalStart !== -1) whenIdle(makeAfter);
    let marked = [];
    let pixel = 1; // the length in the drawing of a pixel on the screen
    const scale = { fit: 1, zoom: 1 }; // the fit to the picture, and the view's zoom
    function mark(element, name) {
      if (!element) return;
      element.classList.add(name);
      element.style.setProperty("--pixel", pixel + "px");
      marked.push([element, name]);
    }
    // `part` of the scale ("fit", pixels on the screen to a unit of the
    // drawing, or "zoom") is now `value`.
    function setScale(part, value) {
      scale[part] = value;
      pixel = 1 / (scale.fit * scale.zoom);
      for (const [element] of marked) element.style.setProperty("--pixel", pixel + "px");
    }

    function show(k, flipped) {
      const reversal = steps.inReversal(k);
      step = k;
      // Only the drawing shown is brought to the step: the other, hidden,
      // catches up when it is shown again.
      if (!reversal || flipped) {
        beforeEdges.show(steps.pairsBy(k));
      } else {
        makeAfter();
        showAfter(k);
      }
      beforePane.classList.toggle("off", reversal && !flipped);
      afterPane.classList.toggle("off", !reversal || flipped);

      for (const [element, name] of marked) {
        element.classList.remove(name);
        element.style.removeProperty("--pixel");
      }
      marked = [];
      const p = steps.pairOf(k);
      if (p !== undefined && p[0] === ADDED) mark(before[k - 1], "new");
      if (p !== undefined && p[0] === DUPLICATE) mark(before[steps.original(p)], "existing");
      const t = steps.turnedAt(k);
      if (t !== undefined && !flipped) mark(document.getElementById("a-e" + t), "new");
    }
    return { show, setScale };
  }

  // ---- The view: listing -----------------------------------------------

  // Lines in a chunk: the browser lays out only the chunks in view, and
  // tracks which are in view as the listing scrolls, at a cost for each.
  const CHUNK = 64;

  // A listing of n lines under the program's header, each line rewritten
  // only when its text or its mark changes.
  function makeListing(section, header, n) {
    const head = document.createElement("span");
    head.className = "header";
    head.textContent = header + "\n";
    section.appendChild(head);
    const lines = [];
    const shown = [];
    let chunk = null;
    for (let v = 0; v < n; ++v) {
      if (v % CHUNK === 0) {
        chunk = document.createElement("span");
        chunk.className = "chunk";
        chunk.style.setProperty("--lines", Math.min(CHUNK, n - v));
        section.appendChild(chunk);
      }
      const line = document.createElement("span");
      line.className = "line";
      line.textContent = lineText(v, []) + "\n";
      chunk.appendChild(line);
      lines.push(line);
      shown.push({ text: lineText(v, []), key: "0:-1" });
    }
    let markedLine = -1;
    // Line v shows `list`; its entry at `entry` is marked, if one is.
    function showLine(v, list, entry) {
      const key = list.length + ":" + entry;
      const text = lineText(v, list);
      if (shown[v].text === text && shown[v].key === key) return;
      shown[v] = { text, key };
      if (entry < 0) {
        lines[v].textContent = text + "\n";
        return;
      }
      const markEl = document.createElement("mark");
      markEl.textContent = String(list[entry]);
      const rest = lineText(v, list.slice(entry)).slice(
        lineText(v, []).length + markEl.textContent.length,
      );
      lines[v].replaceChildren(lineText(v, list.slice(0, entry)), markEl, rest + "\n");
    }
    function show(lists, changed, markAt) {
      if (markedLine >= 0) {
        lines[markedLine].classList.remove("changed");
        changed.add(markedLine);
      }
      if (markAt !== null) changed.add(markAt.v);
      for (const v of changed)
        showLine(v, lists[v], markAt !== null && markAt.v === v ? markAt.entry : -1);
      markedLine = markAt === null ? -1 : markAt.v;
      if (markedLine >= 0) lines[markedLine].classList.add("changed");
    }
    // Where line v stands in the listing, from its number: every line is
    // one line high, as none wraps. Measuring the line itself would make the
    // browser lay out the chunk it stands in while still out of view.
    function placeOf(v) {
      const height = parseFloat(getComputedStyle(section).lineHeight);
      const header = head.offsetHeight;
      return { top: section.offsetTop + header + v * height, height, header };
    }
    return { show, placeOf };
  }

  // ---- The page --------------------------------------------------------

  const dialogue = readDialogue();
  const steps = makeSteps(dialogue);
  const lists = makeLists(steps);
  const drawing = makeDrawing(steps, dialogue.pairsPerBlock);
  const listingPane = document.getElementById("listing");
  const graphListing = makeListing(
    document.getElementById("graph-listing"),
    dialogue.header,
    steps.n,
  );
  const reversedSection = document.getElementById("reversed-listing");
  const reversedListing = makeListing(
    document.getElementById("reversed-lines"),
    dialogue.header,
    steps.n,
  );
  const controls = {
    caption: document.getElementById("caption"),
    message: document.getElementById("message"),
    note: document.getElementById("note"),
    announce: document.getElementById("announce"),
    previous: document.getElementById("previous"),
    next: document.getElementById("next"),
    skip: document.getElementById("skip"),
    flip: document.getElementById("flip"),
    play: document.getElementById("play"),
    speed: document.getElementById("speed"),
    slider: document.getElementById("slider"),
    position: document.getElementById("position"),
  };

  // The listing is as wide as its longest line at any step, fixed once, so
  // that a step's new text never makes the page lay out its width again.
  // The longest lines are those of the last pair and of the reversal.
  function widestLine() {
    const last = makeLists(steps);
    last.moveTo(steps.last);
    let widest = lineText(steps.n, []).length;
    for (const list of [...last.graph, ...last.reversed])
      widest = Math.max(widest, lineText(steps.n, list).length);
    return widest;
  }
  listingPane.style.setProperty("--line-width", widestLine() + "ch");

  // The state in one place: the step shown, and whether the last step shows
  // the graph before its reversal.
  const state = { step: -1, flipped: false };

  // Scrolls the listing alone, and only as far as needed for the line at
  // `top`, `height` high, to be seen below the header, `header` high, that
  // stays on top of its listing; scrollIntoView costs tens of milliseconds
  // on a long listing.
  function bringIntoView({ top, height, header }) {
    if (top - header < listingPane.scrollTop) listingPane.scrollTop = top - header;
    else if (top + height > listingPane.scrollTop + listingPane.clientHeight)
      listingPane.scrollTop = top + height - listingPane.clientHeight;
  }

  // Which entry of which list step k marks, in the graph and in the reversal.
  function marksOf(k) {
    const p = steps.pairOf(k);
    const t = steps.turnedAt(k);
    if (t !== undefined) {
      const [, u, v] = steps.pairs[t];
      return {
        graph: { v: u, entry: steps.entryAt.get(t) },
        reversed: { v, entry: lists.reversed[v].length - 1 },
      };
    }
    if (p !== undefined && p[0] === ADDED)
      return { graph: { v: p[1], entry: lists.graph[p[1]].length - 1 }, reversed: null };
    if (p !== undefined && p[0] === DUPLICATE)
      return { graph: { v: p[1], entry: steps.entryAt.get(steps.original(p)) }, reversed: null };
    return { graph: null, reversed: null };
  }

  function showListings(k, changed) {
    const marks = marksOf(k);
    graphListing.show(lists.graph, changed.graph, marks.graph);
    reversedSection.hidden = !steps.inReversal(k);
    reversedListing.show(lists.reversed, changed.reversed, marks.reversed);
    if (marks.reversed !== null) bringIntoView(reversedListing.placeOf(marks.reversed.v));
    else if (marks.graph !== null) bringIntoView(graphListing.placeOf(marks.graph.v));
  }

  // Text is written only where it changes: a write lays out what holds it.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  function showControls(k) {
    const said = describe(steps, k);
    setText(controls.caption, said.text);
    setText(controls.message, said.message);
    setText(controls.note, said.note);
    setText(
      controls.announce,
      [said.text, said.message, said.note].filter((s) => s !== "").join(". "),
    );
    controls.slider.value = String(k);
    setText(controls.position, "Step " + k + " of " + steps.last);
    controls.previous.disabled = k === 0;
    controls.next.disabled = k === steps.last;
    controls.skip.disabled = k === steps.last;
    controls.flip.disabled = !(k === steps.last && steps.turnedBy(k) > 0);
    setText(controls.flip, state.flipped ? "Show after" : "Show before");
    controls.flip.setAttribute("aria-pressed", String(state.flipped));
    document.title = dialogue.name + ", step " + k + " of " + steps.last + ": graph reversal";
    const hash = "#step=" + k;
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  function go(requested) {
    const k = steps.clamp(requested);
    if (k !== steps.last) state.flipped = false;
    const changed = lists.moveTo(k);
    drawing.show(k, state.flipped);
    state.step = k;
    // The caption and its notes first: the listing scrolls within the
    // height they leave it.
    showControls(k);
    showListings(k, changed);
  }

  function flip() {
    if (state.step !== steps.last || steps.turnedBy(state.step) === 0) return;
    state.flipped = !state.flipped;
    go(state.step);
  }

  // From within the reversal, or from the last pair, to its end; from an
  // earlier pair to the last pair.
  function skipTarget(k) {
    return k >= steps.pairCount ? steps.last : steps.pairCount;
  }

  // "#step=K" names step K; a K past the end means the last step, anything
  // else the first.
  function stepOf(hash) {
    const match = /^#step=(\d+)$/.exec(hash);
    return match === null ? 0 : steps.clamp(Number(match[1]));
  }

  // ---- Play ------------------------------------------------------------

  let timer = null;
  function pause() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    controls.play.textContent = "Play";
  }
  function tick() {
    go(state.step + 1);
    timer =
      state.step === steps.last ? null : setTimeout(tick, Number(controls.speed.value) * 1000);
    if (timer === null) pause();
  }
  function play() {
    if (state.step === steps.last) go(0);
    controls.play.textContent = "Pause";
    timer = setTimeout(tick, Number(controls.speed.value) * 1000);
  }
  // A move by hand stops play.
  function move(k) {
    pause();
    go(k);
  }

  // ---- Zoom and pan ----------------------------------------------------

  // Scales the drawings, kept at their own size, to fit the picture, and
  // again whenever the picture's size changes; tells the drawing its scale.
  function fitDrawing(drawing) {
    const picture = document.getElementById("picture");
    const fit = document.getElementById("fit");
    const svg = fit.querySelector("svg");
    const width = svg.width.baseVal.value;
    const height = svg.height.baseVal.value;
    const unit = width / svg.viewBox.baseVal.width; // pixels to a unit of the drawing, unscaled
    fit.style.width = width + "px";
    fit.style.height = height + "px";
    function fitToPicture() {
      const [w, h] = [picture.clientWidth, picture.clientHeight];
      const scale = Math.min(w / width, h / height);
      const [x, y] = [(w - width * scale) / 2, (h - height * scale) / 2];
      fit.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
      drawing.setScale("fit", scale * unit);
    }
    fitToPicture();
    new ResizeObserver(fitToPicture).observe(picture);
  }

  // One view for both drawings, kept across steps: a scale about the top
  // left corner, then a shift, in screen pixels. The drawing is told the
  // scale.
  function makeZoom(drawing) {
    const picture = document.getElementById("picture");
    const stage = document.getElementById("stage");
    const view = { scale: 1, x: 0, y: 0 };
    function apply() {
      stage.style.transform = `translate(${view.x}px, ${view.y}px) scale(${view.scale})`;
      drawing.setScale("zoom", view.scale);
    }
    // Scales by `factor` about the point (px, py) of the picture.
    function zoom(factor, px, py) {
      const scale = Math.max(0.25, Math.min(40, view.scale * factor));
      const f = scale / view.scale;
      view.x = px - (px - view.x) * f;
      view.y = py - (py - view.y) * f;
      view.scale = scale;
      apply();
    }
    function zoomAtCentre(factor) {
      zoom(factor, picture.clientWidth / 2, picture.clientHeight / 2);
    }
    function reset() {
      Object.assign(view, { scale: 1, x: 0, y: 0 });
      apply();
    }
    // Moves the drawing by a tenth of the picture's size in (dx, dy).
    function pan(dx, dy) {
      view.x += (dx * picture.clientWidth) / 10;
      view.y += (dy * picture.clientHeight) / 10;
      apply();
    }
    picture.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault();
        const r = picture.getBoundingClientRect();
        zoom(Math.exp(-event.deltaY / 300), event.clientX - r.left, event.clientY - r.top);
      },
      { passive: false },
    );
    // One pointer drags; two pinch, about their midpoint.
    const pointers = new Map();
    const spread = () => {
      const [a, b] = [...pointers.values()];
      return { d: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    };
    picture.addEventListener("pointerdown", (event) => {
      picture.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    });
    picture.addEventListener("pointermove", (event) => {
      const was = pointers.get(event.pointerId);
      if (was === undefined) return;
      const before = pointers.size === 2 ? spread() : null;
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (before !== null) {
        const now = spread();
        const r = picture.getBoundingClientRect();
        if (before.d > 0) zoom(now.d / before.d, now.x - r.left, now.y - r.top);
      } else if (pointers.size === 1) {
        view.x += event.clientX - was.x;
        view.y += event.clientY - was.y;
        apply();
      }
    });
    for (const type of ["pointerup", "pointercancel"])
      picture.addEventListener(type, (event) => pointers.delete(event.pointerId));
    return { zoomAtCentre, reset, pan };
  }

  // ---- Controls and keys -----------------------------------------------

  fitDrawing(drawing);
  const zoom = makeZoom(drawing);
  const toggleListing = document.getElementById("toggle-listing");
  function showListing(on) {
    document.body.classList.toggle("no-listing", !on);
    toggleListing.setAttribute("aria-pressed", String(on));
  }

  controls.slider.max = String(steps.last);
  controls.slider.addEventListener("input", () => move(Number(controls.slider.value)));
  controls.previous.addEventListener("click", () => move(state.step - 1));
  controls.next.addEventListener("click", () => move(state.step + 1));
  controls.skip.addEventListener("click", () => move(skipTarget(state.step)));
  controls.flip.addEventListener("click", flip);
  controls.play.addEventListener("click", () => (timer === null ? play() : pause()));
  document.getElementById("zoom-reset").addEventListener("click", zoom.reset);
  toggleListing.addEventListener("click", () =>
    showListing(document.body.classList.contains("no-listing")),
  );
  window.addEventListener("hashchange", () => move(stepOf(location.hash)));

  // Keys for the steps (a presenter's clicker sends PageDown and PageUp),
  // for the view, and for the comparison at the end.
  const keys = {
    ArrowLeft: () => move(state.step - 1),
    ArrowRight: () => move(state.step + 1),
    PageUp: () => move(state.step - 1),
    PageDown: () => move(state.step + 1),
    " ": (event) => move(state.step + (event.shiftKey ? -1 : 1)),
    Home: () => move(0),
    End: () => move(steps.last),
    j: () => move(skipTarget(state.step)),
    b: flip,
    "+": () => zoom.zoomAtCentre(1.25),
    "=": () => zoom.zoomAtCentre(1.25),
    "-": () => zoom.zoomAtCentre(0.8),
    0: zoom.reset,
  };
  // With Shift, the arrows move the drawing.
  const panKeys = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  document.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.shiftKey && event.key in panKeys) {
      event.preventDefault();
      zoom.pan(...panKeys[event.key]);
      return;
    }
    // The slider and the speed move themselves with the arrows; a focused
    // button takes Space as a press.
    const tag = event.target.tagName;
    if (tag === "INPUT" || tag === "SELECT") return;
    if (event.key === " " && tag === "BUTTON") return;
    const action = keys[event.key];
    if (action === undefined) return;
    event.preventDefault();
    action(event);
  });

  go(stepOf(location.hash));
})();
