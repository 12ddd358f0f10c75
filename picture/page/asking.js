// Predict mode on the page: its switch, and the panel that asks what a step
// does before the step is shown, takes the answer (a choice, a vertex
// clicked in the drawing, or an id typed), and then says how it fared, with
// the tally. What is asked and what is right is the model's (predict.js);
// this file keeps nothing of its own but what it has drawn: the answers are
// the page's state, keyed by step.
"use strict";
const Asking = (() => {
  // Said where a step forward will ask, before it does.
  const HINT = "Next asks what the next step does before it shows it.";
  // How an id typed answers each kind of question.
  const TYPED = {
    pair: "Or type the id of the vertex whose list changes:",
    walk: "Click its vertex in the drawing, or type its id:",
  };

  // "#step=3&predict": the address's parts, one of which turns the mode on.
  function hasPredict(hash) {
    return /(?:^#|&)predict(?:&|$)/.test(hash);
  }

  // The panel for the page of `steps`. `stepByHand(k)` moves to step k as a
  // person does, `showStep(k)` as the page does.
  function makeAsking(steps, state, { stepByHand, showStep }) {
    const element = (id) => document.getElementById(id);
    const panel = element("predict-panel");
    const question = element("question");
    const choices = element("choices");
    const typed = element("typed");
    const typedId = element("typed-id");
    const typedLabel = element("typed-label");
    const typedProblem = element("typed-problem");
    const verdict = element("verdict");
    const tally = element("tally");
    const switchButton = element("predict");
    const announce = element("announce");
    const picture = element("picture");
    const predict = state.predict;
    predict.on = hasPredict(location.hash);

    // Whether step k would be asked before it is shown: a step answered,
    // or shown unanswered, is not asked again.
    const asks = (k) =>
      predict.on && !predict.answers.has(k) && Predict.questionAt(steps, k) !== null;

    // Moves to step k; one step forward in predict mode asks first, and a
    // step forward while asking shows the step unanswered, so that Next
    // alone still goes through the whole walk.
    function move(k) {
      const asked = predict.asking;
      predict.asking = null;
      predict.picked = null;
      if (predict.on && asked !== null && k === asked) {
        predict.answers.set(k, null);
      } else if (k === state.step + 1 && asks(k)) {
        predict.asking = k;
        k = state.step;
      }
      stepByHand(k);
    }

    // Asks step k, the step before it shown, as a step forward to it would;
    // asked again, as the page shows its step anew, it keeps the vertex
    // picked.
    function ask(k) {
      if (predict.asking !== k) {
        predict.asking = k;
        predict.picked = null;
      }
      showStep(k - 1);
    }

    // The answer to the step asked: the step is shown, and how it fared.
    function answer(given) {
      const k = predict.asking;
      const fromPanel = panel.contains(document.activeElement);
      predict.answers.set(k, given);
      predict.asking = null;
      predict.picked = null;
      stepByHand(k);
      // The keys go on moving through the steps from the Next button, and
      // no longer from a choice that has gone.
      const next = element("next");
      if (fromPanel) (next.disabled ? element("caption").parentElement : next).focus();
    }

    // The walk's vertex chosen, whose list's places are offered next. The
    // step shown is the same: the panel alone changes, and the live region,
    // which says the question whole.
    function pick(v, byKeys) {
      predict.picked = v;
      show();
      if (byKeys) choices.querySelector("button")?.focus();
    }

    function toggle() {
      predict.on = !predict.on;
      predict.asking = null;
      predict.picked = null;
      showStep(state.step);
    }

    function button(label, action) {
      const made = document.createElement("button");
      made.type = "button";
      made.textContent = label;
      made.addEventListener("click", action);
      return made;
    }

    // What the question and its answers were last drawn for, so that the
    // page showing its step again, as a live page does whenever the session
    // goes on, keeps an id half typed and the focus on a choice.
    let drawnFor = "";
    let picked = []; // the vertices drawn as picked
    function drawPicked(v) {
      for (const vertex of picked) vertex.classList.remove("picked");
      picked = v === null ? [] : [Ids.vertexBefore(v), Ids.vertexAfter(v)].map(element);
      picked = picked.filter((vertex) => vertex !== null);
      for (const vertex of picked) vertex.classList.add("picked");
    }

    // What the panel shows; run after the page has shown a step.
    function show() {
      switchButton.setAttribute("aria-pressed", String(predict.on));
      panel.hidden = !predict.on;
      // A step shown by Play or a jump leaves the question asked.
      if (predict.asking !== null && state.step !== predict.asking - 1) {
        predict.asking = null;
        predict.picked = null;
      }
      drawPicked(predict.on && predict.asking !== null ? predict.picked : null);
      if (!predict.on) return;
      const asking = predict.asking;
      const k = asking ?? state.step;
      const asked = Predict.questionAt(steps, k);
      const answered = asking === null && predict.answers.has(k);
      const asks = asked !== null && (asking !== null || answered);
      question.textContent = asks ? asked.text : k === steps.lastStep ? "" : HINT;
      // A worksheet prints the questions alone.
      question.classList.toggle("hint", !asks);
      const places =
        asking !== null && asked.kind === "walk" && predict.picked !== null
          ? Predict.placesIn(steps, k, predict.picked)
          : null;
      const drawing = [k, asking, predict.picked].join();
      if (drawing !== drawnFor) {
        drawnFor = drawing;
        choices.replaceChildren();
        typed.hidden = asking === null;
        typedId.value = "";
        typedProblem.textContent = "";
        if (asking !== null) typedLabel.textContent = TYPED[asked.kind];
        if (asking !== null && asked.kind === "pair")
          for (const choice of asked.choices)
            choices.append(button(choice.label, () => answer(choice.answer)));
        if (places !== null) {
          const where = document.createElement("span");
          where.textContent = places.prompt;
          choices.append(where);
          for (const place of places.places)
            choices.append(
              button(place.label, () => answer({ list: predict.picked, at: place.at })),
            );
        }
      }
      const line = answered ? Predict.verdictOf(steps, k, predict.answers.get(k)).line : "";
      verdict.textContent = line;
      const atEnd = asking === null && k === steps.lastStep;
      const count = Predict.tallyText(steps, Predict.tallyOf(steps, predict.answers), atEnd);
      tally.textContent = count;
      // The live region says the question, or the verdict and the tally
      // before what the step says.
      if (asking !== null)
        announce.textContent = places === null ? asked.text : `${asked.text} ${places.prompt}`;
      else if (answered)
        announce.textContent = `${line} ${count.replace(/\.?$/, ".")} ${announce.textContent}`;
    }

    switchButton.addEventListener("click", toggle);
    element("reset-tally").addEventListener("click", () => {
      predict.answers.clear();
      showStep(state.step);
    });
    typed.addEventListener("submit", (event) => {
      event.preventDefault();
      const read = Predict.readId(steps, predict.asking, typedId.value);
      if (read.problem !== "") {
        typedProblem.textContent = read.problem;
        announce.textContent = read.problem;
        return;
      }
      if (Predict.questionAt(steps, predict.asking).kind === "pair")
        answer({ outcome: Predict.APPENDED, list: read.id });
      else pick(read.id, true);
    });

    // A vertex clicked, not dragged, in the drawing is the walk's answer's
    // list. The drawing captures the pointer to drag it, so the vertex is
    // the one the press began on.
    let pressed = null;
    picture.addEventListener("pointerdown", (event) => {
      const vertex = event.target.closest?.(".node");
      pressed = { x: event.clientX, y: event.clientY, v: vertex ? Ids.vertexOf(vertex.id) : null };
    });
    picture.addEventListener("click", (event) => {
      if (pressed === null || pressed.v === null || predict.asking === null) return;
      if (Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) > 4) return;
      if (Predict.questionAt(steps, predict.asking).kind === "walk") pick(pressed.v, false);
    });

    // P turns the mode on and off. While a question is asked, a digit starts
    // the id typed; the steps' keys still move from the id's field.
    document.addEventListener(
      "keydown",
      (event) => {
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        const inField = event.target === typedId;
        if ((event.key === "PageDown" || event.key === "PageUp") && inField) {
          event.preventDefault();
          event.stopPropagation();
          typedId.blur();
          move(state.step + (event.key === "PageDown" ? 1 : -1));
          return;
        }
        const tag = event.target.tagName;
        if (tag === "INPUT" || tag === "SELECT") return;
        if (event.key === "p" || event.key === "P") {
          event.preventDefault();
          toggle();
        } else if (/^\d$/.test(event.key) && predict.on && predict.asking !== null) {
          event.preventDefault();
          event.stopPropagation();
          typedId.focus();
          typedId.value += event.key;
        }
      },
      { capture: true },
    );
    // The address may turn the mode on or off; this is heard before the
    // controls move to the step it names, from the address as it came.
    window.addEventListener("hashchange", (event) => {
      predict.on = hasPredict(new URL(event.newURL).hash);
      if (!predict.on) predict.asking = null;
    });

    return { move, ask, asks, show };
  }

  return { makeAsking };
})();
