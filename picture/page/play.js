// Play: a step at the speed chosen, from the step shown to the last, where
// it stops. `state.timer` is the next tick's, null while paused.
"use strict";
const Play = (() => {
  // `showStep(k)` shows step k; `button` and `speed` are Play's controls.
  function makePlay(steps, state, showStep, button, speed) {
    const interval = () => Number(speed.value) * 1000;
    function pause() {
      if (state.timer !== null) clearTimeout(state.timer);
      state.timer = null;
      button.textContent = "Play";
    }
    function tick() {
      showStep(state.step + 1);
      state.timer = state.step === steps.lastStep ? null : setTimeout(tick, interval());
      if (state.timer === null) pause();
    }
    function play() {
      if (state.step === steps.lastStep) showStep(0);
      button.textContent = "Pause";
      state.timer = setTimeout(tick, interval());
    }
    const toggle = () => (state.timer === null ? play() : pause());
    return { pause, toggle };
  }

  return { makePlay };
})();
