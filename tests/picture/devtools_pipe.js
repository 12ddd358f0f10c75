// Headless Chromium driven over the DevTools protocol on a pipe, with Node's
// built-ins alone: the page runs unchanged, under its own
// Content-Security-Policy, and no port is opened.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// Starts `chromium` at `url` on a profile of its own, which close() removes.
function launch(chromium, url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "page-devtools-"));
  const flags = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--remote-debugging-pipe",
    "--user-data-dir=" + profile,
    "--window-size=1280,800",
  ];
  if (process.getuid() === 0) flags.push("--no-sandbox");
  // The protocol runs on descriptors 3 (to the browser) and 4 (from it).
  const browser = spawn(chromium, [...flags, url], {
    stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"],
  });

  let nextId = 1;
  const waiting = new Map();
  const listeners = new Map();
  let gone = null;
  let ended = false;
  function failAll(error) {
    ended = true;
    gone = error;
    for (const pending of waiting.values()) pending.reject(error);
    waiting.clear();
  }
  browser.on("error", failAll);
  browser.on("exit", (code, signal) =>
    failAll(new Error(`the browser ended (${signal || "exit " + code})`))
  );

  // Messages are JSON, each ended by a NUL byte: replies carry the id of
  // their command, events the name of their method.
  let received = "";
  browser.stdio[4].on("data", (chunk) => {
    received += chunk.toString("utf8");
    let end;
    while ((end = received.indexOf("\0")) !== -1) {
      const message = JSON.parse(received.slice(0, end));
      received = received.slice(end + 1);
      if (message.method !== undefined) {
        for (const listener of listeners.get(message.method) || []) listener(message.params);
        continue;
      }
      const pending = waiting.get(message.id);
      if (pending === undefined) continue;
      waiting.delete(message.id);
      if (message.error) pending.reject(new Error(JSON.stringify(message.error)));
      else pending.resolve(message.result);
    }
  });
  // A write to a browser that has just ended fails in the exit above.
  browser.stdio[3].on("error", () => {});

  function send(method, params = {}, sessionId = undefined) {
    if (gone !== null) return Promise.reject(gone);
    const id = nextId++;
    browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  }

  return {
    send,
    on(method, listener) {
      if (!listeners.has(method)) listeners.set(method, []);
      listeners.get(method).push(listener);
    },
    // The value of `expression`, awaited if it is a promise.
    async evaluate(sessionId, expression) {
      const result = await send(
        "Runtime.evaluate",
        { expression, awaitPromise: true, returnByValue: true },
        sessionId
      );
      if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
      return result.result.value;
    },
    // A session on the browser's first page.
    async attach() {
      const { targetInfos } = await send("Target.getTargets");
      const target = targetInfos.find((t) => t.type === "page");
      const { sessionId } = await send("Target.attachToTarget", {
        targetId: target.targetId,
        flatten: true,
      });
      return sessionId;
    },
    // Asks the browser to quit, so that it and the processes it started are
    // done with the profile when it exits, then removes the profile.
    close() {
      return new Promise((resolve) => {
        const removed = () => {
          clearTimeout(stuck);
          try {
            fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
          } catch (error) {
            console.error(`could not remove the browser's profile ${profile}: ${error.message}`);
          }
          resolve();
        };
        const stuck = setTimeout(() => browser.kill("SIGKILL"), 10000);
        if (ended) return removed();
        browser.on("exit", removed);
        send("Browser.close").catch(() => {});
      });
    },
  };
}

// Runs a test on a browser of its own, closed however the test ends: `use`
// gets a tab on the browser's first page, and a browser that stops
// answering fails the test, named `name`, after `seconds` rather than
// hanging it.
async function withTab(chromium, name, seconds, use) {
  const browser = launch(chromium, "about:blank");
  const watchdog = setTimeout(() => {
    console.error(`${name}: not done in ${seconds} s; the browser may have stopped answering`);
    browser.close().then(() => process.exit(1));
  }, seconds * 1000);
  try {
    return await use(await tabOf(browser));
  } finally {
    clearTimeout(watchdog);
    await browser.close();
  }
}

// A session on the browser's first page, with its page events on.
async function tabOf(browser) {
  const session = await browser.attach();
  const send = (method, params) => browser.send(method, params, session);
  await send("Page.enable");
  let loads = 0;
  return {
    send,
    on: browser.on,
    evaluate: (expression) => browser.evaluate(session, expression),
    // A window of `width` x `height` CSS pixels, `zoom` device pixels each.
    resize: (width, height, zoom = 1) =>
      send("Emulation.setDeviceMetricsOverride", {
        width,
        height,
        deviceScaleFactor: zoom,
        mobile: false,
      }),
    // What the page says from now on, its console, its exceptions and the
    // browser's log about it, collected in the array returned: call it
    // before the page loads, so that nothing is missed.
    async listen() {
      const said = [];
      browser.on("Runtime.consoleAPICalled", (e) =>
        said.push(
          "console." + e.type + ": " + e.args.map((a) => a.value ?? a.description).join(" "),
        ),
      );
      browser.on("Runtime.exceptionThrown", ({ exceptionDetails: d }) =>
        said.push("exception: " + (d.exception?.description ?? d.text)),
      );
      browser.on("Log.entryAdded", ({ entry }) =>
        said.push(`log (${entry.level}, ${entry.source}): ${entry.text}`),
      );
      await send("Runtime.enable");
      await send("Log.enable");
      return said;
    },
    // Opens the page in `file` at `step` and waits for its load. The query
    // makes each address a new document: one that differed from the last
    // only in its hash would be a move within the page, which never loads.
    async open(file, step) {
      const loaded = new Promise((resolve) => browser.on("Page.loadEventFired", resolve));
      await send("Page.navigate", { url: `file://${path.resolve(file)}?${++loads}#step=${step}` });
      await loaded;
    },
  };
}

module.exports = { launch, withTab };
