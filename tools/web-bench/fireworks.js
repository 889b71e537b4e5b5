#!/usr/bin/env node
// The main thread's busy share while the result window's fireworks fly after a victory, in
// Debian's headless Chromium with a GPU process on SwiftShader compositing the page (as
// bench.js measures the still table): 1280x720, muted, a solvable deal played out with the
// Win hint, the main thread's TaskDuration (and its CPU time, ThreadTime) over 20 s from a
// second after the window showed.
//
//   node tools/web-bench/fireworks.js SITE_DIR
"use strict";
const path = require("path");
const fs = require("fs");
const os = require("os");
const ROOT = path.resolve(__dirname, "../..");
const BT = path.join(ROOT, "tests/browser");
const puppeteer = require(require.resolve("puppeteer-core", {paths: [BT]}));
const {DESKTOP, startServer, waitFor, press, sleep, state} = require(path.join(BT, "browser.js"));
const {waitConsent} = require(path.join(__dirname, "bench.js"));
(async () => {
  const site = process.argv[2];
  const server = await startServer(site);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mahjong-chromium-"));
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-quic", `--user-data-dir=${userDataDir}`,
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.MAHJONG_CHROMIUM || "/usr/bin/chromium", headless: true, args, userDataDir,
    ignoreDefaultArgs: ["--enable-automation"], protocolTimeout: 180000});
  try {
    const page = await browser.newPage();
    await page.setViewport(DESKTOP);
    const cdp = await page.createCDPSession();
    await cdp.send("Performance.enable");
    await page.goto(server.url, {waitUntil: "domcontentloaded"});
    if (await waitConsent(page) === "page") {
      await page.click("#consent-accept").catch(() => {});
    } else {
      const s = await state(page);
      await press(page, DESKTOP, s.controls.Accept);
    }
    let s;
    for (let i = 0; i < 600; i++) {
      s = await state(page).catch(() => null);
      if (s && s.scene === "Game" && s.controls.ButtonNewGame) break;
      if (s && s.controls && s.controls.Accept) await press(page, DESKTOP, s.controls.Accept);
      await sleep(200);
    }
    await press(page, DESKTOP, s.controls.ToggleSound);
    s = await waitFor(page, "sound off", (s) => s.controls.ToggleSound && !s.controls.ToggleSound.on);
    await press(page, DESKTOP, s.controls.ButtonNewGame);
    s = await waitFor(page, "start", (s) => s.controls.ButtonNewGameStart);
    if (!s.controls.ToggleSolvable.on) await press(page, DESKTOP, s.controls.ToggleSolvable);
    await press(page, DESKTOP, s.controls.ButtonNewGameStart);
    await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144, 120000);
    for (let i = 0; i < 90; i++) {
      s = await state(page);
      if (s.result) break;
      await page.keyboard.press("w");
      s = await waitFor(page, "a winning pair", (s) => s.result || s.tilesOnScreen.filter((t) => t.clip === "Hover").length >= 2, 20000);
      if (s.result) break;
      const [a, b] = s.tilesOnScreen.filter((t) => t.clip === "Hover");
      const tiles = s.tiles;
      await page.mouse.click(a.cx, a.cy);
      await page.mouse.click(b.cx, b.cy);
      await waitFor(page, "the pair taken", (q) => q.tiles < tiles || q.result, 20000);
    }
    s = await waitFor(page, "the result window", (s) => s.resultHeader, 60000);
    await page.mouse.move(5, 700);
    await sleep(1000);
    // TaskDuration is the wall time of the main thread's tasks (a loaded machine that takes
    // the core away stretches it); ThreadTime is the CPU time the main thread used.
    const metric = async (name) => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name).value;
    const busy = () => metric("TaskDuration");
    const frames = () => page.evaluate(() => new Promise((r) => { let n = 0; const t0 = performance.now(); const f = () => { n++; if (performance.now() - t0 < 1000) requestAnimationFrame(f); else r(n); }; requestAnimationFrame(f); }));
    const b0 = await busy(); const c0 = await metric("ThreadTime"); const t0 = Date.now();
    await sleep(20000);
    const seconds = (Date.now() - t0) / 1000;
    const pct = 100 * ((await busy()) - b0) / seconds;
    const cpu = 100 * ((await metric("ThreadTime")) - c0) / seconds;
    const fps = await frames();
    console.log(JSON.stringify({header: s.resultHeader, mainThreadBusyPercent: pct, mainThreadCpuPercent: cpu, rafPerSecond: fps}));
  } finally {
    await browser.close();
    server.stop();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
})().catch((e) => { console.error(e); process.exit(1); });
