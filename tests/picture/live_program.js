// graph-picture's own live server, driven as page_live.js drives its
// stand-in (live_fixture.js): graph-reversal, its input a pipe that the test
// types into, piped into graph-picture --live, whose address is the line it
// writes on standard error at its start.
//
// Run as: node page_live.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE live_program.js
"use strict";
const { spawn } = require("child_process");

async function start({ program, picture, input }) {
  const reversal = spawn(program, [], { stdio: ["pipe", "pipe", "ignore"] });
  const live = spawn(picture, ["--live"], { stdio: [reversal.stdout, "ignore", "pipe"] });
  reversal.stdin.on("error", () => {}); // a program stopped by end() reads no more
  const url = await new Promise((resolve, reject) => {
    let said = "";
    live.stderr.on("data", (chunk) => {
      said += chunk;
      const address = /live at (http:\/\/\S+)/.exec(said);
      if (address !== null) resolve(address[1]);
    });
    live.on("exit", (code) => reject(new Error(`graph-picture --live ended (${code}): ${said}`)));
  });
  let typed = 0;
  return {
    url,
    async type() {
      if (typed === input.length) throw new Error("the whole input is typed");
      reversal.stdin.write(input[typed++] + "\n");
    },
    // The program stops while it waits for a line: graph-picture reads the
    // end of a session cut short.
    async end() {
      reversal.kill("SIGKILL");
    },
    close() {
      reversal.kill("SIGKILL");
      if (live.exitCode !== null || live.signalCode !== null) return Promise.resolve();
      const ended = new Promise((resolve) => live.on("exit", resolve));
      live.kill("SIGTERM");
      return ended;
    },
  };
}

module.exports = { start };
