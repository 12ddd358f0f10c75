// The two drawings. The first, graph-picture's, shows the pairs' edges; the
// second, a copy of it, the reversal's walk: the edges still to turn, in
// grey, and over them those turned, whose style puts the arrowhead at the
// other end of the same route. The last step shows the second alone, or the
// first whole when flipped to compare. Marked edges keep the width the style
// gives them in screen pixels, whatever the drawing's scale.
"use strict";
const Drawing = (() => {
  const { ADDED, DUPLICATE } = Steps;

  // Shows the step `state` names; `size` is the edges' block size.
  function makeDrawing(steps, state, size) {
    const beforePane = document.getElementById("before-pane");
    const afterPane = document.getElementById("after-pane");
    const beforeDrawing = beforePane.firstElementChild;
    const before = steps.pairs.map((pair, k) =>
      pair[0] === ADDED ? document.getElementById(Ids.edgeBefore(k)) : null,
    );
    const beforeEdges = Blocks.makeEdgeSwitch(
      [...beforePane.querySelectorAll(".block")],
      before,
      size,
    );
    const edgeCount = steps.walk.length;
    // The second drawing is made when the page is first idle or the
    // reversal is reached, whichever is first: laying out its tens of
    // thousands of edges would hold back the first frame. Its edges are in
    // the walk's order, those still to turn in the reverse of it, so that
    // either shows its first few.
    let after = null;
    function showAfter(k) {
      const turned = steps.edgesTurned(k);
      after.turned.show(turned);
      after.toTurn.show(edgeCount - turned);
    }
    function makeAfter() {
      if (after !== null) return;
      const copy = beforeDrawing.cloneNode(true);
      for (const element of copy.querySelectorAll(Ids.beforeSelector))
        element.id = Ids.after(element.id);
      const turnedGroup = copy.querySelector(".edges");
      const copies = new Map([...turnedGroup.querySelectorAll(".edge")].map((e) => [e.id, e]));
      turnedGroup.replaceChildren();
      turnedGroup.classList.add("turned");
      const turned = steps.walk.map((k) => copies.get(Ids.edgeAfter(k)));
      for (const edge of turned) edge.setAttribute("class", "edge");
      const toTurn = turned.map((edge) => {
        const faded = edge.cloneNode(false);
        faded.id = Ids.toTurn(edge.id);
        return faded;
      });
      toTurn.reverse();
      const toTurnGroup = document.createElementNS(Blocks.SVG, "g");
      toTurnGroup.setAttribute("class", "edges to-turn");
      turnedGroup.before(toTurnGroup);
      after = {
        turned: Blocks.makeEdgeSwitch(Blocks.intoBlocks(turned, turnedGroup, size), turned, size),
        toTurn: Blocks.makeEdgeSwitch(Blocks.intoBlocks(toTurn, toTurnGroup, size), toTurn, size),
      };
      afterPane.appendChild(copy);
      Blocks.intoSections(copy, [toTurnGroup, turnedGroup]);
      splitBefore();
      showAfter(state.step);
    }
    // The first drawing is split into sections once its copy is made, which
    // takes it whole, or when the page is first idle if it has none.
    function splitBefore() {
      Blocks.intoSections(beforeDrawing, [beforeDrawing.querySelector(".edges")]);
    }
    // A browser that cannot say when it is idle makes it a moment after.
    const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work, 500));
    const notIdle = window.cancelIdleCallback ?? clearTimeout;
    const waiting = whenIdle(steps.reversalStart !== -1 ? makeAfter : splitBefore);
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

    // The drawing not shown is only transparent: screen readers are told
    // to pass it by.
    function hide(pane, off) {
      pane.classList.toggle("off", off);
      if (off) pane.setAttribute("aria-hidden", "true");
      else pane.removeAttribute("aria-hidden");
    }

    function show() {
      const k = state.step;
      const reversal = steps.inReversal(k);
      // Only the drawing shown is brought to the step: the other, hidden,
      // catches up when it is shown again.
      if (!reversal || state.flipped) {
        beforeEdges.show(steps.pairsTaken(k));
      } else {
        makeAfter();
        showAfter(k);
      }
      hide(beforePane, reversal && !state.flipped);
      hide(afterPane, !reversal || state.flipped);

      for (const [element, name] of marked) {
        element.classList.remove(name);
        element.style.removeProperty("--pixel");
      }
      marked = [];
      const pair = steps.pairTakenAt(k);
      if (pair !== undefined && pair[0] === ADDED) mark(before[k - 1], "new");
      if (pair !== undefined && pair[0] === DUPLICATE)
        mark(before[steps.pairThatAdded(pair)], "existing");
      const turned = steps.pairIndexTurnedAt(k);
      if (turned !== undefined && !state.flipped)
        mark(document.getElementById(Ids.edgeAfter(turned)), "new");
    }
    // Leaves the page to another drawing: nothing of this one is made later,
    // and its copy goes.
    function stop() {
      notIdle(waiting);
      afterPane.replaceChildren();
    }
    return { show, setScale, stop };
  }

  return { makeDrawing };
})();
