// The web game's sizes as a finger and an eye meet them, from the game's own description of
// the screen (places in CSS pixels): on an upright phone (390x844) the table turned a quarter
// with tiles of at least 34x44 for every layout, every control at least 44x44 and 8 apart,
// a pair taken by taps on the turned table; the phone turned on its side and a desktop
// window keep the same minimums.
//
//   node --test tests/browser/layout_test.js   (MAHJONG_WEB_SITE: the built site folder,
//                                               MAHJONG_WEB_SHOTS: where screenshots go)
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const {test, before, after} = require("node:test");
const {PHONE, DESKTOP, launch, startServer, state, waitFor, press, sleep} = require("./browser.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
const SHOTS = path.resolve(process.env.MAHJONG_WEB_SHOTS || path.join(__dirname, "../../build/web/shots"));
const DEAL_WAIT_MS = 120000;  // a deal is drawn frame by frame in software: only against a hang
const SIDEWAYS = {...PHONE, width: PHONE.height, height: PHONE.width};

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "mahjong.wasm")), `no web build in ${SITE}`);
  fs.mkdirSync(SHOTS, {recursive: true});
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
});

// Every control shown is at least 44x44 CSS pixels and at least 8 from every other, and its
// caption at least 12.
function checkControls(s, where) {
  const shown = Object.entries(s.controls);
  assert.ok(shown.length > 0, `${where}: controls on screen`);
  for (const [name, c] of shown) {
    assert.ok(c.w >= 44 && c.h >= 44, `${where}: ${name} is ${c.w}x${c.h}`);
    if (c.caption !== undefined) assert.ok(c.caption >= 12, `${where}: ${name}'s caption ${c.caption}`);
  }
  // Whole pixels: two controls 8 apart may be reported 7 apart after rounding. The overlay's
  // controls ("Hud...") lie under a window's, apart from them.
  const overlay = (name) => name.startsWith("Hud");
  for (let i = 0; i < shown.length; i++)
    for (let j = i + 1; j < shown.length; j++) {
      const [an, a] = shown[i], [bn, b] = shown[j];
      if (overlay(an) !== overlay(bn)) continue;
      const gap = Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h));
      assert.ok(gap >= 7, `${where}: ${an} and ${bn} are ${gap} apart`);
    }
}

// The tiles' sizes and how much of the screen's height the table covers.
function tableFigures(s, profile) {
  const tiles = s.tilesOnScreen;
  const short = Math.min(...tiles.map((t) => Math.min(t.w, t.h)));
  const long = Math.min(...tiles.map((t) => Math.max(t.w, t.h)));
  const top = Math.min(...tiles.map((t) => t.y)), bottom = Math.max(...tiles.map((t) => t.y + t.h));
  return {short, long, heightShare: (bottom - top) / profile.height};
}

async function openPage(profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(profile);
  return {context, page};
}

// The menu may open with an ad in front of it (a video of 5 s): its controls are a finger's
// size too, and it is closed as soon as it can be; past its time the menu is in front.
async function passAd(page, profile) {
  const end = Date.now() + 8000;
  let s = await state(page);
  while (Date.now() < end) {
    for (const [name, c] of Object.entries(s.controls).filter(([n]) => n.startsWith("Ad")))
      assert.ok(c.w >= 44 && c.h >= 44, `the ad's ${name} is ${c.w}x${c.h}`);
    const close = s.controls.AdClose || s.controls.AdSkip;
    if (close) await press(page, profile, close);
    await sleep(250);
    s = await state(page);
  }
  return s;
}

async function dealt(page, id) {
  await page.evaluate((want) => { location.hash = "#deal=" + want; }, id);
  return waitFor(page, `deal ${id}`, (s) => s.deal === id && s.phase === "play" && s.tiles === 144,
    DEAL_WAIT_MS);
}

