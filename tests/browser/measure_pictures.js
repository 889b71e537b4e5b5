// The page's main-thread time for the largest downloaded pictures the game takes: each one
// named by a catalogue served from 127.0.0.1 (CORS headers on), in headless Chromium with
// the phone profile, traced from the moment the page asks for the picture. Prints, per
// picture, the longest main-thread task after that moment and all their time together.
//
//   node tests/browser/measure_pictures.js [--in-frame] SITE FILE...
//
// --in-frame takes createImageBitmap away from the page, so the game decodes in its frame
// (as it does in a browser without it). The largest allowed pictures are served by the
// catalogue stand-in (tools/catalogue-service) at /hostile/large*.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const {PHONE, launch, startServer, waitFor, press, sleep} = require("./browser.js");

function serveCatalogue(file) {
  const bytes = fs.readFileSync(file);
  const server = http.createServer((request, response) => {
    const headers = {"Access-Control-Allow-Origin": "*", "Cache-Control": "no-store"};
    if (request.url.startsWith("/exec")) {
      response.writeHead(200, {...headers, "Content-Type": "application/json"});
      response.end(JSON.stringify([{bundleIdentifier: "com.example.mahjong",
        MoreGamesLink: "https://play.example.com/a",
        moreGamesImageLink: `http://127.0.0.1:${server.address().port}/picture`}]));
    } else {
      response.writeHead(200, {...headers, "Content-Type": "application/octet-stream"});
      response.end(bytes);
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The renderer main thread's tasks that began after the page asked for the picture.
function tasksAfterRequest(trace) {
  const events = JSON.parse(Buffer.from(trace).toString("utf8")).traceEvents;
  const main = events.find((e) => e.name === "thread_name" && e.args.name === "CrRendererMain" &&
    events.some((m) => m.pid === e.pid && m.name === "picture-request"));
  const asked = events.find((e) => e.name === "picture-request");
  if (!main || !asked) return null;
  const tasks = events.filter((e) => e.pid === main.pid && e.tid === main.tid &&
    /RunTask$/.test(e.name) && e.ph === "X" && e.ts >= asked.ts);
  if (process.env.MEASURE_DETAIL) {
    const longest = tasks.reduce((a, b) => (b.dur > a.dur ? b : a), tasks[0]);
    const inside = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === "X" &&
      e.ts >= longest.ts && e.ts < longest.ts + longest.dur && e.dur > 3000);
    console.error(inside.map((e) => `${e.name} ${(e.dur / 1000).toFixed(1)} ${JSON.stringify(e.args).slice(0, 150)}`).join("\n"));
  }
  return tasks.map((e) => e.dur / 1000);
}

async function measure(browser, site, file, inFrame) {
  const catalogue = await serveCatalogue(file);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  try {
    await page.setViewport(PHONE);
    await page.evaluateOnNewDocument((url, inFrame) => {
      globalThis.mahjongTestCatalogue = url;
      if (inFrame) delete globalThis.createImageBitmap;
      const open = XMLHttpRequest.prototype.open;
      XMLHttpRequest.prototype.open = function(method, address, ...rest) {
        if (/\/picture$/.test(address)) performance.mark("picture-request");
        return open.call(this, method, address, ...rest);
      };
    }, `http://127.0.0.1:${catalogue.address().port}/exec`, inFrame);
    await page.goto(site.url, {waitUntil: "load"});
    const s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept, 120000);
    await press(page, PHONE, s.controls.Accept);
    await waitFor(page, "the menu", (s) => s.controls.ButtonOurGames, 120000);
    await page.tracing.start({categories: ["toplevel", "devtools.timeline", "disabled-by-default-devtools.timeline", "blink.user_timing"]});
    const end = Date.now() + 60000;
    while (Date.now() < end && !lines.some((l) => /ImageURL:/.test(l))) await sleep(100);
    await sleep(8000);  // the fetch, the decode and a few frames after it
    const tasks = tasksAfterRequest(await page.tracing.stop());
    const byBrowser = await page.evaluate(() => {
      const d = globalThis.mahjongPictureDecodes;
      return d ? d.next - 1 - Object.keys(d.jobs).length : 0;
    });
    const refused = lines.find((l) => /Promotion picture/.test(l));
    if (!tasks) return {file: path.basename(file), error: "no request traced"};
    return {file: path.basename(file), inFrame, bytes: fs.statSync(file).size,
      longestTaskMs: Math.round(Math.max(...tasks) * 10) / 10,
      tasksOver50Ms: tasks.filter((t) => t > 50).length,
      mainThreadMs: Math.round(tasks.reduce((a, b) => a + b, 0)), decodedByTheBrowser: byBrowser,
      ...(refused ? {refused} : {})};
  } finally {
    await context.close();
    await new Promise((done) => catalogue.close(() => done()));
  }
}

async function main() {
  const args = process.argv.slice(2);
  const inFrame = args[0] === "--in-frame";
  if (inFrame) args.shift();
  const [siteDir, ...files] = args;
  const site = await startServer(path.resolve(siteDir));
  const browser = await launch();
  try {
    for (const file of files) console.log(JSON.stringify(await measure(browser, site, file, inFrame)));
  } finally {
    await browser.close();
    await site.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
