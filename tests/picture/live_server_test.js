// graph-picture --live against real sockets on 127.0.0.1: what it serves and
// to whom, the stream of snapshots a page follows, and how the run ends.
// Each test starts a run of its own and sends its requests to that run's
// port alone, a bounded number of them.
//
// Run as: PROGRAM=graph-reversal PICTURE=graph-picture node --test live_server_test.js
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");

const {
  PICTURE, promptEnd, addressLine, waitFor, sleep, startLive, endRun, startProgram,
  programOutput, rawRequest, statusOf, request, openEvents, newest, dataBlock,
} = require("./live_run.js");

const example = ["5", "0 1", "1 2", "2 3", "3 4", "-1 -1"];

test("answers only GET of the page and its events, under its token, asked of this machine", async () => {
  const run = await startLive();
  const { port, token } = run;
  const here = `127.0.0.1:${port}`;
  const cases = [
    ["the page", "GET", `/${token}/`, here, 200],
    ["the page by localhost", "GET", `/${token}/`, `localhost:${port}`, 200],
    ["the page by IPv6's loopback", "GET", `/${token}/`, `[::1]:${port}`, 200],
    ["another site's name", "GET", `/${token}/`, `graph.example:${port}`, 403],
    ["the address without the port", "GET", `/${token}/`, "127.0.0.1", 403],
    ["another port", "GET", `/${token}/`, `127.0.0.1:${port + 1}`, 403],
    ["another loopback address", "GET", `/${token}/`, `127.0.0.2:${port}`, 403],
    ["a POST", "POST", `/${token}/`, here, 405],
    ["a PUT of the events", "PUT", `/${token}/events`, here, 405],
    ["a DELETE", "DELETE", `/${token}/`, here, 405],
    ["an OPTIONS, as a preflight", "OPTIONS", `/${token}/`, here, 405],
    ["a HEAD", "HEAD", `/${token}/`, here, 405],
    ["no token", "GET", "/", here, 404],
    ["the token without its slash", "GET", `/${token}`, here, 404],
    ["the token but its last digit", "GET", `/${token.slice(0, -1)}/`, here, 404],
    ["another token", "GET", `/${"0".repeat(32)}/`, here, 404],
    ["the token in capitals", "GET", `/${token.toUpperCase()}/`, here, 404],
    ["a file under the token", "GET", `/${token}/page.js`, here, 404],
    ["the events with a slash", "GET", `/${token}/events/`, here, 404],
    ["the token past a dot segment", "GET", `/x/../${token}/`, here, 404],
  ];
  const notFound = new Set();
  for (const [name, method, at, host, status] of cases) {
    const answer = await request(port, { method, path: at, host });
    assert.equal(answer.status, status, name);
    assert.equal(answer.headers["x-content-type-options"], "nosniff", name);
    assert.equal(answer.headers["access-control-allow-origin"], undefined, name);
    assert.match(answer.headers["content-security-policy"], /frame-ancestors 'none'/, name);
    assert.match(answer.headers["content-security-policy"], /connect-src 'self'/, name);
    assert.ok(!answer.body.includes(token.slice(0, 8)), `${name} tells of the token`);
    if (status === 405) assert.equal(answer.headers.allow, "GET", name);
    if (status === 404) notFound.add(answer.body);
    if (status === 200) {
      // The page's own style and script, as its meta allows them.
      const meta = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(answer.body)[1];
      assert.ok(answer.headers["content-security-policy"].startsWith(meta), name);
      assert.match(answer.headers["content-type"], /^text\/html/, name);
      assert.deepEqual(JSON.parse(dataBlock(answer.body)).live, { state: "typing", note: "" });
    }
  }
  // However near the token a path comes, the answer is the same.
  assert.equal(notFound.size, 1);
  // HTTP/1.0 needs no Host, and gets nothing without one.
  assert.equal(statusOf(await rawRequest(port, `GET /${token}/ HTTP/1.0\r\n\r\n`)), 403);
  assert.equal((await endRun(run)).code, 0);
});

