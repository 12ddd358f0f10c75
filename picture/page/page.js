// Steps through the dialogue. The page holds the pairs alone; the lists of a
// step, its listing and its edges are rebuilt from them, and a move touches
// only what changes between the two steps.
"use strict";
(function () {
  // The outcomes as writePage codes them.
  const ADDED = 0;
  const OUT_OF_BOUNDS = 1;
  const DUPLICATE = 2;
  const HEADER = "Adjacencies: All Vertices and their respective adj lists:\n";
  const PLAY_INTERVAL_MS = 1200;
  // Pairs per block of edges: a move hides or shows whole blocks, and single
  // edges only within the block where it ends.
  const BLOCK = 64;

  const caption = document.getElementById("caption");
  const message = document.getElementById("message");
  const listing = document.getElementById("listing");
  const beforePane = document.getElementById("before-pane");
  const afterPane = document.getElementById("after-pane");
  const previousButton = document.getElementById("previous");
  const nextButton = document.getElementById("next");
  const playButton = document.getElementById("play");
  const slider = document.getElementById("slider");
  const position = document.getElementById("position");

  function isId(value) {
    return Number.isInteger(value) && value >= 0;
  }

  function readDialogue() {
    const data = JSON.parse(document.getElementById("dialogue").textContent);
    const valid =
      isId(data.vertexCount) &&
      typeof data.reversed === "boolean" &&
      Array.isArray(data.pairs) &&
      data.pairs.every(
        (p) =>
          Array.isArray(p) &&
          p.length === 3 &&
          (p[0] === ADDED || p[0] === OUT_OF_BOUNDS || p[0] === DUPLICATE) &&
          isId(p[1]) &&
          isId(p[2])
      );
    if (!valid) throw new Error("the page's dialogue is malformed");
    return data;
  }

  const dialogue = readDialogue();
  const n = dialogue.vertexCount;
  const pairs = dialogue.pairs;
  const pairCount = pairs.length;
  const reversalStep = dialogue.reversed ? pairCount + 1 : -1;
  const lastStep = dialogue.reversed ? pairCount + 1 : pairCount;

  // The edges of the added pairs, by pair index (null for a rejected pair).
  const edges = pairs.map((p, k) =>
    p[0] === ADDED ? document.getElementById("b-e" + k) : null
  );

  // The edges move into blocks, in the order of their pairs, beneath the
  // vertices; their shapes and places stay as Graphviz drew them. Opacity
  // hides them: it costs the browser far less than display or visibility,
  // which make it lay out or restyle every shape within.
  const blocks = [];
  const graph = document.getElementById("before");
  if (graph !== null) {
    const firstNode = graph.querySelector(".node");
    for (let first = 0; first < pairCount; first += BLOCK) {
      const block = document.createElementNS("http://www.w3.org/2000/svg", "g");
      block.setAttribute("class", "block");
      for (let k = first; k < Math.min(first + BLOCK, pairCount); ++k)
        if (edges[k]) block.appendChild(edges[k]);
      graph.insertBefore(block, firstNode);
      blocks.push(block);
    }
  }

  // The edges of the pairs before `shown` are shown. Every block before the
  // one that holds pair `shown` is shown whole, every block after it hidden
  // whole, and within it each edge is shown or hidden by itself.
  let shown = 0;
  function setEdge(k, on) {
    edges[k]?.classList.toggle("off", !on);
  }
  function blockEnd(b) {
    return Math.min((b + 1) * BLOCK, pairCount);
  }
  blocks.forEach((block, b) => block.classList.toggle("off", b > 0));
  for (let k = 0; k < blockEnd(0); ++k) setEdge(k, false);

  function showEdges(count) {
    const from = Math.floor(shown / BLOCK);
    const to = Math.floor(count / BLOCK);
    if (from === to) {
      for (let k = Math.min(shown, count); k < Math.max(shown, count); ++k) setEdge(k, k < count);
    } else {
      // The old boundary block becomes whole again, the new one is split.
      for (let k = from * BLOCK; k < blockEnd(from); ++k) setEdge(k, true);
      for (let b = Math.min(from, to); b <= Math.max(from, to); ++b)
        blocks[b]?.classList.toggle("off", b > to);
      for (let k = to * BLOCK; k < blockEnd(to); ++k) setEdge(k, k < count);
    }
    shown = count;
  }

  // The lists after `applied` pairs; a pair is undone by a pop, as the pairs
  // are undone in the reverse of the order they were added in.
  const lists = Array.from({ length: n }, () => []);
  let applied = 0;

  function lineText(v, list) {
    let text = v + "-> ";
    for (const id of list) text += id + ", ";
    return text + "\n";
  }

  // The reversed listing's lines, made once, when first shown.
  let reversedLines = null;
  function reversalLines() {
    if (reversedLines === null) {
      const all = Array.from({ length: n }, () => []);
      for (const p of pairs) if (p[0] === ADDED) all[p[1]].push(p[2]);
      const turned = Array.from({ length: n }, () => []);
      for (let u = 0; u < n; ++u) for (const v of all[u]) turned[v].push(u);
      reversedLines = turned.map((list, v) => lineText(v, list));
    }
    return reversedLines;
  }

  // One element per line of the listing, and the text each now shows.
  listing.textContent = HEADER;
  const lineElements = [];
  const shownText = [];
  for (let v = 0; v < n; ++v) {
    const line = document.createElement("span");
    line.className = "line";
    shownText.push(lineText(v, lists[v]));
    line.textContent = shownText[v];
    lineElements.push(line);
    listing.appendChild(line);
  }

  function showLine(v, text) {
    if (shownText[v] !== text) {
      shownText[v] = text;
      lineElements[v].textContent = text;
    }
  }

  // Scrolls the listing alone, and only as far as needed for `line` to be
  // seen; scrollIntoView costs tens of milliseconds on a long listing.
  function bringIntoView(line) {
    const top = line.offsetTop;
    const bottom = top + line.offsetHeight;
    if (top < listing.scrollTop) listing.scrollTop = top;
    else if (bottom > listing.scrollTop + listing.clientHeight)
      listing.scrollTop = bottom - listing.clientHeight;
  }

  let step = 0;
  let showingReversal = false;
  let marked = [];
  let newEdge = null;

  function messageOf(p) {
    if (p[0] === OUT_OF_BOUNDS)
      return "AddEdge: edge " + p[1] + ", " + p[2] + "is out of bounds 0, " + (n - 1) + ". Abort.";
    if (p[0] === DUPLICATE)
      return (
        "addAdj(): duplicate adjacency " + p[2] + " already exists for " + p[1] +
        ". Ignorning add for " + p[2]
      );
    return "";
  }

  function describe(target) {
    if (target === reversalStep) return ["Reversal: every arrow turned", ""];
    if (target === 0) {
      const start = "Start: " + n + (n === 1 ? " vertex" : " vertices") + ", no edges";
      const cut = pairCount === 0 && !dialogue.reversed;
      return [start, cut ? "The transcript ends before the reversal." : ""];
    }
    const p = pairs[target - 1];
    const head = "Pair " + target + " of " + pairCount + ": ";
    const text =
      p[0] === ADDED ? head + p[1] + " -> " + p[2] + " added" : head + p[1] + " " + p[2] + " rejected";
    let note = messageOf(p);
    if (target === lastStep && !dialogue.reversed)
      note += (note ? "  " : "") + "The transcript ends before the reversal.";
    return [text, note];
  }

  function go(requested) {
    const target = Math.max(0, Math.min(lastStep, requested));

    // The lists and the edges of the pairs up to the target.
    const pairTarget = Math.min(target, pairCount);
    const changed = new Set();
    for (; applied < pairTarget; ++applied) {
      const p = pairs[applied];
      if (p[0] !== ADDED) continue;
      lists[p[1]].push(p[2]);
      changed.add(p[1]);
    }
    while (applied > pairTarget) {
      const p = pairs[--applied];
      if (p[0] !== ADDED) continue;
      lists[p[1]].pop();
      changed.add(p[1]);
    }
    showEdges(pairTarget);

    // The listing: the reversal replaces every line, any other step shows
    // the lists, rebuilding only the lines whose list changed.
    for (const line of marked) line.classList.remove("changed");
    marked = [];
    const toReversal = target === reversalStep;
    if (toReversal) {
      const turned = reversalLines();
      for (let v = 0; v < n; ++v) {
        if (turned[v] !== lineText(v, lists[v])) marked.push(lineElements[v]);
        showLine(v, turned[v]);
      }
    } else if (showingReversal) {
      for (let v = 0; v < n; ++v) showLine(v, lineText(v, lists[v]));
    } else {
      for (const v of changed) showLine(v, lineText(v, lists[v]));
    }
    if (showingReversal !== toReversal) {
      showingReversal = toReversal;
      beforePane.classList.toggle("off", toReversal);
      afterPane.classList.toggle("off", !toReversal);
    }

    // What the step itself did: its edge stands out, its line is marked.
    if (newEdge !== null) newEdge.classList.remove("new");
    newEdge = null;
    if (target >= 1 && target <= pairCount && pairs[target - 1][0] === ADDED) {
      newEdge = edges[target - 1];
      newEdge?.classList.add("new");
      marked.push(lineElements[pairs[target - 1][1]]);
    }
    for (const line of marked) line.classList.add("changed");
    if (marked.length === 1) bringIntoView(marked[0]);

    const [text, note] = describe(target);
    caption.textContent = text;
    message.textContent = note;
    step = target;
    slider.value = String(target);
    position.textContent = "Step " + target + " of " + lastStep;
    previousButton.disabled = target === 0;
    nextButton.disabled = target === lastStep;
    const hash = "#step=" + target;
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  // "#step=K" names step K; a K past the end means the last step, anything
  // else the first.
  function stepOf(hash) {
    const match = /^#step=(\d+)$/.exec(hash);
    return match === null ? 0 : Math.min(Number(match[1]), lastStep);
  }

  let timer = null;
  function pause() {
    if (timer !== null) clearInterval(timer);
    timer = null;
    playButton.textContent = "Play";
  }
  function play() {
    if (step === lastStep) go(0);
    playButton.textContent = "Pause";
    timer = setInterval(() => {
      go(step + 1);
      if (step === lastStep) pause();
    }, PLAY_INTERVAL_MS);
  }

  slider.max = String(lastStep);
  slider.addEventListener("input", () => go(Number(slider.value)));
  previousButton.addEventListener("click", () => go(step - 1));
  nextButton.addEventListener("click", () => go(step + 1));
  playButton.addEventListener("click", () => (timer === null ? play() : pause()));
  window.addEventListener("hashchange", () => go(stepOf(location.hash)));
  document.addEventListener("keydown", (event) => {
    // The slider moves itself with these keys.
    if (event.target === slider || event.altKey || event.ctrlKey || event.metaKey) return;
    const moves = {
      ArrowLeft: () => step - 1,
      ArrowRight: () => step + 1,
      Home: () => 0,
      End: () => lastStep,
    };
    const move = moves[event.key];
    if (move === undefined) return;
    event.preventDefault();
    go(move());
  });

  go(stepOf(location.hash));
})();
