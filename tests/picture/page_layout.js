// The page's layout in headless Chromium at the window sizes a class uses,
// from a phone held upright to a projector, and at twice the zoom: nothing
// scrolls sideways, the step controls are on screen, and the drawing has
// most of the width (all of it where the listing goes under it). Leaves
// screenshots for a person to look at in OUT_DIR.
//
// Usage: node page_layout.js CHROMIUM PAGE LAST_PAIR_STEP OUT_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const { withTab } = require("./devtools_pipe.js");

// [name, width, height, zoom]: the zoom is the browser's, as Ctrl + sets it.
const SIZES = [
  ["400x700", 400, 700, 1],
  ["800x600", 800, 600, 1],
  ["1024x768", 1024, 768, 1],
  ["1280x720", 1280, 720, 1],
  ["1920x1080", 1920, 1080, 1],
  ["1920x1080 at 200%", 1920, 1080, 2],
];
// The drawing's least share of the width: beside the listing, and under it.
const SIDE_BY_SIDE = 0.55;
const STACKED = 0.9;

const MEASURE = `(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
  return {
    width: innerWidth,
    height: innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
    controls: ["previous", "play", "next", "skip", "slider"].map((id) => [id, box(id)]),
    picture: box("picture"),
    listing: box("listing"),
  };
})()`;

function problemsAt(name, m) {
  const problems = [];
  if (m.scrollWidth > m.width)
    problems.push(`scrolls sideways (${m.scrollWidth} px in ${m.width})`);
  for (const [id, r] of m.controls)
    if (r.left < 0 || r.top < 0 || r.right > m.width || r.bottom > m.height || r.width === 0)
      problems.push(`#${id} is off screen (${JSON.stringify(r)})`);
  const stacked = m.listing.top >= m.picture.bottom;
  const share = m.picture.width / m.width;
  const least = stacked ? STACKED : SIDE_BY_SIDE;
  if (share < least)
    problems.push(
      `the drawing has ${(share * 100).toFixed(0)}% of the width, less than ${least * 100}%`,
    );
  if (m.width < 900 && !stacked) problems.push("the listing is not under the drawing");
  return problems.map((p) => `${name}: ${p}`);
}

async function main() {
  const [chromium, page, lastPair, outDir] = process.argv.slice(2);
  if (!chromium || !page || !lastPair || !outDir) {
    console.error("usage: node page_layout.js CHROMIUM PAGE LAST_PAIR_STEP OUT_DIR");
    process.exit(2);
  }
  await withTab(chromium, "page_layout", 60, async (tab) => {
    const shoot = async (file) => {
      const { data } = await tab.send("Page.captureScreenshot", { format: "png" });
      fs.writeFileSync(path.join(outDir, file), Buffer.from(data, "base64"));
    };
    const problems = [];
    for (const [name, width, height, zoom] of SIZES) {
      await tab.resize(Math.round(width / zoom), Math.round(height / zoom), zoom);
      // The last pair, whose listing's lines are the longest, and the walk.
      for (const step of [Number(lastPair), Number(lastPair) + 3]) {
        await tab.open(page, step);
        problems.push(...problemsAt(`${name}, step ${step}`, await tab.evaluate(MEASURE)));
      }
      if (zoom === 1 && (width === 1024 || width === 400)) await shoot(`page_${name}.png`);
    }
    await tab.resize(1280, 800);
    await tab.open(page, Number(lastPair) + 3);
    await shoot("page_walk_step.png");
    await tab.open(page, 999999);
    await shoot("page_last_step.png");
    if (problems.length > 0) throw new Error("\n  " + problems.join("\n  "));
    console.log(`page_layout: ${SIZES.length} window sizes laid out; screenshots in ${outDir}`);
  });
}

main().catch((error) => {
  console.error("page_layout: " + error.message);
  process.exitCode = 1;
});
