#!/usr/bin/env node
// The web game's byte budgets and its cost on a still table, beside a bare SDL2 page built
// with the same emscripten and libraries in the same run, in Debian's headless Chromium.
//
//   node tools/web-bench/bench.js [--site DIR] [--runs N] [--out FILE] [--lighthouse]
//
// Each run is a first visit on a phone's screen (390x844, scale 3, touch) in a fresh
// profile: the consent prompt answered and a table dealt as soon as each shows.
// - Byte budgets, under the network throttled as Lighthouse's mobile preset has it (1.6
//   Mbit/s, 150 ms): the bytes on the wire (as the server sent them, gzip where the browser
//   takes it) until the consent prompt is painted (the page's own prompt: its first paint;
//   the game's: its first frame), until the dealt table's first frame (it takes touches
//   from then on), and in all once the page has settled (music and the service worker's
//   copies included).
// - Times from navigation to the prompt and to the playable table, throttled to 9 Mbit/s
//   and 60 ms round trips.
// - The main thread's busy share over 10 s on the still dealt table (nothing selected, the
//   clock's second running), music on and muted, with a GPU process compositing the page
//   (SwiftShader, as a phone composites on its GPU); the main thread's long tasks (over
//   50 ms) after the first screen.
// --lighthouse also runs Lighthouse 12's mobile audit (applied throttling) on a copy of the
// site without its service worker (its fetches would escape the throttling).
// Medians go to stdout as JSON, each run to stderr; --out writes the medians to a file.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.resolve(__dirname, "../..");
const BROWSER_TESTS = path.join(ROOT, "tests/browser");
const puppeteer = require(require.resolve("puppeteer-core", {paths: [BROWSER_TESTS]}));
const {serve} = require(path.join(ROOT, "tools/web-serve/serve.js"));
const {PHONE, waitFor, press, sleep, state} = require(path.join(BROWSER_TESTS, "browser.js"));

function parseArgs(argv) {
  const o = {site: path.join(ROOT, "build/web/site"), runs: 3, out: null, lighthouse: false};
  for (let i = 2; i < argv.length; i++) {
    if (argv[i] === "--site") o.site = path.resolve(argv[++i]);
    else if (argv[i] === "--runs") o.runs = Number(argv[++i]);
    else if (argv[i] === "--out") o.out = path.resolve(argv[++i]);
    else if (argv[i] === "--lighthouse") o.lighthouse = true;
    else throw new Error("usage: bench.js [--site DIR] [--runs N] [--out FILE] [--lighthouse]");
  }
  return o;
}

const median = (values) => {
  const v = values.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  return v.length ? v[Math.floor((v.length - 1) / 2)] : null;
};
const round = (v, digits = 1) => v === null ? null : Math.round(v * 10 ** digits) / 10 ** digits;

// The bare page: one window, a renderer, a clear and a rectangle drawn in the browser's frame
// callback, as emscripten's own SDL2 examples do. Built with the game's SDL2 from the cache.
function buildBarePage(dir) {
  const prefix = childProcess.execFileSync(path.join(ROOT, "tools/build-wasm-deps.sh"),
    {encoding: "utf8", stdio: ["ignore", "pipe", "ignore"]}).trim().split("\n").pop();
  fs.mkdirSync(dir, {recursive: true});
  const source = path.join(dir, "bare.c");
  fs.writeFileSync(source, `#include <SDL.h>
#include <emscripten.h>
static SDL_Renderer* renderer;
static void frame(void) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {}
  SDL_SetRenderDrawColor(renderer, 15, 58, 43, 255);
  SDL_RenderClear(renderer);
  SDL_Rect r = {40, 40, 200, 120};
  SDL_SetRenderDrawColor(renderer, 240, 232, 200, 255);
  SDL_RenderFillRect(renderer, &r);
  SDL_RenderPresent(renderer);
}
int main(void) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 390, 844, SDL_WINDOW_ALLOW_HIGHDPI);
  renderer = SDL_CreateRenderer(w, -1, 0);
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
`);
  fs.writeFileSync(path.join(dir, "index.html"), `<!doctype html><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<canvas id="canvas" style="width:100vw;height:100vh;display:block"></canvas>
<script>var Module = {canvas: document.getElementById("canvas")};</script>
<script src="bare.js" async></script>
`);
  childProcess.execFileSync("emcc", [source, "-Oz", "-flto", "-o", path.join(dir, "bare.js"),
    `-I${prefix}/include/SDL2`, `-L${prefix}/lib`, "-lSDL2", "-sENVIRONMENT=web",
    "-sMIN_WEBGL_VERSION=1"], {env: {...process.env, NODE_PATH: "/usr/share/nodejs"},
    stdio: ["ignore", "ignore", "inherit"]});
  for (const name of ["bare.js", "bare.wasm", "index.html"])
    fs.writeFileSync(path.join(dir, name + ".gz"),
      require("zlib").gzipSync(fs.readFileSync(path.join(dir, name)), {level: 9}));
  return dir;
}

