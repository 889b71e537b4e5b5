// The game without seeing the picture: every control and every free tile has a page button
// named by its caption or face, at its place, pressed as a screen reader or the keyboard
// presses it; what a window or an ad covers has none; the counts are read out.
//
//   node --test tests/browser/access_test.js    (MAHJONG_WEB_SITE: the built site folder)
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const {test, before, after} = require("node:test");
const {PHONE, launch, startServer, state, waitFor, sleep} = require("./browser.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
// Only against a hang: headless Chromium deals in software, slowly on loaded cores.
const DEAL_WAIT_MS = 120000;

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "mahjong.wasm")), `no web build in ${SITE}`);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
});

// The page's buttons as a screen reader lists them: name, role, state and place.
function pageButtons(page, group) {
  return page.evaluate((group) => {
    const list = document.querySelector(`#access [aria-label="${group}"]`);
    return [...list.querySelectorAll("button")].map((b) => {
      const r = b.getBoundingClientRect();
      return {key: b.dataset.key, name: b.textContent, role: b.getAttribute("role"),
        pressed: b.getAttribute("aria-pressed"), x: r.x, y: r.y, w: r.width, h: r.height};
    });
  }, group);
}

// Presses the page button of that key the way assistive technology does: a click on the
// element itself, not a touch on the canvas under it.
async function pressButton(page, group, key) {
  const pressed = await page.evaluate((group, key) => {
    const list = document.querySelector(`#access [aria-label="${group}"]`);
    const button = [...list.querySelectorAll("button")].find((b) => b.dataset.key === key);
    if (!button) return false;
    button.click();
    return true;
  }, group, key);
  assert.ok(pressed, `a page button for ${key}`);
}

// Waits until the page's buttons show what the game's screen description shows.
async function buttonsInStep(page, what, test) {
  const end = Date.now() + 20000;
  let buttons;
  while (Date.now() < end) {
    buttons = {controls: await pageButtons(page, "Game controls"),
      tiles: await pageButtons(page, "Free tiles")};
    if (test(buttons)) return buttons;
    await sleep(50);
  }
  throw new Error(`page buttons never showed ${what}: ${JSON.stringify(buttons).slice(0, 400)}`);
}

const hasControl = (name) => (b) => b.controls.some((c) => c.key === name);

test("a game played through the page's own buttons", async () => {
  const server = await startServer(SITE);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport(PHONE);
    await page.goto(server.url, {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    let buttons = await buttonsInStep(page, "the consent prompt", hasControl("Accept"));
    // Each control's button is named by its caption and lies where the control is drawn.
    for (const [name, c] of Object.entries(s.controls).filter(([, c]) => c.reachable)) {
      const b = buttons.controls.find((b) => b.key === name);
      assert.ok(b, `a button for ${name}`);
      assert.ok(b.name.trim().length > 0, `${name} has a name`);
      if (c.text) assert.equal(b.name, c.text);
      for (const side of ["x", "y", "w", "h"]) assert.ok(Math.abs(b[side] - c[side]) <= 1, `${name}.${side}`);
    }

    // The keyboard reaches it: Tab to the button, Enter presses it.
    await page.evaluate(() => {
      const list = document.querySelector('#access [aria-label="Game controls"]');
      [...list.querySelectorAll("button")].find((b) => b.dataset.key === "Accept").focus();
    });
    await page.keyboard.press("Enter");
    s = await waitFor(page, "the menu", (s) => s.controls.ButtonNewGame && !s.controls.Accept, 20000);

    // What a window or an ad lies in front of has no button, though the screen lists it.
    s = await waitFor(page, "the menu's controls within reach",
      (s) => s.controls.ButtonNewGame && s.controls.ButtonNewGame.reachable, 30000);
    await buttonsInStep(page, "the menu", hasControl("ButtonNewGame"));
    await pressButton(page, "Game controls", "ButtonNewGame");
    await waitFor(page, "the start control", (s) => s.controls.ButtonNewGameStart &&
      s.controls.ButtonNewGameStart.reachable);
    await buttonsInStep(page, "the start control", hasControl("ButtonNewGameStart"));
    await pressButton(page, "Game controls", "ButtonNewGameStart");
    s = await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tiles === 144 &&
      s.menu === "hidden", DEAL_WAIT_MS);
    const covered = Object.entries(s.controls).filter(([, c]) => !c.reachable).map(([n]) => n);

    // The free tiles, named by their faces; two of one face taken by their buttons.
    buttons = await buttonsInStep(page, "the free tiles", (b) => b.tiles.length > 0);
    const free = s.tilesOnScreen.filter((t) => t.reachable);
    assert.deepEqual(buttons.tiles.map((b) => b.key).sort(), free.map((t) => "tile" + t.id).sort());
    for (const t of free) {
      const b = buttons.tiles.find((b) => b.key === "tile" + t.id);
      assert.equal(b.name, t.face);
      assert.match(b.name, /^(Stones|Bamboo|Symbols) [1-9]$|^\w+ (Wind|Dragon|Flower|Season)$/);
    }
    for (const name of covered) assert.ok(!buttons.controls.some((b) => b.key === name), name);
    const byKey = new Map();
    let pair = null;
    for (const t of free) {
      if (byKey.has(t.key)) { pair = [byKey.get(t.key), t]; break; }
      byKey.set(t.key, t);
    }
    assert.ok(pair, "a dealt table has a takeable pair");
    await pressButton(page, "Free tiles", "tile" + pair[0].id);
    s = await waitFor(page, "the first tile selected", (s) => s.selected === pair[0].id);
    await buttonsInStep(page, "the selection", (b) =>
      b.tiles.some((t) => t.key === "tile" + pair[0].id && t.pressed === "true"));
    await pressButton(page, "Free tiles", "tile" + pair[1].id);
    s = await waitFor(page, "the pair taken", (s) => s.tiles === 142);

    // The counts are read out; the clock is not.
    const spoken = await page.waitForFunction(() => {
      const text = document.getElementById("announce").textContent;
      return /142 tiles left/.test(text) && text;
    }, {timeout: 20000});
    const text = await spoken.jsonValue();
    assert.equal(await page.$eval("#announce", (e) => e.getAttribute("aria-live")), "polite");
    assert.ok(!text.includes(s.status.replace(/\s+/g, " ").trim()) || !s.status, "no clock read out");
    await buttonsInStep(page, "the taken pair gone", (b) =>
      !b.tiles.some((t) => t.key === "tile" + pair[0].id || t.key === "tile" + pair[1].id));
  } finally {
    await server.stop();
    await context.close();
  }
});