test("listens on 127.0.0.1 alone", async () => {
  const run = await startLive();
  const hex = run.port.toString(16).toUpperCase().padStart(4, "0");
  const listening = (file) => fs.readFileSync(file, "utf8").split("\n").slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((f) => f.length > 3 && f[1].endsWith(`:${hex}`) && f[3] === "0A")
    .map((f) => f[1].split(":")[0]);
  assert.deepEqual(listening("/proc/net/tcp"), ["0100007F"]);
  assert.deepEqual(listening("/proc/net/tcp6"), []);
  await endRun(run);
});

test("a page asked for as soon as the address is said is whole: a drawing with the size the page fits", async () => {
  const run = await startLive();
  const page = await request(run.port, { path: `/${run.token}/`, host: `127.0.0.1:${run.port}` });
  const stream = await openEvents(run);
  try {
    const first = await waitFor(() => newest(stream), "the first snapshot");
    const served = /<div id="before-pane" class="pane">(<svg[^>]*>)/.exec(page.body)?.[1] ?? "";
    for (const [what, svg] of [["the page's drawing", served], ["the first event's", first.data.drawing]]) {
      assert.match(svg, /^<svg [^>]*width="[\d.]+pt"/, what);
      assert.match(svg, /^<svg [^>]*height="[\d.]+pt"/, what);
      assert.match(svg, /^<svg [^>]*viewBox="[\d. ]+"/, what);
    }
    assert.match(first.data.drawing, /<g class="edges">/);
    assert.equal(JSON.parse(dataBlock(page.body)).vertexCount, 0);
  } finally {
    stream.close();
    await endRun(run);
  }
});

test("bounds what a request may hold and how long a client may keep it waiting", async () => {
  const run = await startLive();
  const { port, token } = run;
  const host = `Host: 127.0.0.1:${port}\r\n`;
  const longPath = await rawRequest(port, `GET /${token}/${"a".repeat(20000)} HTTP/1.1\r\n${host}\r\n`);
  assert.equal(statusOf(longPath), 414);
  const longHeader = await rawRequest(port, `GET /${token}/ HTTP/1.1\r\n${host}X: ${"b".repeat(20000)}\r\n\r\n`);
  assert.ok(statusOf(longHeader) >= 400 && statusOf(longHeader) < 500, longHeader.slice(0, 40));
  // A body announced as huge is never waited for.
  const huge = await rawRequest(port, `POST /${token}/ HTTP/1.1\r\n${host}Content-Length: 100000000\r\n\r\nx`);
  assert.equal(statusOf(huge), 405);
  // A client that sends nothing is let go.
  const idle = await new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.on("close", () => resolve("closed"));
    socket.on("error", () => {});
    setTimeout(() => { resolve("still open"); socket.destroy(); }, 20000);
  });
  assert.equal(idle, "closed");
  assert.equal((await request(port, { path: `/${token}/`, host: `127.0.0.1:${port}` })).status, 200);
  assert.equal((await endRun(run)).code, 0);
});

test("serves at the port asked for, and says in one line that a port taken is refused", async () => {
  // Taken by another run: no two share a port, whatever the library's own options.
  const holder = await startLive();
  const taken = holder.port;
  const refused = spawnSync(PICTURE, ["--live", "--port", String(taken)],
                            { input: "", encoding: "utf8", timeout: 10000 });
  assert.equal(refused.status, 1);
  assert.equal(refused.stderr,
               `graph-picture: cannot serve the live page at 127.0.0.1:${taken}: Address already in use\n`);
  await endRun(holder);
  const run = await startLive(["--port", String(taken)]);
  assert.equal(run.port, taken);
  await endRun(run);
});