// Serves DIR with the project's server; `sent` holds the body bytes sent per path, as sent
// (compressed where they were), for the runs that read them.
function startServer(dir) {
  return new Promise((resolve) => {
    const log = console.log;
    console.log = () => {};
    const server = serve({dir, host: "127.0.0.1", port: 0});
    const sent = new Map();
    const counted = {bytes: 0};
    server.on("sent", (url, bytes) => {
      sent.set((url || "/").split("?")[0], bytes);
      counted.bytes += bytes;
    });
    server.on("listening", () => {
      console.log = log;
      resolve({url: `http://127.0.0.1:${server.address().port}/`, sent, counted,
        stop: () => new Promise((done) => server.close(done))});
    });
  });
}

async function launchChromium(userDataDir) {
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-quic", `--user-data-dir=${userDataDir}`,
    // A GPU process on SwiftShader: the page is composited off the main thread.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const chromium = process.env.MAHJONG_CHROMIUM || "/usr/bin/chromium";
  return puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir,
    ignoreDefaultArgs: ["--enable-automation"], protocolTimeout: 180000});
}

// Every response with the time its bytes arrived. Chromium's throttling leaves the bodies
// out of its own byte counts, so the bytes are the server's (as sent, compressed where they
// were) and the browser tells how much of each had arrived when (its decoded counts). A
// response from the browser's cache (the page's icon asked for again each time the address
// changes, a revalidation answered "not modified") cost no bodies on the wire.
function recordBytes(cdp, sent) {
  const started = Date.now();
  const requests = new Map();
  const request = (id) => {
    if (!requests.has(id))
      requests.set(id, {url: null, decoded: [], finishedAt: null, total: 0, cached: false});
    return requests.get(id);
  };
  cdp.on("Network.requestWillBeSent", (e) => (request(e.requestId).url = e.request.url));
  cdp.on("Network.requestServedFromCache", (e) => (request(e.requestId).cached = true));
  cdp.on("Network.responseReceived", (e) => {
    const r = e.response;
    if (r.fromDiskCache || r.fromServiceWorker || r.fromPrefetchCache) request(e.requestId).cached = true;
  });
  // A revalidation shows as the kept response; the status on the wire tells.
  cdp.on("Network.responseReceivedExtraInfo", (e) => {
    if (e.statusCode === 304) request(e.requestId).cached = true;
  });
  cdp.on("Network.dataReceived", (e) => {
    const r = request(e.requestId);
    r.decoded.push({at: Date.now() - started, bytes: e.dataLength});
    r.total += e.dataLength;
  });
  cdp.on("Network.loadingFinished", (e) => (request(e.requestId).finishedAt = Date.now() - started));
  const onWire = (r) => r.cached ? 0 : sent.get(new URL(r.url).pathname) || 0;
  return {
    started,
    // The bytes on the wire up to `ms` after the navigation started.
    upTo(ms) {
      let bytes = 0;
      for (const r of requests.values()) {
        if (!r.url || !r.url.startsWith("http")) continue;
        if (r.finishedAt !== null && r.finishedAt <= ms) bytes += onWire(r);
        else if (r.total > 0) {
          const arrived = r.decoded.filter((c) => c.at <= ms).reduce((a, c) => a + c.bytes, 0);
          bytes += onWire(r) * arrived / r.total;
        }
      }
      return bytes;
    },
    timeline() {
      return [...requests.values()].filter((r) => r.url).map((r) =>
        [r.url.replace(/^.*\//, ""), r.finishedAt, onWire(r)]);
    },
    files() {
      const out = {};
      for (const r of requests.values())
        if (r.url && r.url.startsWith("http") && r.finishedAt !== null) {
          const name = new URL(r.url).pathname.replace(/^.*\//, "") || "index.html";
          out[name] = (out[name] || 0) + onWire(r);
        }
      return out;
    },
  };
}

async function idleBusy(cdp, seconds) {
  const busy = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const before = await busy();
  const start = Date.now();
  await sleep(seconds * 1000);
  return 100 * ((await busy()) - before) / ((Date.now() - start) / 1000);
}

// Lighthouse's mobile preset's network (slow 4G: 1.6 Mbit/s, 150 ms) for the bytes, and
// the faster one (9 Mbit/s, 60 ms) for the times.
const SLOW_4G = {down: 1.6e6, latency: 150};
const FAST = {down: 9e6, latency: 60};

async function newPage(browser, network) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Performance.enable");
  // Through puppeteer's own session: it sets the page's network conditions again on its
  // own, over what another session asked for.
  if (network)
    await page.emulateNetworkConditions({latency: network.latency, download: network.down / 8,
      upload: network.down / 8});
  // Long tasks from the first screen on, seen by the page itself.
  await page.evaluateOnNewDocument(() => {
    window.benchLongTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        window.benchLongTasks.push({at: Math.round(e.startTime), ms: Math.round(e.duration)});
    }).observe({type: "longtask", buffered: true});
  });
  return {context, page, cdp};
}

// The page's own consent prompt (drawn before the code arrives) or the game's.
async function waitConsent(page) {
  const end = Date.now() + 120000;
  while (Date.now() < end) {
    const seen = await page.evaluate(() => {
      const own = document.getElementById("consent");
      if (own && !own.hidden && own.getBoundingClientRect().height > 0) return "page";
      const s = window.Module && Module.mahjongState ? Module.mahjongState() : null;
      return s && s.controls && s.controls.Accept ? "game" : null;
    }).catch(() => null);
    if (seen) return seen;
    await sleep(20);
  }
  throw new Error("no consent prompt");
}

// One first visit: the prompt answered and a table dealt at once. `settle`: then the idle
// figure and the long tasks as well.
async function runGame(browser, server, {muted = false, network = null, settle = true} = {}) {
  const {context, page, cdp} = await newPage(browser, network);
  const url = server.url;
  // Chromium throttles only from a page of the site on: the first navigation goes to a
  // file of the site that the page does not use (and is not counted).
  if (network) await page.goto(url + "manifest.webmanifest");
  const bytes = recordBytes(cdp, server.sent);
  const sentBefore = server.counted.bytes;
  try {
    await page.goto(url, {waitUntil: "domcontentloaded"});
    const drawnBy = await waitConsent(page);
    let consentMs = Date.now() - bytes.started;
    // The page's prompt goes once the game's code has come: then the game asks.
    const tapped = drawnBy === "page" && await page.tap("#consent-accept").then(() => true, () => false);
    if (!tapped) {
      const s = await waitFor(page, "the game's prompt", (s) => s.controls.Accept, 120000);
      await press(page, PHONE, s.controls.Accept);
    }
    let s = await waitFor(page, "the menu", (s) => s.scene === "Game" && s.controls.ButtonNewGame, 120000);
    if (muted) {
      await press(page, PHONE, s.controls.ToggleSound);
      s = await waitFor(page, "sound off", (s) => s.controls.ToggleSound && !s.controls.ToggleSound.on);
    }
    await press(page, PHONE, s.controls.ButtonNewGame);
    s = await waitFor(page, "start", (s) => s.controls.ButtonNewGameStart);
    await press(page, PHONE, s.controls.ButtonNewGameStart);
    await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144,
      120000);
    // The moments as the page saw them: the prompt painted (the page's own: its first
    // paint; the game's: its first frame) and the first frame of the dealt table.
    const seen = await page.evaluate(() => {
      const at = (name) => {
        const e = performance.getEntriesByName(name)[0];
        return e ? performance.timeOrigin + e.startTime : null;
      };
      return {firstFrame: at("mahjong-first-frame"), painted: at("first-contentful-paint"),
        dealt: at("mahjong-dealt"), origin: performance.timeOrigin};
    });
    const consentAt = (drawnBy === "page" ? seen.painted : seen.firstFrame) - bytes.started;
    const playableAt = seen.dealt - bytes.started;
    const firstScreenAt = seen.firstFrame - seen.origin;
    consentMs = Math.round(consentAt);
    const playableMs = Math.round(playableAt);
    if (process.env.BENCH_DEBUG) console.error(JSON.stringify({consentAt, playableAt, requests: bytes.timeline()}));
    const budgets = {consentMs, playableMs, consentKB: bytes.upTo(consentAt) / 1024,
      playableKB: bytes.upTo(playableAt) / 1024};
    // Settled: the music has arrived and the service worker has kept every file.
    await sleep(network ? 20000 : 8000);
    // In all: what the server sent, the service worker's own fetches included.
    budgets.allKB = (server.counted.bytes - sentBefore) / 1024;
    budgets.files = bytes.files();
    if (!settle) return budgets;
    const busy = await idleBusy(cdp, 10);
    const longTasks = (await page.evaluate(() => window.benchLongTasks))
      .filter((t) => t.at >= firstScreenAt);
    return {consentBy: drawnBy, ...budgets, idleBusyPercent: busy, longTasks};
  } finally {
    await context.close();
  }
}

