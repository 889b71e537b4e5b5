// Downloaded promotion pictures in the page: a catalogue served from 127.0.0.1 (another
// origin, with CORS headers) names a good picture and a broken one. The good one arrives
// decoded (by the browser's own decoder, or in the frame where the browser has none) and
// shows in the more-games pager; the broken one leaves its log line and a placeholder.
//
//   node --test tests/browser/pictures_test.js    (MAHJONG_WEB_SITE: the built site folder,
//                                                  MAHJONG_WEB_SHOTS: where screenshots go)
//
// The page's own settings name no catalogue; `mahjongTestCatalogue`, set on the page's
// global object before the game starts, is the test-only way to name one.
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const http = require("http");
const path = require("path");
const {test, before, after} = require("node:test");
const {PHONE, launch, startServer, waitFor, press, sleep} = require("./browser.js");
const {solidPng} = require("./png.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
const SHOTS = path.resolve(process.env.MAHJONG_WEB_SHOTS || path.join(__dirname, "../../build/web/shots"));
// Only against a hang: headless Chromium draws in software, slowly on loaded cores.
const WAIT_MS = 120000;
// The good picture's colour, which nothing else in the game has.
const COLOUR = [20, 90, 230];

// A PNG whose header is sound (so the picture check lets it through) and whose data is not.
function brokenPng() {
  const good = solidPng(64, 32, COLOUR);
  const broken = Buffer.from(good);
  const data = broken.indexOf("IDAT") + 4;
  broken.fill(0x55, data, data + 12);
  return broken;
}

// The catalogue service: one row naming the two pictures, and the pictures themselves.
function startCatalogue() {
  const files = {"/good.png": solidPng(800, 400, COLOUR), "/broken.png": brokenPng()};
  const asked = [];
  const server = http.createServer((request, response) => {
    const address = new URL(request.url, "http://127.0.0.1");
    asked.push(address.pathname);
    const headers = {"Access-Control-Allow-Origin": "*", "Cache-Control": "no-store"};
    const base = `http://127.0.0.1:${server.address().port}`;
    if (address.pathname === "/exec") {
      response.writeHead(200, {...headers, "Content-Type": "application/json"});
      response.end(JSON.stringify([{bundleIdentifier: "com.example.mahjong",
        MoreGamesLink: "https://play.example.com/a,https://play.example.com/b",
        moreGamesImageLink: `${base}/good.png,${base}/broken.png`}]));
    } else if (files[address.pathname]) {
      response.writeHead(200, {...headers, "Content-Type": "image/png"});
      response.end(files[address.pathname]);
    } else {
      response.writeHead(404, headers);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: `http://127.0.0.1:${server.address().port}/exec`,
    asked,
    stop: () => new Promise((done) => server.close(() => done())),
  })));
}

// The share of a screenshot's pixels near the good picture's colour.
async function shareOfColour(page, file) {
  const png = await page.screenshot({encoding: "base64"});
  fs.writeFileSync(file, Buffer.from(png, "base64"));
  return page.evaluate(async (data, colour) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, image.width, image.height).data;
    let near = 0, all = 0;
    for (let i = 0; i < pixels.length; i += 4 * 5) {
      all++;
      if (Math.abs(pixels[i] - colour[0]) + Math.abs(pixels[i + 1] - colour[1]) +
          Math.abs(pixels[i + 2] - colour[2]) < 30) near++;
    }
    return near / all;
  }, png, COLOUR);
}

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "mahjong.wasm")), `no web build in ${SITE}`);
  fs.mkdirSync(SHOTS, {recursive: true});
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
});

// Both ways the page decodes: by the browser on a worker of the page, and, where the
// browser has no createImageBitmap, in the game's frame.
for (const [way, noBitmaps] of [["the browser's decoder", false], ["the in-frame decoder", true]]) {
  test(`${way}: a downloaded picture is shown; a broken one is logged`, async () => {
    const site = await startServer(SITE);
    const catalogue = await startCatalogue();
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const lines = [];
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
    try {
      await page.setViewport(PHONE);
      await page.evaluateOnNewDocument((url, noBitmaps) => {
        globalThis.mahjongTestCatalogue = url;
        if (noBitmaps) delete globalThis.createImageBitmap;
        globalThis.mahjongTestTouches = [];
        for (const type of ["touchstart", "touchend", "touchcancel"])
          addEventListener(type, (event) => globalThis.mahjongTestTouches.push(
            `${type} on ${event.target.id || event.target.tagName} at ${Math.round(performance.now())}`), true);
      }, catalogue.url, noBitmaps);
      await page.goto(site.url, {waitUntil: "load"});
      let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept, WAIT_MS);
      await press(page, PHONE, s.controls.Accept);

      // Both pictures fetched and finished: the good one taken, the broken one refused.
      const notShown = (l) => /Promotion picture from .*broken\.png is not shown: PNG decoder: /.test(l);
      const end = Date.now() + WAIT_MS;
      while (Date.now() < end && !lines.some(notShown)) await sleep(100);
      assert.ok(lines.some(notShown), `the broken picture's log line:\n${lines.join("\n")}`);
      assert.ok(catalogue.asked.includes("/good.png"), `the good picture fetched (${catalogue.asked})`);
      const decodes = () => page.evaluate(() => {
        const d = globalThis.mahjongPictureDecodes;
        return d ? {started: d.next - 1, waiting: Object.keys(d.jobs).length} : null;
      });
      if (noBitmaps) {
        assert.equal(await decodes(), null, "nothing given to the browser's decoder");
      } else {
        await page.waitForFunction(() => {
          const d = globalThis.mahjongPictureDecodes;
          return d && d.next === 3 && Object.keys(d.jobs).length === 0;
        }, {timeout: WAIT_MS, polling: 100}).catch(async (e) => {
          assert.fail(`${e.message}: both decoded by the browser (${JSON.stringify(await decodes())})`);
        });
      }
      assert.ok(!lines.some((l) => /good\.png is not shown/.test(l)), "the good picture is taken");

      // The pager shows the good picture first.
      s = await waitFor(page, "the menu's our-games control", (s) => s.controls.ButtonOurGames, WAIT_MS);
      await press(page, PHONE, s.controls.ButtonOurGames);
      await waitFor(page, "the pager", (s) => s.controls.PagerOpen, WAIT_MS);
      await sleep(1000);  // the pager's opening slide
      const shot = path.join(SHOTS, `pictures-pager${noBitmaps ? "-in-frame" : ""}.png`);
      const share = await shareOfColour(page, shot);
      assert.ok(share > 0.05, `the downloaded picture shows in the pager (${share})`);
      assert.deepEqual(lines.filter((l) => l.startsWith("pageerror")), [], "no script error");
    } catch (e) {
      // What the page saw: the frame loop's next callback, the touches and where they landed,
      // and the page's own line (a lost graphics context shows there).
      const probe = await page.evaluate(() => ({loop: Module.mahjongState().loop,
        touches: globalThis.mahjongTestTouches, consentHidden: document.getElementById("consent").hidden,
        pageLine: document.getElementById("line").textContent,
        visibility: document.visibilityState})).catch((x) => String(x));
      e.message += `\nthe page: ${JSON.stringify(probe)}\n${lines.join("\n")}`;
      throw e;
    } finally {
      await context.close();
      await catalogue.stop();
      await site.stop();
    }
  });
}
