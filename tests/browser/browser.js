// What the browser tests and the measurements share: headless Chromium started the safe
// way, the page served from 127.0.0.1, and small helpers that read the game's own state.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const {serve} = require("../../tools/web-serve/serve.js");

const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const DESKTOP = {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false};

// Chromium from $MAHJONG_CHROMIUM, else the first chromium on PATH.
function findChromium() {
  const named = process.env.MAHJONG_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
      }
    }
  throw new Error("no chromium found: install Debian's chromium or set MAHJONG_CHROMIUM");
}

// `extraArgs`: more of Chromium's switches (e.g. to turn WebGL off).
async function launch(extraArgs = []) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "mahjong-chromium-"));
  // puppeteer adds --headless=new itself.
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${userDataDir}`,
    // WebGL on the CPU, since --disable-gpu leaves no other.
    "--enable-unsafe-swiftshader", ...extraArgs];
  // The sandbox cannot start as root; it is only dropped then.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, userDataDir,
    ignoreDefaultArgs: ["--enable-automation"], protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}

// Serves the site folder on 127.0.0.1 at a free port; resolves to {url, stop()}.
function startServer(site, port = 0) {
  return new Promise((resolve, reject) => {
    const log = console.log;
    console.log = () => {};
    const server = serve({dir: site, host: "127.0.0.1", port});
    server.on("error", reject);
    server.on("listening", () => {
      console.log = log;
      const sockets = new Set();
      server.on("connection", (s) => {
        sockets.add(s);
        s.on("close", () => sockets.delete(s));
      });
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        port: server.address().port,
        sent: () => ({bytes: server.bytesSent, files: server.filesSent}),
        stop: () => new Promise((done) => {
          for (const s of sockets) s.destroy();
          server.close(() => done());
        }),
      });
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's own description of the screen (places in CSS pixels), or null before it runs.
function state(page) {
  return page.evaluate(() =>
    window.Module && Module.mahjongState ? Module.mahjongState() : null);
}

// Waits until test(state) holds; fails with the last state seen.
async function waitFor(page, what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    try {
      last = await state(page);
    } catch (e) {
      last = null;  // the page is between two documents
    }
    if (last && test(last)) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last).slice(0, 400)}`);
}

// A touch on a phone, a click elsewhere, at the middle of a control or tile.
async function press(page, profile, place) {
  if (profile.hasTouch) await page.touchscreen.tap(place.cx, place.cy);
  else await page.mouse.click(place.cx, place.cy);
}

// Two free tiles that match, from the game's own list of what lies on the table.
function freePair(s) {
  const byKey = new Map();
  for (const t of s.tilesOnScreen.filter((t) => t.free)) {
    if (byKey.has(t.key)) return [byKey.get(t.key), t];
    byKey.set(t.key, t);
  }
  return null;
}

module.exports = {PHONE, DESKTOP, launch, startServer, state, waitFor, press, sleep, freePair};
