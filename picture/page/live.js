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
  // In predict mode the viewer reaches a step by being asked it, and a
  // viewer who follows is asked the first new step that asks something,
  // the step before it shown; those that come while a question is open
  // wait, counted beyond the step asked, for the viewer's steps forward.
  function makeFollower() {
    // The step beyond which steps count as new: the newest when the viewer
    // stepped back, or the furthest step asked or shown since one was asked;
    // null while following.
    let left = null;
    let asking = false; // whether `left` is where a question led
    return {
      // Step k is shown, the newest step being `lastStep`, and step `asked`
      // asked (null while none is).
      shown(k, lastStep, asked = null) {
        if ((asked ?? k) === lastStep) left = null;
        else if (asked !== null) [left, asking] = [Math.max(left ?? asked, asked), true];
        else if (left === null) [left, asking] = [lastStep, false];
        // A step that asks nothing, shown past the one asked, has been seen.
        else if (asking) left = Math.max(left, k);
      },
      // What to show once the newest step went from `before` to `lastStep`,
      // step k being shown and step `asked` asked: { step, asked }, where
      // `asks(j)` says whether step j would be asked before it is shown.
      arrive(k, before, lastStep, asked = null, asks = () => false) {
        if (left !== null || k !== before || asked !== null) return { step: k, asked };
        let next = before + 1;
        while (next <= lastStep && !asks(next)) ++next;
        return next > lastStep ? { step: lastStep, asked: null } : { step: next - 1, asked: next };
      },
      // How many steps came since the viewer stepped back, or beyond the
      // step asked, the newest being `lastStep`; 0 while following.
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
  // through the page: `page.step()`, `page.lastStep()` and `page.asked()`
  // say what it shows and asks, `page.asks(k)` whether it would ask step k,
  // `page.replace(dialogue, drawing)` puts a new one in place, `page.show(k)`
  // shows step k, `page.ask(k)` asks step k, and `page.toNewest()` is the
  // viewer's move to the newest step. Returns `shown(k, lastStep, asked)`,
  // which the page calls whenever it has shown a step.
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
        const [k, before, asked] = [page.step(), page.lastStep(), page.asked()];
        shown = snapshot;
        page.replace(snapshot.dialogue, snapshot.drawing);
        const next = follower.arrive(k, before, page.lastStep(), asked, page.asks);
        if (next.asked === null) page.show(next.step);
        else page.ask(next.asked);
      }
      render();
      if (live.state === "complete") source.close();
    });

    return {
      shown(k, lastStep, asked) {
        follower.shown(k, lastStep, asked);
        render();
      },
    };
  }

  return { checkLive, readSnapshot, redraws, makeFollower, describe, makeLive };
})(typeof Steps === "object" ? Steps : require("./steps.js"));
if (typeof module === "object") module.exports = Live;