async function runBare(browser, server) {
  const {context, page, cdp} = await newPage(browser, null);
  const bytes = recordBytes(cdp, server.sent);
  const url = server.url;
  try {
    await page.goto(url, {waitUntil: "load"});
    await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 60000});
    const readyMs = Date.now() - bytes.started;
    await sleep(2000);
    const busy = await idleBusy(cdp, 10);
    return {readyMs, allKB: bytes.upTo(Infinity) / 1024, idleBusyPercent: busy};
  } finally {
    await context.close();
  }
}

// A copy of the site whose page registers no service worker: its fetches would escape the
// audit's throttling.
function siteWithoutWorker(site, dir) {
  if (fs.existsSync(dir)) return dir;
  fs.cpSync(site, dir, {recursive: true, preserveTimestamps: true});
  for (const name of ["index.html", "index.html.gz", "index.html.br"]) fs.rmSync(path.join(dir, name), {force: true});
  const html = fs.readFileSync(path.join(site, "index.html"), "utf8")
    .replace(/"serviceWorker" in navigator/, "false");
  fs.writeFileSync(path.join(dir, "index.html"), html);
  fs.writeFileSync(path.join(dir, "index.html.gz"), require("zlib").gzipSync(html, {level: 9}));
  return dir;
}

async function lighthouse(site, work) {
  const bin = path.join(__dirname, "node_modules/.bin/lighthouse");
  if (!fs.existsSync(bin)) return {skipped: "npm install lighthouse@12.2.3 in tools/web-bench"};
  const server = await startServer(siteWithoutWorker(site, path.join(work, "no-worker")));
  try {
    const out = path.join(work, "lighthouse.json");
    // Not execFileSync: the site's server runs in this process and must go on answering.
    await require("util").promisify(childProcess.execFile)(bin, [server.url, "--form-factor=mobile", "--throttling-method=devtools",
      "--only-categories=performance", "--output=json", `--output-path=${out}`, "--quiet",
      `--chrome-path=${process.env.MAHJONG_CHROMIUM || "/usr/bin/chromium"}`,
      "--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader"],
    {timeout: 240000, maxBuffer: 64 << 20});
    const report = JSON.parse(fs.readFileSync(out, "utf8"));
    const a = report.audits;
    const value = (id) => a[id] && a[id].numericValue !== undefined ? Math.round(a[id].numericValue) : null;
    return {firstContentfulPaintMs: value("first-contentful-paint"),
      largestContentfulPaintMs: value("largest-contentful-paint"), interactiveMs: value("interactive"),
      totalBlockingTimeMs: value("total-blocking-time"), transferKB: Math.round(value("total-byte-weight") / 1024),
      // The game's own marks: its first frame (the prompt, or the splash when the page
      // asked already).
      marks: Object.fromEntries(((a["user-timings"] && a["user-timings"].details || {}).items || [])
        .map((i) => [i.name, Math.round(i.startTime)])),
      screenshots: (a["screenshot-thumbnails"] && a["screenshot-thumbnails"].details || {items: []}).items
        .map((i) => Math.round(i.timing))};
  } finally {
    await server.stop();
  }
}

