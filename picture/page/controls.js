// The controls under the drawing and the keys: what they show of a step
// (the caption, the program's text and its notes, the legend, the position,
// the title and the address), the list of the keys, and the moves they
// make.
"use strict";
const Controls = (() => {
  // Text is written only where it changes: a write lays out what holds it.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  // As setText, but that an edge such as "1 -> 3" is kept on one line: a
  // line may break only between words.
  function setPhrased(element, text) {
    if (element.textContent === text) return;
    element.replaceChildren(
      ...text.split(/(\d+ -> \d+)/).map((part, i) => {
        if (i % 2 === 0) return part;
        const together = document.createElement("span");
        together.className = "together";
        together.textContent = part;
        return together;
      }),
    );
  }

  // From within the reversal, or from the last pair, to its end; from an
  // earlier pair to the last pair.
  function skipTarget(steps, k) {
    return k >= steps.pairCount ? steps.lastStep : steps.pairCount;
  }

  // "#step=K" names step K, alone or among other parts joined by "&"; a K
  // past the end means the last step, anything else step `unnamed`.
  function stepOf(steps, hash, unnamed = 0) {
    const match = /(?:^#|&)step=(\d+)(?:&|$)/.exec(hash);
    return match === null ? unnamed : steps.clamp(Number(match[1]));
  }

  // The controls of the page of `steps`, the transcript named `name`.
  function makeControls(steps, state, name) {
    const element = (id) => document.getElementById(id);
    const caption = element("caption");
    const message = element("message");
    const note = element("note");
    const announce = element("announce");
    const previous = element("previous");
    const next = element("next");
    const skip = element("skip");
    const flip = element("flip");
    const playButton = element("play");
    const speed = element("speed");
    const slider = element("slider");
    const position = element("position");
    const toggleListing = element("toggle-listing");
    const showKeys = element("show-keys");
    const keysPanel = element("keys");
    const legend = new Map(
      [...element("legend").children].map((item) => [item.dataset.mark, item]),
    );

    // Shows the step `state` names.
    function show() {
      const k = state.step;
      const said = Captions.describe(steps, k, state.flipped);
      setPhrased(caption, said.caption);
      setText(message, said.message);
      setPhrased(note, said.note);
      const marks = new Set(Legend.marksAt(steps, k, state.flipped));
      for (const [mark, item] of legend)
        if (item.hidden === marks.has(mark)) item.hidden = !marks.has(mark);
      setText(
        announce,
        [said.caption, said.message, said.note].filter((s) => s !== "").join(". "),
      );
      // The last step moves on while a session served live grows; the
      // slider's end first, which would hold its value back.
      if (slider.max !== String(steps.lastStep)) slider.max = String(steps.lastStep);
      slider.value = String(k);
      setText(position, "Step " + k + " of " + steps.lastStep);
      previous.disabled = k === 0;
      next.disabled = k === steps.lastStep;
      skip.disabled = k === steps.lastStep;
      flip.disabled = !(k === steps.lastStep && steps.edgesTurned(k) > 0);
      setText(flip, state.flipped ? "Show after" : "Show before");
      flip.setAttribute("aria-pressed", String(state.flipped));
      document.title = name + ", step " + k + " of " + steps.lastStep + ": graph reversal";
      const hash = "#step=" + k + (state.predict.on ? "&predict" : "");
      if (location.hash !== hash) history.replaceState(null, "", hash);
    }

    function showListing(on) {
      document.body.classList.toggle("no-listing", !on);
      toggleListing.setAttribute("aria-pressed", String(on));
    }

    function showKeysPanel(on) {
      keysPanel.hidden = !on;
      showKeys.setAttribute("aria-pressed", String(on));
    }

    // Makes the buttons, the slider, the address and the keys move:
    // `stepByHand(k)` moves to step k, `compare()` flips the last step
    // between after and before, `togglePlay()` plays or pauses, and `zoom`
    // changes the drawing's view.
    function bind({ stepByHand, compare, togglePlay, zoom }) {
      slider.addEventListener("input", () => stepByHand(Number(slider.value)));
      previous.addEventListener("click", () => stepByHand(state.step - 1));
      next.addEventListener("click", () => stepByHand(state.step + 1));
      skip.addEventListener("click", () => stepByHand(skipTarget(steps, state.step)));
      flip.addEventListener("click", compare);
      playButton.addEventListener("click", togglePlay);
      element("zoom-reset").addEventListener("click", zoom.reset);
      toggleListing.addEventListener("click", () =>
        showListing(document.body.classList.contains("no-listing")),
      );
      showKeys.addEventListener("click", () => showKeysPanel(keysPanel.hidden));
      window.addEventListener("hashchange", () => stepByHand(stepOf(steps, location.hash)));

      // Keys for the steps (a presenter's clicker sends PageDown and PageUp),
      // for the view, for the comparison at the end, and for the list of
      // them. Letters are taken in either case, so that Caps Lock changes
      // nothing.
      const keys = {
        ArrowLeft: () => stepByHand(state.step - 1),
        ArrowRight: () => stepByHand(state.step + 1),
        PageUp: () => stepByHand(state.step - 1),
        PageDown: () => stepByHand(state.step + 1),
        " ": (event) => stepByHand(state.step + (event.shiftKey ? -1 : 1)),
        Home: () => stepByHand(0),
        End: () => stepByHand(steps.lastStep),
        j: () => stepByHand(skipTarget(steps, state.step)),
        b: compare,
        "?": () => showKeysPanel(keysPanel.hidden),
        Escape: () => showKeysPanel(false),
        "+": () => zoom.zoomAtCentre(1.25),
        "=": () => zoom.zoomAtCentre(1.25),
        "-": () => zoom.zoomAtCentre(0.8),
        0: zoom.reset,
      };
      // With Shift, the arrows move the drawing.
      const panKeys = {
        ArrowLeft: [1, 0],
        ArrowRight: [-1, 0],
        ArrowUp: [0, 1],
        ArrowDown: [0, -1],
      };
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
        const action = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
        if (action === undefined) return;
        event.preventDefault();
        action(event);
      });
    }

    const stepOfHash = (hash, unnamed) => stepOf(steps, hash, unnamed);
    return { show, bind, playButton, speed, stepOf: stepOfHash };
  }

  return { makeControls };
})();