test("follows a session as it is typed: each step a snapshot, in order, of the session so far", async () => {
  const run = await startLive();
  const stream = await openEvents(run);
  assert.equal(stream.status, 200);
  assert.match(stream.headers["content-type"], /^text\/event-stream/);
  const first = await waitFor(() => newest(stream), "the first snapshot");
  assert.equal(first.event, "snapshot");
  assert.equal(first.data.dialogue.vertexCount, 0);
  const program = startProgram(run);
  await program.type(example[0]);
  for (let k = 1; k < example.length - 1; ++k) {
    await program.type(example[k]);
    // Pair k is there before the next is typed.
    await waitFor(() => newest(stream)?.data.dialogue.pairs.length === k, `pair ${k}`);
    assert.equal(newest(stream).data.dialogue.live.state, "typing");
  }
  await program.type(example[example.length - 1]);
  program.end();
  const last = await waitFor(() => newest(stream)?.data.dialogue.live.state === "complete" && newest(stream),
                             "the end");
  assert.deepEqual(last.data.dialogue.live, { state: "complete", note: "" });
  assert.equal(last.data.dialogue.reversed, true);
  assert.deepEqual(last.data.dialogue.pairs, [[0, 0, 1], [0, 1, 2], [0, 2, 3], [0, 3, 4]]);
  assert.match(last.data.drawing, /^<svg[\s\S]*<\/svg>\s*$/);
  // Numbered from 1 in the order they were made; each holds all the one before held.
  const ids = stream.events.map((e) => e.id);
  assert.deepEqual(ids, [...ids].sort((a, b) => a - b));
  assert.equal(new Set(ids).size, ids.length);
  for (let k = 1; k < stream.events.length; ++k) {
    const [before, after] = [stream.events[k - 1].data.dialogue, stream.events[k].data.dialogue];
    assert.deepEqual(after.pairs.slice(0, before.pairs.length), before.pairs);
  }
  // The event holds exactly the page's data block, and a page opened late shows it all.
  const page = await request(run.port, { path: `/${run.token}/`, host: `127.0.0.1:${run.port}` });
  assert.equal(dataBlock(page.body), JSON.stringify(last.data.dialogue).replace(/[<>&]/g,
               (c) => `\\u00${c.charCodeAt(0).toString(16)}`));
  stream.close();
  const ended = await endRun(run);
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.equal(run.out, programOutput(example.join("\n") + "\n"));
  assert.equal(run.err.replace(addressLine, ""), "");
});

test("a page that reconnects with the id it has seen waits for the next; any other gets the newest at once", async () => {
  const run = await startLive();
  const program = startProgram(run);
  await program.type("4");
  await program.type("0 1");
  await program.type("1 2");
  const watcher = await openEvents(run);
  await waitFor(() => newest(watcher)?.data.dialogue.pairs.length === 2, "two pairs");
  const seen = newest(watcher).id;
  const resumed = await openEvents(run, { "Last-Event-ID": String(seen) });
  const behind = await openEvents(run, { "Last-Event-ID": String(seen - 1) });
  const unknown = await openEvents(run, { "Last-Event-ID": "banana" });
  for (const stream of [behind, unknown])
    assert.equal((await waitFor(() => newest(stream), "the newest")).id, seen);
  await sleep(300);
  assert.deepEqual(resumed.events, []);
  await program.type("2 3");
  const next = await waitFor(() => resumed.events[0], "the next snapshot");
  assert.ok(next.id > seen);
  assert.equal(next.data.dialogue.pairs.length, 3);
  for (const stream of [watcher, resumed, behind, unknown]) stream.close();
  program.end();
  await endRun(run);
});

