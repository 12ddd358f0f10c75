// The page's wiring: it reads the dialogue, makes the steps, the lists, the
// drawing, the listings, the view and the controls, and shows a step by
// touching only what changes between the step it shows and the next. The
// page's state is here, in one place; every other part keeps only what it
// has drawn.
"use strict";
const dialogue = Steps.checkDialogue(JSON.parse(document.getElementById("dialogue").textContent));
// A page served live brings these steps up to date in place, so that every
// part that holds them sees the session's newest.
const steps = Steps.makeSteps(dialogue);

// The step shown (the lists are those of this step); whether the last step
// shows the graph before its reversal; the next tick of Play, null while
// paused; and the drawing's view, a scale about the top left corner, then a
// shift, in screen pixels. Predict mode: whether it is on, the step it asks
// about (shown after the answer), the walk's vertex picked for the answer,
// and the answers given, by step (null where the step was shown unanswered).
const state = { step: 0, flipped: false, timer: null, view: { scale: 1, x: 0, y: 0 } };
state.predict = { on: false, asking: null, picked: null, answers: new Map() };

// The parts made from the dialogue's pairs and its drawing, made again for
// each new dialogue of a page served live.
let lists = Lists.makeLists(steps);
let drawing = Drawing.makeDrawing(steps, state, dialogue.pairsPerBlock);
let listings = Listing.makeListings(steps, lists, dialogue.header);
const controls = Controls.makeControls(steps, state, dialogue.name);
const asking = Asking.makeAsking(steps, state, { stepByHand, showStep });
// What follows a session served live; null on a page of a file.
let live = null;

function showStep(requested) {
  const k = steps.clamp(requested);
  if (k !== steps.lastStep) state.flipped = false;
  const changed = lists.move(state.step, k);
  state.step = k;
  drawing.show();
  // The caption and its notes first: the listing scrolls within the height
  // they leave it.
  controls.show();
  listings.show(k, changed);
  asking.show();
  if (live !== null) live.shown(k, steps.lastStep, state.predict.asking);
}

// The last step, after a reversal that turned any edge, flips between the
// graph after it and before it.
function compare() {
  if (state.step !== steps.lastStep || steps.edgesTurned(state.step) === 0) return;
  state.flipped = !state.flipped;
  showStep(state.step);
}

const play = Play.makePlay(steps, state, showStep, controls.playButton, controls.speed);
// A move by hand stops play.
function stepByHand(k) {
  play.pause();
  showStep(k);
}

// The view and the fit hold on to whichever drawing is the page's.
const scaled = { setScale: (part, value) => drawing.setScale(part, value) };
if (dialogue.live !== undefined) {
  live = Live.makeLive(dialogue, {
    step: () => state.step,
    lastStep: () => steps.lastStep,
    asked: () => state.predict.asking,
    asks: asking.asks,
    replace,
    show: showStep,
    ask: asking.ask,
    toNewest: () => stepByHand(steps.lastStep),
  });
}
const refit = Zoom.fitDrawing(scaled);
const zoom = Zoom.makeZoom(scaled, state.view);
controls.bind({ stepByHand: asking.move, compare, togglePlay: play.toggle, zoom });
// A page served live opens where the session is, unless its address names
// a step: one that names predict mode alone follows the session too.
showStep(controls.stepOf(location.hash, live !== null ? steps.lastStep : 0));

// Puts the dialogue `next` and its drawing `svg` in place of the page's,
// keeping the view; the lists then stand at step 0, for the step to be shown
// next. The server keeps the drawing's size and its vertices' places, so that
// fitting it again moves nothing.
function replace(next, svg) {
  drawing.stop();
  listings.stop();
  Object.assign(steps, Steps.makeSteps(next));
  // Parsed inert, as the page's own drawing is, and never run.
  const parsed = document.createElement("template");
  parsed.innerHTML = svg;
  document.getElementById("before-pane").replaceChildren(parsed.content);
  lists = Lists.makeLists(steps);
  state.step = 0;
  drawing = Drawing.makeDrawing(steps, state, next.pairsPerBlock);
  listings = Listing.makeListings(steps, lists, next.header);
  refit();
  drawing.setScale("zoom", state.view.scale);
}
