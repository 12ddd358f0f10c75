// A stand-in for graph-picture's live server, for the live page's tests: it
// serves the page of a session and its snapshots over server-sent events,
// the session growing a line of input at a time, as the test types it.
//
// The session's transcript is graph-reversal's on the whole input. Typing
// its n-th line makes the snapshot of the transcript cut where the program
// waits for the next line, a session cut short, drawn by graph-picture -f
// html; typing the last makes the whole transcript's, complete. Every
// snapshot's drawing is the whole transcript's, less the edges of the pairs
// not yet typed, so that the vertices stand where they stood from the start,
// as in graph-picture's own live drawing.
//
// A test drives any live server through the same few calls, those of
// start() below; `drop()`, `restore()` and `lastEventIds` are this stand-in's
// alone, to cut the page's connection and see what it asks for again, and so
// is `note`, the reader's note on a session ended short.
"use strict";
const crypto = require("crypto");
const http = require("http");
const { execFileSync, spawnSync } = require("child_process");

const PROMPT = "Enter 2 vertex IDs";

// `text` as a JSON string that can stand in the page's data block, as
// graph-picture writes its strings.
function jsonString(text) {
  return JSON.stringify(text).replace(/[<>&]/g, (c) => "\\u00" + c.charCodeAt(0).toString(16));
}

// The page graph-picture -f html draws of `transcript`, and what it says on
// standard error, the name being standard input's as a live server's is.
function pageOf(picture, transcript) {
  const run = spawnSync(picture, ["-f", "html", "-o", "-"], { input: transcript });
  if (run.status !== 0) throw new Error("graph-picture failed: " + run.stderr.toString());
  return { html: run.stdout.toString(), said: run.stderr.toString().trim() };
}

const between = (text, start, end) => {
  const from = text.indexOf(start);
  const to = text.indexOf(end, from);
  if (from === -1 || to === -1) throw new Error(`no ${start}...${end} in the page`);
  return [from, to + end.length];
};

// Starts serving the session of `input` (its lines, without line ends), run
// by `program` and drawn by `picture`. The page is at `url`; `type()` types
// the next line.
async function start({ program, picture, input }) {
  const transcript = execFileSync(program, { input: input.map((line) => line + "\n").join("") });
  const text = transcript.toString();
  // Where the program waits for a line: after the count's prompt and after
  // each pair's listing.
  const cuts = [];
  for (let at = text.indexOf(PROMPT); at !== -1; at = text.indexOf(PROMPT, at + 1))
    cuts.push(text.indexOf(": ", text.indexOf("return)", at)) + 2);
  if (cuts.length < input.length - 1)
    throw new Error(`the input's ${input.length} lines gave ${cuts.length} prompts for pairs`);

  const whole = pageOf(picture, transcript);
  const [svgFrom, svgTo] = between(whole.html, "<svg width=", "</svg>");
  const fullDrawing = whole.html.slice(svgFrom, svgTo);
  const drawingOf = (pairCount) =>
    fullDrawing.replace(/<path id="b&#45;e(\d+)"[^>]*\/>\n/g, (edge, k) =>
      Number(k) < pairCount ? edge : "",
    );

  // The snapshot after n lines typed, `ended` if the session ends there: its
  // page, its event and its note, the reader's for a session cut short, as
  // graph-picture's live page says it: its line on standard error, the input
  // named, less the program's name.
  const snapshots = [];
  function snapshotOf(n, ended) {
    const complete = ended || n === input.length;
    const { html, said } = n === input.length ? whole : pageOf(picture, text.slice(0, cuts[n - 1]));
    const note = complete ? said.replace(/^graph-picture: /, "") : "";
    const id = snapshots.length + 1;
    const block = '<script type="application/json" id="dialogue">';
    const [dataFrom, dataTo] = between(html, block + "{", "}</script>");
    const json = html.slice(dataFrom + block.length, dataTo - "</script>".length);
    const state = complete ? "complete" : "typing";
    const live = `"live":{"state":"${state}","note":${jsonString(note)}}`;
    const withLive = json.slice(0, -1) + "," + live + "}";
    const dialogue = JSON.parse(withLive);
    const drawing = drawingOf(dialogue.pairs.length);
    const [pageSvgFrom, pageSvgTo] = between(html, "<svg width=", "</svg>");
    // The page served has what a file's has, but that it may connect back.
    const csp = /content="(default-src [^"]*)"/.exec(html)[1];
    if (csp.includes("connect-src")) throw new Error("a file's page may connect: " + csp);
    const served =
      html.slice(0, pageSvgFrom) +
      drawing +
      html.slice(pageSvgTo, dataFrom + block.length) +
      withLive +
      html.slice(dataTo - "</script>".length);
    return {
      id,
      note,
      csp: csp + "; connect-src 'self'",
      page: served.replace(csp, csp + "; connect-src 'self'"),
      event: `id: ${id}\nevent: snapshot\ndata: ${JSON.stringify({ dialogue, drawing })}\n\n`,
    };
  }

  const token = crypto.randomBytes(16).toString("hex");
  const streams = new Set();
  const lastEventIds = [];
  let dropped = false;
  const newest = () => snapshots[snapshots.length - 1];
  let typed = 0;
  let ended = false;
  function send(snapshot) {
    snapshots.push(snapshot);
    for (const stream of streams) stream.write(snapshot.event);
  }
  const server = http.createServer((request, response) => {
    if (request.method !== "GET") return response.writeHead(405).end();
    if (request.url === `/${token}/` && snapshots.length > 0) {
      response.writeHead(200, {
        "Content-Type": "text/html; charset=utf-8",
        "Content-Security-Policy": newest().csp + "; frame-ancestors 'none'",
        "X-Content-Type-Options": "nosniff",
      });
      return response.end(newest().page);
    }
    if (request.url !== `/${token}/events`) return response.writeHead(404).end();
    lastEventIds.push(request.headers["last-event-id"] ?? null);
    // A dropped connection is a network's failure, which EventSource tries
    // again after, not an answer, which would end it.
    if (dropped) return request.socket.destroy();
    response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-store" });
    if (snapshots.length > 0 && request.headers["last-event-id"] !== String(newest().id))
      response.write(newest().event);
    streams.add(response);
    response.on("close", () => streams.delete(response));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

  return {
    url: `http://127.0.0.1:${server.address().port}/${token}/`,
    lastEventIds,
    // Types the next line of the input.
    async type() {
      if (typed === input.length || ended) throw new Error("the session is over");
      send(snapshotOf(++typed, false));
    },
    // Ends the session where it is, short of its input, as a program
    // stopped while it waits for a line does.
    async end() {
      ended = true;
      send(snapshotOf(typed, true));
    },
    get note() {
      return ended ? newest().note : undefined;
    },
    // Cuts every connection to the events, and every one tried until
    // restore().
    drop() {
      dropped = true;
      for (const stream of streams) stream.socket.destroy();
    },
    restore() {
      dropped = false;
    },
    close() {
      const closed = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections();
      return closed;
    },
  };
}

module.exports = { start };