test("at most 16 pages follow at once: the 17th is refused at once, the page is still served, and a closed one makes room", async () => {
  const run = await startLive();
  const program = startProgram(run);
  await program.type("4");
  const streams = [];
  for (let k = 0; k < 16; ++k) streams.push(await openEvents(run));
  for (const stream of streams) await waitFor(() => newest(stream), "a first snapshot");
  assert.ok(streams.every((s) => s.status === 200));
  const refused = await openEvents(run);
  assert.equal(refused.status, 503);
  const page = await request(run.port, { path: `/${run.token}/`, host: `127.0.0.1:${run.port}` });
  assert.equal(page.status, 200);
  // A closed page's stream is let go once a snapshot finds it gone.
  for (const stream of streams) stream.close();
  await program.type("0 1");
  await program.type("1 2");
  await program.type("2 3");
  const opened = [];
  await waitFor(() => run.out.includes("2-> 3, "), "the third listing");
  for (let attempt = 0; attempt < 50; ++attempt) {
    const stream = await openEvents(run);
    if (stream.status === 200) opened.push(stream);
    if (opened.length === 16) break;
    if (stream.status !== 200) await sleep(100);
  }
  assert.equal(opened.length, 16);
  for (const stream of opened) stream.close();
  program.end();
  await endRun(run);
});

test("text that stops being a transcript: the page says so as the reader does, and the copy goes on", async () => {
  // The third listing says that the list of 1 holds 0 where the pairs put 2 there.
  const good = programOutput("3\n0 1\n1 2\n2 0\n");
  const header = "Adjacencies: All Vertices and their respective adj lists:\n";
  const third = good.indexOf(header, good.indexOf(header, good.indexOf(header) + 1) + 1);
  const cut = good.lastIndexOf(promptEnd, third) + promptEnd.length;
  const text = good.slice(0, third) + good.slice(third).replace("1-> 2, ", "1-> 0, ");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "live-"));
  fs.writeFileSync(path.join(dir, "t.txt"), text, "latin1");
  const fileRun = spawnSync(PICTURE, ["-f", "html", "-o", path.join(dir, "t.html"), path.join(dir, "t.txt")],
                            { encoding: "utf8" });
  fs.rmSync(dir, { recursive: true });
  const said = fileRun.stderr.replace(/^graph-picture: [^:]*t\.txt:/, "graph-picture: standard input:");
  assert.match(said, /^graph-picture: standard input:\d+: not a transcript of graph-reversal: expected .*\n$/);

  const run = await startLive();
  const stream = await openEvents(run);
  run.child.stdin.write(text.slice(0, cut), "latin1");
  await waitFor(() => newest(stream)?.data.dialogue.pairs.length === 2, "two pairs");
  run.child.stdin.write(text.slice(cut), "latin1");
  await waitFor(() => run.err.includes("not a transcript"), "the reader's message");
  assert.equal(run.err.replace(addressLine, ""), said);
  const noted = await waitFor(() => newest(stream)?.data.dialogue.live.note && newest(stream), "the note");
  assert.equal(noted.data.dialogue.live.note, said.replace(/^graph-picture: /, "").trim());
  assert.equal(noted.data.dialogue.live.state, "typing");
  assert.equal(noted.data.dialogue.pairs.length, 2);
  run.child.stdin.write("more after it\n");
  run.child.stdin.end();
  await waitFor(() => newest(stream).data.dialogue.live.state === "complete", "the end");
  stream.close();
  const ended = await endRun(run, "SIGTERM");
  assert.deepEqual(ended, { code: 1, signal: null });
  assert.equal(run.out, text + "more after it\n");
});

