// The page checked by axe-core in headless Chromium against the WCAG 2 A
// and AA rules and axe's best practices, at every window size of the
// layout test and at steps of every kind: the empty graph, an added pair, a
// rejected one, the reversal's start, an edge of it and its end, and that
// end showing the graph before the reversal, with the list of keys open;
// and in predict mode, a pair asked, an edge asked with its vertex picked,
// and that edge revealed with the tally.
//
// Usage: node page_accessibility.js CHROMIUM AXE_DIR PAGE
// (AXE_DIR holds node_modules/axe-core, as npm ci installs it.)
"use strict";
const path = require("path");
const { withTab } = require("./devtools_pipe.js");

const SIZES = [
  [400, 700],
  [800, 600],
  [1024, 768],
  [1280, 720],
  [1920, 1080],
];
const STEPS = [0, 1, 4, 6, 9, 11, 99999];
const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];
// [what, the step opened in predict mode, what is done there]
const ASKED = `document.getElementById("next").click()`;
const PICKED = `${ASKED};
  document.getElementById("typed-id").value = "1";
  document.getElementById("typed").requestSubmit()`;
const PREDICT = [
  ["a pair asked", 0, ASKED],
  ["an edge asked, its vertex picked", 8, PICKED],
  ["an edge revealed", 8, `${PICKED}; document.querySelector("#choices button").click()`],
];

async function main() {
  const [chromium, axeDir, page] = process.argv.slice(2);
  if (!chromium || !axeDir || !page) {
    console.error("usage: node page_accessibility.js CHROMIUM AXE_DIR PAGE");
    process.exit(2);
  }
  const axe = require(path.resolve(axeDir, "node_modules", "axe-core"));
  await withTab(chromium, "page_accessibility", 120, async (tab) => {
    const problems = [];
    // Run from the protocol, outside the page's own policy, which allows no
    // script but the page's.
    const check = async (where) => {
      const violations = await tab.evaluate(`axe
        .run(document, { runOnly: { type: "tag", values: ${JSON.stringify(TAGS)} } })
        .then((r) => r.violations.map((v) => v.id + ": " + v.help + " (" +
          v.nodes.map((n) => n.target.join(" ")).join(", ") + ")"))`);
      for (const v of violations) problems.push(`${where}: ${v}`);
    };
    for (const [width, height] of SIZES) {
      await tab.resize(width, height);
      for (const step of STEPS) {
        await tab.open(page, step);
        await tab.evaluate(axe.source);
        await check(`${width}x${height}, step ${step}`);
      }
      await tab.evaluate(`document.getElementById("flip").click();
        document.getElementById("show-keys").click()`);
      await check(`${width}x${height}, the last step before the reversal, with the keys`);
      for (const [what, step, action] of PREDICT) {
        await tab.open(page, step + "&predict");
        await tab.evaluate(axe.source);
        await tab.evaluate(action);
        await check(`${width}x${height}, predict mode, ${what}`);
      }
    }
    if (problems.length > 0) throw new Error("\n  " + [...new Set(problems)].join("\n  "));
    console.log(
      `page_accessibility: no violation at ${SIZES.length} sizes and ${STEPS.length} steps, ` +
        `and ${PREDICT.length} states of predict mode`,
    );
  });
}

main().catch((error) => {
  console.error("page_accessibility: " + error.message);
  process.exitCode = 1;
});
