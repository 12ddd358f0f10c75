// The listing pane: the graph's adjacency lists under the program's header
// and, in the reversal, the reversed graph's, each line rewritten only when
// its text or its mark changes, and the marked line scrolled into view.
"use strict";
const Listing = (() => {
  // Lines in a chunk: the browser lays out only the chunks in view, and
  // tracks which are in view as the listing scrolls, at a cost for each.
  const LINES_PER_CHUNK = 64;

  // A listing of `vertexCount` lines under `header`, in `section`.
  function makeListing(section, header, vertexCount) {
    const head = document.createElement("span");
    head.className = "header";
    head.textContent = header + "\n";
    section.appendChild(head);
    const lines = [];
    const written = []; // what each line holds: its text, and its length and mark
    let chunk = null;
    for (let v = 0; v < vertexCount; ++v) {
      if (v % LINES_PER_CHUNK === 0) {
        chunk = document.createElement("span");
        chunk.className = "chunk";
        chunk.style.setProperty("--lines", Math.min(LINES_PER_CHUNK, vertexCount - v));
        section.appendChild(chunk);
      }
      const line = document.createElement("span");
      line.className = "line";
      line.textContent = Lists.lineText(v, []) + "\n";
      chunk.appendChild(line);
      lines.push(line);
      written.push({ text: Lists.lineText(v, []), markKey: "0:-1" });
    }
    let markedLine = -1;
    // Line v shows `list`; its entry at `entry` is marked, if one is.
    function showLine(v, list, entry) {
      const markKey = list.length + ":" + entry;
      const text = Lists.lineText(v, list);
      if (written[v].text === text && written[v].markKey === markKey) return;
      written[v] = { text, markKey };
      if (entry < 0) {
        lines[v].textContent = text + "\n";
        return;
      }
      const markElement = document.createElement("mark");
      markElement.textContent = String(list[entry]);
      const rest = Lists.lineText(v, list.slice(entry)).slice(
        Lists.lineText(v, []).length + markElement.textContent.length,
      );
      lines[v].replaceChildren(Lists.lineText(v, list.slice(0, entry)), markElement, rest + "\n");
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

  // Both listings in their pane, `lists` being those the page shows.
  function makeListings(steps, lists, header) {
    const pane = document.getElementById("listing");
    const graphListing = makeListing(
      document.getElementById("graph-listing"),
      header,
      steps.vertexCount,
    );
    const reversedSection = document.getElementById("reversed-listing");
    const reversedListing = makeListing(
      document.getElementById("reversed-lines"),
      header,
      steps.vertexCount,
    );
    // The listing is as wide as its longest line at any step, fixed once, so
    // that a step's new text never makes the page lay out its width again.
    pane.style.setProperty("--line-width", Lists.widestLine(steps) + "ch");

    // Scrolls the listing alone, and only as far as needed for the line at
    // `top`, `height` high, to be seen below the header, `header` high, that
    // stays on top of its listing; scrollIntoView costs tens of milliseconds
    // on a long listing.
    function bringIntoView({ top, height, header }) {
      if (top - header < pane.scrollTop) pane.scrollTop = top - header;
      else if (top + height > pane.scrollTop + pane.clientHeight)
        pane.scrollTop = top + height - pane.clientHeight;
    }

    // Shows step k, whose lists changed from the step shown before in
    // `changed`.
    function show(k, changed) {
      const marks = Lists.marksOf(steps, lists, k);
      graphListing.show(lists.graph, changed.graph, marks.graph);
      reversedSection.hidden = !steps.inReversal(k);
      reversedListing.show(lists.reversed, changed.reversed, marks.reversed);
      if (marks.reversed !== null) bringIntoView(reversedListing.placeOf(marks.reversed.v));
      else if (marks.graph !== null) bringIntoView(graphListing.placeOf(marks.graph.v));
    }
    return { show };
  }

  return { makeListings };
})();