test("a closed standard output ends graph-picture as a filter ends, by SIGPIPE, with nothing said", async () => {
  const run = await startLive();
  const stream = await openEvents(run);
  run.child.stdout.destroy();
  const ended = await new Promise((resolve) => {
    run.exited.then(resolve);
    const feed = setInterval(() => run.child.stdin.write(programOutput("3\n")), 50);
    run.exited.then(() => clearInterval(feed));
  });
  assert.deepEqual(ended, { code: null, signal: "SIGPIPE" });
  assert.equal(run.err.replace(addressLine, ""), "");
  stream.close();
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  test(`${signal} ends a run with status 0, whether the input has ended or not`, async () => {
    const whole = programOutput(example.join("\n") + "\n");
    for (const inputEnds of [true, false]) {
      const run = await startLive();
      const stream = await openEvents(run);
      run.child.stdin.write(whole, "latin1");
      if (inputEnds) run.child.stdin.end();
      await waitFor(() => newest(stream)?.data.dialogue.reversed, "the reversal");
      if (inputEnds) await waitFor(() => newest(stream).data.dialogue.live.state === "complete", "the end");
      const ended = await endRun(run, signal);
      assert.deepEqual(ended, { code: 0, signal: null }, `input ends: ${inputEnds}`);
      assert.equal(run.out, whole);
      assert.equal(run.err.replace(addressLine, ""), "");
      stream.close();
    }
  });
}

// The processes that `pid` has forked, as /proc lists them for each of its threads.
function childrenOf(pid) {
  try {
    return fs.readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      fs.readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number));
  } catch {
    return [];
  }
}

// Gone, or dead and not yet waited for by whoever took the orphan.
function dead(pid) {
  try {
    return / Z /.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\)/, ""));
  } catch {
    return true;
  }
}

test("graph-picture's threads fork nothing: its one child, the run long, is the drawing process, which goes with it", async () => {
  const run = await startLive();
  const [drawer] = await waitFor(() => childrenOf(run.child.pid).length > 0 && childrenOf(run.child.pid),
                                 "the drawing process");
  const stream = await openEvents(run);
  const seen = new Set();
  const look = setInterval(() => childrenOf(run.child.pid).forEach((pid) => seen.add(pid)), 2);
  run.child.stdin.end(programOutput(example.join("\n") + "\n"), "latin1");
  await waitFor(() => newest(stream)?.data.dialogue.live.state === "complete", "the end");
  clearInterval(look);
  stream.close();
  assert.deepEqual([...seen], [drawer]);
  assert.deepEqual(await endRun(run, "SIGKILL"), { code: null, signal: "SIGKILL" });
  await waitFor(() => dead(drawer), "the drawing process's death");
});

test("the drawing process killed: said in one line, the page's note says so, the copy goes on, and the run ends with status 1", async () => {
  const run = await startLive();
  const [drawer] = await waitFor(() => childrenOf(run.child.pid).length > 0 && childrenOf(run.child.pid),
                                 "the drawing process");
  const stream = await openEvents(run);
  process.kill(drawer, "SIGKILL");
  const whole = programOutput(example.join("\n") + "\n");
  run.child.stdin.end(whole, "latin1");
  const last = await waitFor(() => newest(stream)?.data.dialogue.live.state === "complete" && newest(stream),
                             "the end");
  stream.close();
  const told = "the drawing process was killed by signal 9";
  assert.equal(last.data.dialogue.live.note, told);
  assert.equal(last.data.dialogue.pairs.length, 4);
  assert.deepEqual(await endRun(run), { code: 1, signal: null });
  assert.equal(run.out, whole);
  assert.equal(run.err.replace(addressLine, ""), `graph-picture: the live page's drawing: ${told}\n`);
});

test("-o FILE gets the page of the whole session at its end, as -f html writes it", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "live-"));
  const whole = programOutput(example.join("\n") + "\n");
  const run = await startLive(["-o", path.join(dir, "live.html")]);
  const stream = await openEvents(run);
  run.child.stdin.end(whole, "latin1");
  await waitFor(() => newest(stream)?.data.dialogue.live.state === "complete", "the end");
  await waitFor(() => fs.existsSync(path.join(dir, "live.html")), "the page written");
  stream.close();
  assert.equal((await endRun(run)).code, 0);
  spawnSync(PICTURE, ["-f", "html", "-o", path.join(dir, "file.html")], { input: whole });
  assert.ok(fs.readFileSync(path.join(dir, "live.html")).equals(fs.readFileSync(path.join(dir, "file.html"))));
  fs.rmSync(dir, { recursive: true });
});
