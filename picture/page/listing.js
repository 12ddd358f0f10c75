// The listing pane: the graph's adjacency lists under the program's header
// and, in the reversal, the reversed graph's, each line rewritten only when
// its text or its mark changes (the reversed listing's only while shown),
// and each listing scrolled on its own to its marked line.
"use strict";
const Listing = (() => {
  // Lines in a chunk: the browser lays out only the chunks in view, and
  // tracks which are in view as the listing scrolls, at a cost for each.
  const LINES_PER_CHUNK = 64;

  // A listing of `vertexCount` lines under `header`, in `section`, which
  // scrolls.
  function makeListing(section, header, vertexCount) {
    // A listing made again in its place keeps the scroll of the one before.
    const scrolled = section.scrollTop;
    section.replaceChildren();
    const head = document.createElement("span");
    head.className = "header";
    head.textContent = header + "\n";
    section.appendChild(head);
    const lines = [];
    // What each line holds: its text, and the entry marked in it (-1 for none).
    const texts = [];
    const markedEntries = new Int32Array(vertexCount).fill(-1);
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
      texts.push(Lists.lineText(v, []));
    }
    if (scrolled > 0) section.scrollTop = scrolled;
    let markedLine = -1;
    // Line v shows `list`; its entry at `entry` is marked, if one is.
    function showLine(v, list, entry) {
      const text = Lists.lineText(v, list);
      if (texts[v] === text && markedEntries[v] === entry) return;
      texts[v] = text;
      markedEntries[v] = entry;
      if (entry < 0) {
        // A line of one text node keeps it: a new node costs the browser a
        // new box to lay out, even in a chunk out of view.
        const only = lines[v].firstChild;
        if (only !== null && only === lines[v].lastChild && only.nodeType === Node.TEXT_NODE)
          only.data = text + "\n";
        else lines[v].textContent = text + "\n";
        return;
      }
      const markElement = document.createElement("mark");
      markElement.textContent = String(list[entry]);
      const rest = Lists.lineText(v, list.slice(entry)).slice(
        Lists.lineText(v, []).length + markElement.textContent.length,
      );
      lines[v].replaceChildren(Lists.lineText(v, list.slice(0, entry)), markElement, rest + "\n");
    }
    // Shows `lists`, of which those of the vertices `changed` differ from
    // the lists shown before, with the entry `markAt` marked, if one is.
    function show(lists, changed, markAt) {
      const was = markedLine;
      markedLine = markAt === null ? -1 : markAt.v;
      const entryOf = (v) => (v === markedLine ? markAt.entry : -1);
      for (const v of changed) showLine(v, lists[v], entryOf(v));
      // The lines marked before and now, whether or not their lists changed.
      if (was >= 0) {
        lines[was].classList.remove("changed");
        showLine(was, lists[was], entryOf(was));
      }
      if (markedLine >= 0) {
        showLine(markedLine, lists[markedLine], markAt.entry);
        lines[markedLine].classList.add("changed");
      }
    }
    // Scrolls the listing, and only as far as needed, for line v to be seen
    // whole. Where the line stands follows from its number, as no line
    // wraps: measuring the line itself would make the browser lay out the
    // chunk it stands in while still out of view, and scrollIntoView costs
    // tens of milliseconds on a long listing. Boxes are measured to the
    // fraction of a pixel, which offsets and client sizes round away.
    function bringIntoView(v) {
      const height = parseFloat(getComputedStyle(section).lineHeight);
      const box = section.getBoundingClientRect();
      const top = section.scrollTop + head.getBoundingClientRect().bottom - box.top + v * height;
      // The height in view, less the scroll bar's, which is whole pixels.
      const seen = box.height - (section.offsetHeight - section.clientHeight);
      // The browser keeps a scroll of whole pixels: rounded outwards.
      if (top < section.scrollTop) section.scrollTop = Math.floor(top);
      else if (top + height > section.scrollTop + seen)
        section.scrollTop = Math.ceil(top + height - seen);
    }
    // A pane that the window, or the step, makes smaller or larger brings
    // its marked line back into view: the window of a phone or a projector
    // may settle its size only after the page has opened at a step. So does
    // the window, whose size may change the lines' height and not the pane's.
    const bringMarkIntoView = () => {
      if (markedLine >= 0) bringIntoView(markedLine);
    };
    const resized = new ResizeObserver(bringMarkIntoView);
    resized.observe(section);
    addEventListener("resize", bringMarkIntoView);
    // Leaves the section to a listing made in its place.
    function stop() {
      resized.disconnect();
      removeEventListener("resize", bringMarkIntoView);
    }
    return { show, bringIntoView, stop };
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
    // The reversed lines whose lists changed while the reversed listing was
    // hidden: written when it is shown again, so that leaving the walk
    // rewrites none of them.
    const unwritten = new Set();

    // Shows step k, whose lists changed from the step shown before in
    // `changed`.
    function show(k, changed) {
      const marks = Lists.marksOf(steps, lists, k);
      graphListing.show(lists.graph, changed.graph, marks.graph);
      const inWalk = steps.inReversal(k);
      reversedSection.hidden = !inWalk;
      // At the last step the reversed listing, complete, takes what it needs.
      pane.classList.toggle("whole", k === steps.lastStep && inWalk);
      if (!inWalk) {
        for (const v of changed.reversed) unwritten.add(v);
        // Hidden, it drops its mark alone.
        reversedListing.show(lists.reversed, [], null);
      } else if (unwritten.size === 0) {
        reversedListing.show(lists.reversed, changed.reversed, marks.reversed);
      } else {
        for (const v of changed.reversed) unwritten.add(v);
        reversedListing.show(lists.reversed, unwritten, marks.reversed);
        unwritten.clear();
      }
      if (marks.reversed !== null) reversedListing.bringIntoView(marks.reversed.v);
      if (marks.graph !== null) graphListing.bringIntoView(marks.graph.v);
    }
    function stop() {
      graphListing.stop();
      reversedListing.stop();
    }
    return { show, stop };
  }

  return { makeListings };
})();
