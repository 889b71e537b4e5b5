// The pictures the page hands the game (the browser's decode of the build's WebP strips)
// against the game's own PNGs: the faces within the stated bound of a near-lossless step
// (peak signal-to-noise ratio at least 48 dB, root-mean-square error at most 1/255, no
// channel of a pixel off by more than 4/255), the icons exactly; and the page's own icons (the
// browser's and the installed app's, palettes) within 45 dB of theirs, alpha counted in.
//
//   node --test tests/browser/faces_test.js    (MAHJONG_WEB_SITE: the built site folder)
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const {test, before, after} = require("node:test");
const {PHONE, launch, startServer} = require("./browser.js");
const {readRgbaPng} = require("./png.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
const ASSETS = path.resolve(__dirname, "../../assets");
const BOUND = {psnr: 48, rms: 1, largest: 4};
const STRIPS_BUILT = fs.existsSync(path.join(SITE, "pictures"));

let browser, server;

before(async () => {
  if (!STRIPS_BUILT) return;
  browser = await launch();
  server = await startServer(SITE);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// The page, once it has handed the game its pictures; `withoutWorker`: as in a browser whose
// workers have no OffscreenCanvas, which decodes on the main thread.
async function openPage(withoutWorker) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  if (withoutWorker) await page.evaluateOnNewDocument(() => delete globalThis.OffscreenCanvas);
  page.lines = [];
  page.on("console", (m) => page.lines.push(m.text()));
  await page.goto(server.url, {waitUntil: "domcontentloaded"});
  await page.waitForFunction(() => window.Module && Module.pagePictures, {timeout: 120000});
  return page;
}

// The file the game reads for a picture: its size and RGBA pixels.
async function given(page, name) {
  const base64 = await page.evaluate((name) => {
    const bytes = Module.pagePictures.read(name);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, name);
  const file = Buffer.from(base64, "base64");
  assert.equal(file.toString("latin1", 0, 4), "RGBA", name);
  return {width: file.readUInt32LE(4), height: file.readUInt32LE(8), rgba: file.subarray(12)};
}

function difference(a, b) {
  let squares = 0, largest = 0;
  for (let i = 0; i < a.length; i++) {
    const d = Math.abs(a[i] - b[i]);
    squares += d * d;
    largest = Math.max(largest, d);
  }
  const rms = Math.sqrt(squares / a.length);
  return {rms, largest, psnr: rms === 0 ? Infinity : 20 * Math.log10(255 / rms)};
}

async function checkPictures(page) {
  const strips = await page.evaluate(() => Module.pagePictures.strips);
  const names = strips.flatMap((s) => s.names);
  const onDisk = (dir) => fs.readdirSync(path.join(ASSETS, dir)).map((f) => `${dir}/${f.replace(/\.png$/, "")}`);
  assert.deepEqual(names.filter((n) => n.startsWith("Tiles/")).sort(), onDisk("Tiles").sort());
  assert.deepEqual(names.filter((n) => n.startsWith("icons/")).sort(), onDisk("icons").sort());
  let worst = null;
  for (const strip of strips)
    for (const name of strip.names) {
      const original = readRgbaPng(fs.readFileSync(path.join(ASSETS, name + ".png")));
      const sent = await given(page, name);
      assert.equal(sent.width, original.width, name);
      assert.equal(sent.height, original.height, name);
      const d = difference(sent.rgba, original.rgba);
      if (name.startsWith("Tiles/")) {
        if (!worst || d.psnr < worst.psnr) worst = {name, ...d};
        assert.ok(d.psnr >= BOUND.psnr && d.rms <= BOUND.rms && d.largest <= BOUND.largest,
          `${name}: ${d.psnr.toFixed(1)} dB, RMS ${d.rms.toFixed(2)}/255, largest ${d.largest}/255`);
      } else {
        assert.equal(d.largest, 0, `${name} is not the same pixels`);
      }
    }
  console.log(`worst face ${worst.name}: ${worst.psnr.toFixed(1)} dB, RMS ${worst.rms.toFixed(2)}/255, ` +
    `largest difference ${worst.largest}/255`);
}

for (const [how, withoutWorker] of [["decoded on a worker", false], ["decoded on the main thread", true]])
  test(`every face and icon the game reads comes from the page, within the bound (${how})`,
    {skip: !STRIPS_BUILT && "the build sent the pictures as PNGs (no cwebp or PIL)"}, async () => {
      const page = await openPage(withoutWorker);
      const onMainThread = page.lines.filter((l) => /decoded on the main thread/.test(l)).length;
      const strips = await page.evaluate(() => Module.pagePictures.strips.length);
      assert.equal(onMainThread, withoutWorker ? strips : 0, page.lines.join("\n"));
      await checkPictures(page);
      await page.close();
    });

// Colours weighted by their alpha, and the alpha: what a picture looks like over any ground.
function premultiplied(rgba) {
  const out = new Float64Array(rgba.length);
  for (let i = 0; i < rgba.length; i += 4) {
    for (let c = 0; c < 3; c++) out[i + c] = rgba[i + c] * rgba[i + 3] / 255;
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

test("the page's icons are within 45 dB of the originals", async () => {
  const pageDir = path.resolve(__dirname, "../../src/platform/web/page");
  for (const name of ["icon-192.png", "icon-512.png"]) {
    const original = readRgbaPng(fs.readFileSync(path.join(pageDir, name)));
    const sent = readRgbaPng(fs.readFileSync(path.join(SITE, name)));
    assert.equal(sent.width, original.width, name);
    const d = difference(premultiplied(sent.rgba), premultiplied(original.rgba));
    assert.ok(d.psnr >= 45 && d.rms <= 1.5, `${name}: ${d.psnr.toFixed(1)} dB, RMS ${d.rms.toFixed(2)}/255`);
  }
});
