// A page served live, while its session is typed: the snapshots that the
// server sends as the session grows, which step the page shows after each,
// how many steps came since the viewer stepped back from the newest, and the
// strip that says so, with the session's state and its note. The model (all
// but makeLive) runs under Node too, where it is its module's exports.
"use strict";
const Live = ((Steps) => {
  // The "live" member of a served page's dialogue, or an exception.
  function checkLive(live) {
    const valid =
      typeof live === "object" &&
      live !== null &&
      (live.state === "typing" || live.state === "complete") &&
      typeof live.note === "string";
    if (!valid) throw new Error("the page's live state is malformed");
    return live;
  }

  // An event's data: the session's dialogue so far, as the page's data block
  // holds it, and its drawing, an SVG element. Anything else is an exception.
  function readSnapshot(text) {
    const snapshot = JSON.parse(text);
    if (typeof snapshot !== "object" || snapshot === null)
      throw new Error("the snapshot is not an object");
    const dialogue = Steps.checkDialogue(snapshot.dialogue);
    checkLive(dialogue.live);
    const drawing = snapshot.drawing;
    if (typeof drawing !== "string" || !drawing.startsWith("<svg") || !drawing.endsWith("</svg>"))
      throw new Error("the snapshot's drawing is not an SVG element");
    return { dialogue, drawing };
  }

  // Whether `snapshot` changes what the page draws, `shown` being the
  // snapshot it draws: its steps or its drawing, not its live state alone.
  // A client that connects gets the newest snapshot at once, which is often
  // the one its page was served with. The page's own drawing, null, is not
  // the server's text of it.
  function redraws(shown, snapshot) {
    const steps = (dialogue) => JSON.stringify({ ...dialogue, live: null });
    return shown.drawing !== snapshot.drawing || steps(shown.dialogue) !== steps(snapshot.dialogue);
  }

  // Which step the page shows as the session grows. A viewer at the newest
  // step is taken to each new newest step; one who stepped back stays where
  // they are, and is told how many steps came since they left the newest.
  function makeFollower() {
    let left = null; // the newest step when the viewer stepped back, null while following
    return {
      // Step k is shown, the newest step being `lastStep`.
      shown(k, lastStep) {
        if (k === lastStep) left = null;
        else if (left === null) left = lastStep;
      },
      // The step to show once the newest step went from `before` to
      // `lastStep`, step k being shown.
      arrive(k, before, lastStep) {
        return left === null && k === before ? lastStep : k;
      },
      // How many steps came since the viewer stepped back, the newest being
      // `lastStep`; 0 while following.
      newSteps: (lastStep) => (left === null ? 0 : Math.max(0, lastStep - left)),
    };
  }

  // What the strip says: the session's state, the connection's when it is
  // not open, and the control that brings the newest step back ("" when the
  // viewer follows). `connection` is "open", "retrying" or "closed".
  function describe(live, connection, newSteps) {
    let state = live.state === "complete" ? "Live: complete" : "Live: typing";
    if (connection === "retrying") state += "; connection lost, trying again";
    else if (connection === "closed") state += "; connection lost, reload the page to try again";
    const newest = newSteps === 0 ? "" : `live: ${newSteps} new step${newSteps === 1 ? "" : "s"}`;
    return { state, newest };
  }

  // Follows the session that `dialogue` (the page's first) belongs to,
  // through the page: `page.step()` and `page.lastStep()` say what it shows,
  // `page.replace(dialogue, drawing)` puts a new one in place, `page.show(k)`
  // shows step k and `page.toNewest()` is the viewer's move to the newest
  // step. Returns `shown(k, lastStep)`, which the page calls whenever it has
  // shown a step.
  function makeLive(dialogue, page) {
    let live = checkLive(dialogue.live);
    let shown = { dialogue, drawing: null };
    let connection = "open";
    const follower = makeFollower();

    const make = (tag, className, text = "") => {
      const element = document.createElement(tag);
      element.className = className;
      element.textContent = text;
      return element;
    };
    // The strip under the legend: what it says is a live region, and the
    // count of new steps is said there as well as on the control that
    // shows it.
    const strip = make("div", "live");
    strip.id = "live";
    const said = make("p", "live-said");
    said.setAttribute("role", "status");
    const stateText = make("span", "live-state");
    const note = make("span", "live-note");
    const newestSaid = make("span", "unseen");
    said.append(stateText, note, newestSaid);
    const newest = make("button", "live-newest");
    newest.id = "live-newest";
    newest.type = "button";
    newest.title = "Show the newest step (End)";
    newest.hidden = true;
    newest.addEventListener("click", page.toNewest);
    strip.append(said, newest);
    document.querySelector("header").appendChild(strip);

    function render() {
      const text = describe(live, connection, follower.newSteps(page.lastStep()));
      if (stateText.textContent !== text.state) stateText.textContent = text.state;
      if (note.textContent !== live.note) note.textContent = live.note;
      if (newest.textContent !== text.newest) {
        newest.textContent = text.newest;
        newestSaid.textContent = text.newest === "" ? "" : ". " + text.newest;
      }
      newest.hidden = text.newest === "";
    }

    render();
    // A complete session changes no more: there is nothing to follow.
    if (live.state === "complete") return { shown: follower.shown };
    const source = new EventSource("events");
    source.addEventListener("open", () => {
      connection = "open";
      render();
    });
    // EventSource tries again by itself, saying so by its state, and sends
    // the id of the last snapshot it had, so that the server sends only
    // what it missed.
    source.addEventListener("error", () => {
      connection = source.readyState === EventSource.CLOSED ? "closed" : "retrying";
      render();
    });
    source.addEventListener("snapshot", (event) => {
      let snapshot;
      try {
        snapshot = readSnapshot(event.data);
      } catch (error) {
        console.error("graph-picture: a snapshot could not be read: " + error.message);
        return;
      }
      live = snapshot.dialogue.live;
      if (redraws(shown, snapshot)) {
        const [k, before] = [page.step(), page.lastStep()];
        shown = snapshot;
        page.replace(snapshot.dialogue, snapshot.drawing);
        page.show(follower.arrive(k, before, page.lastStep()));
      }
      render();
      if (live.state === "complete") source.close();
    });

    return {
      shown(k, lastStep) {
        follower.shown(k, lastStep);
        render();
      },
    };
  }

  return { checkLive, readSnapshot, redraws, makeFollower, describe, makeLive };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Live;