test("an upright phone: the turned table's tiles, every control, a pair by taps, turning sideways", async (t) => {
  const server = await startServer(SITE);
  const {context, page} = await openPage(PHONE);
  try {
    await page.goto(server.url, {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    checkControls(s, "consent");
    await press(page, PHONE, s.controls.Accept);
    s = await waitFor(page, "the menu", (s) => s.scene === "Game" && s.controls.ButtonNewGame);
    await sleep(300);
    s = await state(page);
    checkControls(s, "menu");
    await page.screenshot({path: path.join(SHOTS, "phone-menu.png")});
    await press(page, PHONE, s.controls.ButtonNewGame);
    s = await waitFor(page, "the new-game page", (s) => s.controls.ButtonNewGameStart);
    checkControls(s, "new-game page");
    await page.screenshot({path: path.join(SHOTS, "phone-new-game.png")});

    for (let layout = 0; layout < 6; layout++) {
      s = await dealt(page, `${layout}-N-1`);
      checkControls(s, `the overlay over layout ${layout}`);
      const f = tableFigures(s, PHONE);
      t.diagnostic(`layout ${layout}: tiles ${f.short}x${f.long}, ${Math.round(f.heightShare * 100)} % of the height`);
      assert.ok(f.short >= 34 && f.long >= 44, `layout ${layout}: ${JSON.stringify(f)}`);
      if (layout !== 2 && layout !== 4) assert.ok(f.heightShare >= 0.6, `layout ${layout}: ${JSON.stringify(f)}`);
      if (layout === 0) await page.screenshot({path: path.join(SHOTS, "phone-table.png")});
    }

    // Two taps on the turned table take a pair; the first one's selection outlives a turn of
    // the phone.
    const byKey = new Map();
    let pair = null;
    for (const tile of s.tilesOnScreen.filter((t) => t.free)) {
      if (byKey.has(tile.key)) { pair = [byKey.get(tile.key), tile]; break; }
      byKey.set(tile.key, tile);
    }
    assert.ok(pair, "a dealt table has a takeable pair");
    await press(page, PHONE, pair[0]);
    s = await waitFor(page, "the first tile selected",
      (s) => s.tilesOnScreen.some((t) => t.id === pair[0].id && t.clip === "Selected"));
    await page.setViewport(SIDEWAYS);
    s = await waitFor(page, "the table sideways",
      (s) => s.tilesOnScreen.length === 144 && !(s.tilesOnScreen[0].w > s.tilesOnScreen[0].h));
    checkControls(s, "sideways");
    const sideways = tableFigures(s, SIDEWAYS);
    t.diagnostic(`sideways: tiles ${sideways.short}x${sideways.long}`);
    await page.screenshot({path: path.join(SHOTS, "phone-sideways.png")});
    await page.setViewport(PHONE);
    s = await waitFor(page, "upright again", (s) => s.tilesOnScreen[0] && s.tilesOnScreen[0].w > s.tilesOnScreen[0].h);
    assert.equal(s.deal, "5-N-1");
    assert.ok(s.tilesOnScreen.some((t) => t.id === pair[0].id && t.clip === "Selected"), "still selected");
    const second = s.tilesOnScreen.find((t) => t.id === pair[1].id);
    await press(page, PHONE, second);
    s = await waitFor(page, "the pair taken", (s) => s.tiles === 142);
    assert.deepEqual(s.removed[0].slice().sort(), [pair[0].id, pair[1].id].sort());

    // The menu sideways: two columns, nothing smaller.
    await page.setViewport(SIDEWAYS);
    await sleep(300);
    s = await state(page);
    await press(page, SIDEWAYS, s.controls.HudMenu);
    s = await passAd(page, SIDEWAYS);
    s = await waitFor(page, "the menu sideways", (s) => s.controls.ButtonNewGame && s.controls.ButtonResume);
    checkControls(s, "menu sideways");
    await page.screenshot({path: path.join(SHOTS, "phone-sideways-menu.png")});
  } finally {
    await server.stop();
    await context.close();
  }
});

test("a desktop window keeps every control a finger's size", async () => {
  const server = await startServer(SITE);
  const {context, page} = await openPage(DESKTOP);
  try {
    await page.goto(server.url + "#deal=1-N-7", {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    checkControls(s, "consent");
    await press(page, DESKTOP, s.controls.Accept);
    s = await waitFor(page, "the deal", (s) => s.deal === "1-N-7" && s.phase === "play", DEAL_WAIT_MS);
    checkControls(s, "overlay");
    await press(page, DESKTOP, s.controls.HudMenu);
    s = await waitFor(page, "the menu", (s) => s.controls.ButtonNewGame);
    checkControls(s, "menu");
    await page.screenshot({path: path.join(SHOTS, "desktop-menu.png")});
  } finally {
    await server.stop();
    await context.close();
  }
});
