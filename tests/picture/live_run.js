// A live run of graph-picture for tests: started with its standard input
// the test's to write, or fed by graph-reversal typed a line at a time, each
// once its prompt has come through the copy; its address, and the stream of
// snapshots that a page follows. A browser's test of the live page starts a
// run with startLive and opens run.address.
//
// PROGRAM and PICTURE in the environment name graph-reversal and graph-picture.
"use strict";

const { spawn, spawnSync } = require("node:child_process");
const http = require("node:http");
const net = require("node:net");

const PROGRAM = process.env.PROGRAM;
const PICTURE = process.env.PICTURE;

const promptEnd = " (separated by a space, then return): ";
const question = "? ";
const addressLine = /^graph-picture: live at (http:\/\/127\.0\.0\.1:(\d+)\/([0-9a-f]{32})\/)\n/;

// Waits until `found()` gives something, which it returns.
async function waitFor(found, what, ms = 20000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = found();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A run of graph-picture --live, its standard input the test's to write.
async function startLive(args = [], picture = PICTURE) {
  const child = spawn(picture, ["--live", ...args], { stdio: ["pipe", "pipe", "pipe"] });
  const run = { child, out: "", err: "" };
  child.stdout.setEncoding("latin1");
  child.stdout.on("data", (d) => { run.out += d; });
  child.stderr.on("data", (d) => { run.err += d; });
  child.stdin.on("error", () => {});
  run.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const match = await waitFor(() => addressLine.exec(run.err) || (child.exitCode !== null && []),
                              "the address");
  [, run.address, run.port, run.token] = match;
  run.port = Number(run.port);
  return run;
}

async function endRun(run, signal = "SIGINT") {
  run.child.kill(signal);
  return run.exited;
}

// graph-reversal piped into `run`, typed at a line at a time, each once its
// prompt has come through the copy. stop() ends it while it waits for the
// next line, once that line's prompt has come through too.
function startProgram(run, path = PROGRAM) {
  const program = spawn(path, [], { stdio: ["pipe", "pipe", "inherit"] });
  program.stdout.pipe(run.child.stdin);
  program.stdin.on("error", () => {}); // a program stopped reads no more
  let waits = 0;
  const prompted = () =>
    waitFor(() => count(run.out, promptEnd) + count(run.out, question) >= waits, `prompt ${waits}`);
  return {
    async type(line) {
      waits += 1;
      await prompted();
      program.stdin.write(line + "\n");
    },
    end() { program.stdin.end(); },
    async stop() {
      waits += 1;
      await prompted();
      program.kill("SIGKILL");
    },
  };
}

function count(text, part) {
  let found = 0;
  for (let at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) found += 1;
  return found;
}

// What graph-reversal writes for `input`.
function programOutput(input) {
  return spawnSync(PROGRAM, [], { input, encoding: "latin1" }).stdout;
}

// One request, sent as it is written, and the whole answer.
function rawRequest(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let answer = "";
    socket.setEncoding("latin1");
    socket.on("data", (d) => { answer += d; });
    socket.on("error", reject);
    socket.on("close", () => resolve(answer));
    socket.write(text);
  });
}

function statusOf(answer) {
  return Number(/^HTTP\/1\.[01] (\d{3})/.exec(answer)?.[1]);
}

// A GET (or `method`) with the headers given, the Host among them, on a connection of its own.
function request(port, { method = "GET", path: at, host, headers = {} }) {
  return new Promise((resolve, reject) => {
    const sent = { ...headers, Connection: "close" };
    if (host !== undefined) sent.Host = host;
    const req = http.request({ host: "127.0.0.1", port, method, path: at, headers: sent, agent: false },
                             (res) => {
                               let body = "";
                               res.setEncoding("utf8");
                               res.on("data", (d) => { body += d; });
                               res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body }));
                             });
    req.on("error", reject);
    req.end();
  });
}

// A page's stream of events: each snapshot as {id, data}, as they come.
function openEvents(run, headers = {}) {
  return new Promise((resolve, reject) => {
    const stream = { events: [], comments: 0, status: 0, text: "" };
    const req = http.get({ host: "127.0.0.1", port: run.port, path: `/${run.token}/events`,
                           headers, agent: false }, (res) => {
      stream.status = res.statusCode;
      stream.headers = res.headers;
      stream.response = res;
      res.setEncoding("utf8");
      res.on("data", (d) => {
        stream.text += d;
        for (let end = stream.text.indexOf("\n\n"); end >= 0; end = stream.text.indexOf("\n\n")) {
          const block = stream.text.slice(0, end);
          stream.text = stream.text.slice(end + 2);
          if (block.startsWith(":")) { stream.comments += 1; continue; }
          const fields = Object.fromEntries(block.split("\n").map((line) => {
            const colon = line.indexOf(": ");
            return [line.slice(0, colon), line.slice(colon + 2)];
          }));
          stream.events.push({ id: Number(fields.id), event: fields.event, data: JSON.parse(fields.data) });
        }
      });
      res.on("error", () => {});
      resolve(stream);
    });
    stream.close = () => req.destroy();
    req.on("error", (e) => (stream.status ? undefined : reject(e)));
  });
}

const newest = (stream) => stream.events[stream.events.length - 1];

// The page's data block, as it holds it.
function dataBlock(page) {
  return /<script type="application\/json" id="dialogue">(.*?)<\/script>/s.exec(page)[1];
}

module.exports = {
  PROGRAM, PICTURE, promptEnd, addressLine, waitFor, sleep, startLive, endRun, startProgram,
  programOutput, rawRequest, statusOf, request, openEvents, newest, dataBlock,
};
