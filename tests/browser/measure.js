// Measures the web game in headless Chromium against the page served from 127.0.0.1:
// what the first visit transfers (as sent, gzip where it applies, the service worker's
// own fetches included), the time from navigation to the first frame and to a dealt table,
// the main thread's busy time over 10 s sitting still on a dealt table, and the frame
// times during a deal. Prints one JSON object per run and a summary.
//
//   node tests/browser/measure.js [SITE] [RUNS]     (SITE: build/web/site, RUNS: 3)
"use strict";
const path = require("path");
const {PHONE, DESKTOP, launch, startServer, waitFor, press, sleep} = require("./browser.js");

const SITE = path.resolve(process.argv[2] || path.join(__dirname, "../../build/web/site"));
const RUNS = Number(process.argv[3] || 3);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const round = (v, digits = 2) => Math.round(v * 10 ** digits) / 10 ** digits;

async function mark(page, name) {
  return page.evaluate((name) => {
    const entry = performance.getEntriesByName(name)[0];
    return entry ? entry.startTime : null;
  }, name);
}

async function dealTable(page, profile) {
  let s = await waitFor(page, "the menu", (s) => s.scene === "Game" && s.controls.ButtonNewGame, 30000);
  await press(page, profile, s.controls.ButtonNewGame);
  s = await waitFor(page, "start", (s) => s.controls.ButtonNewGameStart);
  await page.evaluate(() => Module.mahjongFrames());  // forget the frames so far
  // The browser's own frame intervals while the deal runs.
  await page.evaluate(() => {
    window.frameGaps = [];
    window.stopGaps = false;
    let last = performance.now();
    const tick = (now) => {
      window.frameGaps.push(now - last);
      last = now;
      if (!window.stopGaps) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await press(page, profile, s.controls.ButtonNewGameStart);
  await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144, 30000);
  const frames = await page.evaluate(() => Module.mahjongFrames());
  // Stopped at once: a page that asks for every frame is never idle.
  const gaps = await page.evaluate(() => (window.stopGaps = true, window.frameGaps.splice(0)));
  return {frames: frames.filter((f) => f[4] === "deal"), gaps};
}

async function run(browser, profile) {
  const server = await startServer(SITE);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(profile);
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  try {
    // First visit: consent, then the service worker keeps the build.
    await page.goto(server.url, {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept, 30000);
    const firstFrameFirstVisit = await mark(page, "mahjong-first-frame");
    await press(page, profile, s.controls.Accept);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(1500);
    const firstVisit = server.sent();

    // A later visit: the answer is stored, the files come from the service worker.
    await page.reload({waitUntil: "load"});
    await waitFor(page, "the splash", (s) => s.scene, 30000);
    const firstFrame = await mark(page, "mahjong-first-frame");
    const deal = await dealTable(page, profile);
    const dealt = await mark(page, "mahjong-dealt");

    // Sitting still on the dealt table.
    await sleep(1500);
    const busy = async () => {
      const {metrics} = await cdp.send("Performance.getMetrics");
      return metrics.find((m) => m.name === "TaskDuration").value;
    };
    const before = await busy();
    const start = Date.now();
    await sleep(10000);
    const idleBusy = (await busy()) - before;
    const idleSeconds = (Date.now() - start) / 1000;
    const work = deal.frames.map((f) => f[2]);
    const gaps = deal.gaps.slice(1, Math.max(2, deal.frames.length));
    return {
      transferBytes: firstVisit.bytes, transferFiles: firstVisit.files,
      firstFrameMsFirstVisit: round(firstFrameFirstVisit, 0), firstFrameMs: round(firstFrame, 0),
      dealtTableMs: round(dealt, 0),
      idleBusyPercent: round(100 * idleBusy / idleSeconds, 3),
      dealFrames: work.length,
      dealWorkMs: {median: round(quantile(work, 0.5)), p99: round(quantile(work, 0.99)),
        max: round(Math.max(...work))},
      dealFrameGapMs: {median: round(quantile(gaps, 0.5)), p99: round(quantile(gaps, 0.99)),
        max: round(Math.max(...gaps))},
    };
  } finally {
    await context.close();
    await server.stop();
  }
}

(async () => {
  const browser = await launch();
  try {
    for (const [name, profile] of [["phone", PHONE], ["desktop", DESKTOP]]) {
      const results = [];
      for (let i = 0; i < RUNS; i++) {
        const r = await run(browser, profile);
        console.log(JSON.stringify({profile: name, ...r}));
        results.push(r);
      }
      const med = (f) => quantile(results.map(f), 0.5);
      console.log(JSON.stringify({
        profile: name, runs: RUNS, summary: {
          transferMB: round(med((r) => r.transferBytes) / 1e6, 3),
          firstFrameMs: med((r) => r.firstFrameMs),
          firstFrameMsFirstVisit: med((r) => r.firstFrameMsFirstVisit),
          dealtTableMs: med((r) => r.dealtTableMs),
          idleBusyPercent: med((r) => r.idleBusyPercent),
          dealWorkP99Ms: med((r) => r.dealWorkMs.p99),
          dealFrameGapP99Ms: med((r) => r.dealFrameGapMs.p99),
        },
      }));
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