async function main() {
  const options = parseArgs(process.argv);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "mahjong-web-bench-"));
  const bareDir = buildBarePage(path.join(work, "bare"));
  const browser = await launchChromium(path.join(work, "profile"));
  const game = await startServer(options.site);
  // The throttled runs: the service worker's fetches would escape the throttling and fill
  // the cache the page's own requests then find.
  const quiet = await startServer(siteWithoutWorker(options.site, path.join(work, "no-worker")));
  const bare = await startServer(bareDir);
  const result = {site: options.site, runs: options.runs};
  try {
    const on = [], off = [], slow = [], fast = [], bares = [];
    for (let i = 0; i < options.runs; i++) {
      on.push(await runGame(browser, game));
      off.push(await runGame(browser, game, {muted: true}));
      slow.push(await runGame(browser, quiet, {network: SLOW_4G, settle: false}));
      fast.push(await runGame(browser, quiet, {network: FAST, settle: false}));
      bares.push(await runBare(browser, bare));
      console.error(JSON.stringify({run: i, on: on[i], muted: {idleBusyPercent: off[i].idleBusyPercent},
        slow4g: slow[i], fast: fast[i], bare: bares[i]}));
    }
    const m = (list, f, digits) => round(median(list.map(f)), digits);
    result.game = {
      consentBy: on[0].consentBy,
      allKB: m(on, (r) => r.allKB),
      slow4g: {beforeConsentKB: m(slow, (r) => r.consentKB), beforePlayableKB: m(slow, (r) => r.playableKB),
        allKB: m(slow, (r) => r.allKB), consentMs: m(slow, (r) => r.consentMs, 0),
        playableMs: m(slow, (r) => r.playableMs, 0)},
      fast: {beforeConsentKB: m(fast, (r) => r.consentKB), beforePlayableKB: m(fast, (r) => r.playableKB),
        consentMs: m(fast, (r) => r.consentMs, 0), playableMs: m(fast, (r) => r.playableMs, 0)},
      unthrottled: {consentMs: m(on, (r) => r.consentMs, 0), playableMs: m(on, (r) => r.playableMs, 0)},
      idleBusyPercentMusic: m(on, (r) => r.idleBusyPercent, 3),
      idleBusyPercentMuted: m(off, (r) => r.idleBusyPercent, 3),
      longTasksAfterFirstScreen: on.map((r) => r.longTasks), files: slow[0].files,
    };
    result.bare = {allKB: m(bares, (r) => r.allKB), readyMs: m(bares, (r) => r.readyMs, 0),
      idleBusyPercent: m(bares, (r) => r.idleBusyPercent, 3)};
  } finally {
    await browser.close();
    await game.stop();
    await quiet.stop();
    await bare.stop();
  }
  if (options.lighthouse)
    result.lighthouse = await lighthouse(options.site, work).catch((e) => ({error: String(e.message || e)}));
  const text = JSON.stringify(result, null, 2);
  console.log(text);
  if (options.out) fs.writeFileSync(options.out, text + "\n");
  fs.rmSync(work, {recursive: true, force: true});
}

if (require.main === module)
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
module.exports = {runGame, runBare, startServer, launchChromium, waitConsent, SLOW_4G, FAST};
