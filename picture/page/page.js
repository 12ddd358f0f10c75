// The page's wiring: it reads the dialogue, makes the steps, the lists, the
// drawing, the listings, the view and the controls, and shows a step by
// touching only what changes between the step it shows and the next. The
// page's state is here, in one place; every other part keeps only what it
// has drawn.
"use strict";
const dialogue = Steps.checkDialogue(JSON.parse(document.getElementById("dialogue").textContent));
const steps = Steps.makeSteps(dialogue);

// The step shown (the lists are those of this step); whether the last step
// shows the graph before its reversal; the next tick of Play, null while
// paused; and the drawing's view, a scale about the top left corner, then a
// shift, in screen pixels. Predict mode: whether it is on, the step it asks
// about (shown after the answer), the walk's vertex picked for the answer,
// and the answers given, by step (null where the step was shown unanswered).
const state = { step: 0, flipped: false, timer: null, view: { scale: 1, x: 0, y: 0 } };
state.predict = { on: false, asking: null, picked: null, answers: new Map() };

const lists = Lists.makeLists(steps);
const drawing = Drawing.makeDrawing(steps, state, dialogue.pairsPerBlock);
const listings = Listing.makeListings(steps, lists, dialogue.header);
const controls = Controls.makeControls(steps, state, dialogue.name);
const asking = Asking.makeAsking(steps, state, { stepByHand, showStep });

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

Zoom.fitDrawing(drawing);
const zoom = Zoom.makeZoom(drawing, state.view);
controls.bind({ stepByHand: asking.move, compare, togglePlay: play.toggle, zoom });
showStep(controls.stepOf(location.hash));
