// graph-picture's own live server, driven as page_live.js drives its
// stand-in (live_fixture.js): graph-reversal piped into graph-picture --live,
// whose address is the line it writes on standard error at its start. Each
// line is typed once its prompt has come through graph-picture's copy, as a
// person types it; `note` is the reader's note that graph-picture writes on
// standard error once a session cut short has ended.
//
// Run as: node page_live.js CHROMIUM GRAPH_REVERSAL GRAPH_PICTURE live_program.js
"use strict";
const { addressLine, waitFor, startLive, startProgram, endRun } = require("./live_run.js");

async function start({ program, picture, input }) {
  const run = await startLive([], picture);
  if (run.address === undefined) throw new Error(`graph-picture --live ended: ${run.err}`);
  const reversal = startProgram(run, program);
  let typed = 0;
  let ended = false;
  // What graph-picture says after its address: the reader's note, which
  // the page says too, less the program's name.
  const said = () => run.err.replace(addressLine, "");
  return {
    url: run.address,
    async type() {
      if (typed === input.length) throw new Error("the whole input is typed");
      await reversal.type(input[typed++]);
    },
    // The program stops while it waits for the next line: graph-picture
    // reads the end of a session cut short.
    async end() {
      await reversal.stop();
      await waitFor(() => said().endsWith("\n"), "the reader's note");
      ended = true;
    },
    get note() {
      return ended ? said().replace(/^graph-picture: /, "").trimEnd() : undefined;
    },
    async close() {
      reversal.end();
      if (run.child.exitCode === null && run.child.signalCode === null)
        await endRun(run, "SIGTERM");
    },
  };
}

module.exports = { start };
