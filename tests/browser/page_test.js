// The web game in headless Chromium, as a player meets it on a phone (390x844, touch,
// device scale 3) and on a desktop (1280x720, mouse): consent on the first launch, a deal,
// a pair taken with two touches, a reload that keeps the answer, an offline start from the
// service worker, a hidden page that pauses, and the faults that must leave a word on the
// page or the console and the game playing on.
//
//   node --test tests/browser/page_test.js    (MAHJONG_WEB_SITE: the built site folder,
//                                              MAHJONG_WEB_SHOTS: where screenshots go)
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const {test, before, after} = require("node:test");
const {PHONE, DESKTOP, launch, startServer, state, waitFor, press, sleep, freePair} =
  require("./browser.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
const NATIVE_CLI = process.env.MAHJONG_NATIVE_CLI;
// A deal is drawn frame by frame, and headless Chromium draws in software: on two loaded
// cores a phone-sized deal takes tens of seconds. The bound is only against a hang.
const DEAL_WAIT_MS = 120000;
const SHOTS = path.resolve(process.env.MAHJONG_WEB_SHOTS || path.join(__dirname, "../../build/web/shots"));

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "mahjong.wasm")), `no web build in ${SITE}`);
  fs.mkdirSync(SHOTS, {recursive: true});
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
});

// A fresh profile: no stored answer, no service worker, its own console lines.
async function openPage(profile, setup) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  await page.setViewport(profile);
  if (setup) await setup(page);
  return {context, page, lines};
}

// Fractions of a screenshot's pixels by kind, counted inside the page from the PNG itself:
// the felt's greens, the tiles' ivory, and how many distinct colours there are.
async function looks(page, file) {
  const png = await page.screenshot({encoding: "base64"});
  fs.writeFileSync(file, Buffer.from(png, "base64"));
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, image.width, image.height).data;
    let green = 0, ivory = 0, all = 0;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 7) {
      const r = pixels[i], gr = pixels[i + 1], b = pixels[i + 2];
      all++;
      if (gr > r + 15 && gr > b) green++;
      if (r > 215 && gr > 205 && b > 170) ivory++;
      colours.add((r >> 4) << 8 | (gr >> 4) << 4 | (b >> 4));
    }
    return {width: image.width, height: image.height, green: green / all, ivory: ivory / all,
      colours: colours.size};
  }, png);
}

// The canvas fills the viewport at device pixels, the page does not scroll, and only the
// canvas keeps the browser's zoom off.
async function checkFills(page, profile) {
  const box = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return {cssW: r.width, cssH: r.height, w: c.width, h: c.height, innerW: innerWidth,
      innerH: innerHeight, scrollW: document.documentElement.scrollWidth,
      scrollH: document.documentElement.scrollHeight, dpr: devicePixelRatio,
      touchAction: getComputedStyle(c).touchAction,
      viewport: document.querySelector('meta[name=viewport]').content};
  });
  assert.equal(box.cssW, profile.width);
  assert.equal(box.cssH, profile.height);
  assert.equal(box.w, profile.width * profile.deviceScaleFactor, "canvas at device pixels");
  assert.equal(box.h, profile.height * profile.deviceScaleFactor, "canvas at device pixels");
  assert.ok(box.scrollW <= box.innerW && box.scrollH <= box.innerH, "the page does not scroll");
  assert.equal(box.touchAction, "none", "the game's surface keeps its own touch handling");
  assert.doesNotMatch(box.viewport, /user-scalable=no|maximum-scale/, "nothing else stops zoom");
}

async function playOnePair(page, profile, name) {
  let s = await waitFor(page, "the menu's new-game control",
    (s) => s.scene === "Game" && s.controls.ButtonNewGame);
  await press(page, profile, s.controls.ButtonNewGame);
  s = await waitFor(page, "the start control", (s) => s.controls.ButtonNewGameStart);
  await press(page, profile, s.controls.ButtonNewGameStart);
  s = await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144,
    DEAL_WAIT_MS);
  const pair = freePair(s);
  assert.ok(pair, "a dealt table has a takeable pair");
  await press(page, profile, pair[0]);
  await press(page, profile, pair[1]);
  s = await waitFor(page, "the pair taken", (s) => s.tiles === 142);
  assert.ok(!s.tilesOnScreen.some((t) => t.id === pair[0].id || t.id === pair[1].id));
  await sleep(1200);  // the taken tiles rise away
  const shot = await looks(page, path.join(SHOTS, `${name}-table.png`));
  // The screen takes the page's shape: the felt fills it, upright or sideways.
  assert.ok(shot.green > 0.5, `the felt shows (${JSON.stringify(shot)})`);
  assert.ok(shot.ivory > 0.01, `tiles show (${JSON.stringify(shot)})`);
  assert.ok(shot.colours > 40, `a picture, not a blank (${JSON.stringify(shot)})`);
  return s;
}

for (const [name, profile] of [["phone", PHONE], ["desktop", DESKTOP]]) {
  test(`${name}: consent, a deal, a pair, a reload, an offline start`, async () => {
    let server = await startServer(SITE);
    const {context, page, lines} = await openPage(profile);
    try {
      await page.goto(server.url, {waitUntil: "load"});
      let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
      await checkFills(page, profile);
      const consent = await looks(page, path.join(SHOTS, `${name}-consent.png`));
      assert.ok(consent.ivory > 0.02, `the prompt's panel shows (${JSON.stringify(consent)})`);
      await press(page, profile, s.controls.Accept);
      await page.waitForFunction(() =>
        Module.mahjongAudio && Module.mahjongAudio.context.state === "running",
        {timeout: 5000}).catch(() => assert.fail("the first touch lets the sound play"));
      await playOnePair(page, profile, name);
      assert.ok(!s.controls.ButtonExit, "no exit control in a page");
      const errors = lines.filter((l) => l.startsWith("pageerror"));
      assert.deepEqual(errors, [], "no script error on the page");

      // Reloaded at once: the answer holds.
      await page.reload({waitUntil: "load"});
      s = await waitFor(page, "the game after a reload", (s) => s.scene === "Game", 15000);
      assert.ok(lines.every((l) => !/kept for this visit only/.test(l)));

      // The service worker keeps the build: with the server gone the game still starts.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitFor(page, "a controlling service worker", () => true);
      const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
      assert.ok(controlled, "the service worker controls the page");
      await server.stop();
      server = null;
      await page.reload({waitUntil: "load"});
      s = await waitFor(page, "the game started offline", (s) => s.scene === "Game", 15000);
      assert.equal(s.scene, "Game");

      if (profile.isMobile) {
        // Turned to landscape: the canvas follows at device pixels.
        await page.setViewport({...profile, width: profile.height, height: profile.width});
        await sleep(500);
        await checkFills(page, {...profile, width: profile.height, height: profile.width});
        await looks(page, path.join(SHOTS, `${name}-landscape.png`));
      }
    } finally {
      if (server) await server.stop();
      await context.close();
    }
  });
}

test("without WebGL the software picture fills the phone's screen and taps reach its tiles", async () => {
  // A browser of its own: WebGL is off for the whole of it.
  const noWebgl = await launch(["--disable-webgl", "--disable-3d-apis"]);
  const server = await startServer(SITE);
  try {
    const page = await noWebgl.newPage();
    const lines = [];
    page.on("console", (m) => lines.push(m.text()));
    const levels = [];
    page.on("console", (m) => levels.push([m.type(), m.text()]));
    await page.setViewport(PHONE);
    await page.goto(server.url, {waitUntil: "load"});
    const s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    assert.ok(lines.some((l) => /renderer software/.test(l)), lines.join("\n"));
    // The game's log lines reach the console at their own level.
    for (const [type, text] of levels) {
      if (/^\[info\] /.test(text)) assert.equal(type, "info", text);
      if (/^\[error\] /.test(text)) assert.equal(type, "error", text);
    }
    await press(page, PHONE, s.controls.Accept);
    // playOnePair takes a pair by taps and checks that the felt covers the screenshot.
    await playOnePair(page, PHONE, "phone-software");
  } finally {
    await server.stop();
    await noWebgl.close();
  }
});

test("the page asks for consent before the game's code has come, and the game keeps that answer", async () => {
  const server = await startServer(SITE);
  let release;
  const codeMayCome = new Promise((resolve) => (release = resolve));
  const {context, page} = await openPage(PHONE, async (page) => {
    await page.setRequestInterception(true);
    page.on("request", (r) => {
      if (r.url().endsWith("mahjong.wasm")) codeMayCome.then(() => r.continue());
      else r.continue();
    });
    // Every text the loading line shows.
    await page.evaluateOnNewDocument(() => {
      window.lineTexts = [];
      document.addEventListener("DOMContentLoaded", () => {
        const line = document.getElementById("line");
        new MutationObserver(() => window.lineTexts.push(line.textContent))
          .observe(line, {childList: true, characterData: true, subtree: true});
      });
    });
  });
  try {
    await page.goto(server.url, {waitUntil: "load"});
    await page.waitForSelector("#consent-accept", {visible: true, timeout: 15000});
    const sizes = await page.$$eval("#consent button", (list) => list.map((b) => {
      const r = b.getBoundingClientRect();
      return {w: r.width, h: r.height, font: parseFloat(getComputedStyle(b).fontSize)};
    }));
    for (const size of sizes) assert.ok(size.w >= 44 && size.h >= 44 && size.font >= 16, JSON.stringify(sizes));
    await looks(page, path.join(SHOTS, "phone-page-consent.png"));
    // As Firefox and WebKit report a compressed package: the decoded count, the compressed
    // total. The line stays within the package's own size.
    const said = await page.evaluate(() => {
      Module.setStatus("Downloading data... (300000/200000)");
      return document.getElementById("line").textContent;
    });
    assert.match(said, /Loading the game… \d+ %/);
    assert.ok(Number(/(\d+) %/.exec(said)[1]) <= 100, said);
    await page.tap("#consent-accept");
    assert.equal(await page.evaluate(() => localStorage.getItem("mahjong.isConsentYes")), "i:1");
    assert.ok(await page.$eval("#consent", (e) => e.hidden), "the page's prompt goes with the answer");
    release();
    // The game does not ask again: it hands over to its table as after its own prompt.
    const seen = [];
    await waitFor(page, "the game scene", (s) => (seen.push(s), s.scene === "Game"), 60000);
    assert.ok(!seen.some((s) => s.controls.Accept), "the game's prompt stays away");
    // The loading line counts up to the package's own size, never past it.
    const shares = (await page.evaluate(() => window.lineTexts))
      .map((t) => /(\d+) %/.exec(t)).filter(Boolean).map((m) => Number(m[1]));
    assert.ok(shares.length > 0 && shares.every((n) => n <= 100), JSON.stringify(shares));
  } finally {
    release();
    await context.close();
    await server.stop();
  }
});

test("a sound the browser cannot decode is played by the game's own decoder", async () => {
  const server = await startServer(SITE);
  const {context, page, lines} = await openPage(DESKTOP, (page) =>
    page.evaluateOnNewDocument(() => {
      // As a browser without Ogg Vorbis in its audio decoder.
      BaseAudioContext.prototype.decodeAudioData = function (bytes, done, failed) {
        const error = new DOMException("cannot decode", "EncodingError");
        if (failed) setTimeout(() => failed(error), 0);
        const refused = Promise.reject(error);
        refused.catch(() => {});
        return refused;
      };
    }));
  try {
    await page.goto(server.url, {waitUntil: "load"});
    const s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    await press(page, DESKTOP, s.controls.Accept);
    // The music comes once a table is dealt.
    await playOnePair(page, DESKTOP, "fallback-sound");
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext, {timeout: 30000})
      .catch(() => assert.fail("SDL's audio output is opened:\n" + lines.join("\n")));
    assert.ok(lines.some((l) => /The browser cannot decode \/assets\/audio\/music_\d\.ogg; the game's own decoder plays it/.test(l)),
      lines.join("\n"));
    assert.ok(!lines.some((l) => /Cannot play/.test(l)), lines.join("\n"));
  } finally {
    await context.close();
    await server.stop();
  }
});

// The native driver's state line for a deal id: the table as the desktop deals it.
function nativeDeal(id) {
  const {execFileSync} = require("child_process");
  const out = execFileSync(NATIVE_CLI, ["play", "--seed", "1"],
    {input: `deal ${id}\nframes 400\nstate\n`, encoding: "utf8"});
  return JSON.parse(out.trim().split("\n").pop());
}

test("an address names a deal: opening it deals that table, and the address follows the deal", async (t) => {
  const server = await startServer(SITE);
  const {context, page, lines} = await openPage(PHONE);
  try {
    await page.goto(server.url + "#deal=2-N-83611", {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    await press(page, PHONE, s.controls.Accept);
    s = await waitFor(page, "the named deal dealt",
      (s) => s.deal === "2-N-83611" && s.phase !== "deal" && s.tiles === 144, DEAL_WAIT_MS);
    if (NATIVE_CLI) {
      assert.deepEqual(s.onTable, nativeDeal("2-N-83611").onTable,
        "the page deals the table the desktop deals for the id");
    } else {
      t.diagnostic("MAHJONG_NATIVE_CLI not set: the table is not compared with the desktop's");
    }

    // Changed while the page is open: the new id is dealt at once.
    await page.evaluate(() => { location.hash = "#deal=0-h-5"; });
    s = await waitFor(page, "the second deal", (s) => s.deal === "0-H-5" && s.phase === "play",
      DEAL_WAIT_MS);
    assert.equal(s.menu, "hidden");
    assert.match(await page.evaluate(() => location.hash), /^#deal=0-H-5(&|$)/);

    // Nonsense is refused with a line; the table stays.
    await page.evaluate(() => { location.hash = "#deal=9-X-" + "1".repeat(200); });
    await sleep(500);
    s = await state(page);
    assert.equal(s.deal, "0-H-5");
    assert.ok(lines.some((l) => /The address names no deal/.test(l)), lines.join("\n"));

    // A pair taken: the game's own list of taken pairs has it.
    const pair = freePair(s);
    await press(page, PHONE, pair[0]);
    await press(page, PHONE, pair[1]);
    s = await waitFor(page, "the pair taken", (s) => s.tiles === 142);
    assert.deepEqual(s.removed[0].slice().sort(), [pair[0].id, pair[1].id].sort());

    // A new game: the address names the new deal, so it can be sent on.
    await press(page, PHONE, s.controls.HudNewGame);
    s = await waitFor(page, "a new deal", (s) => s.deal && s.deal !== "0-H-5" && s.phase === "play",
      DEAL_WAIT_MS);
    // The address names the game on the table (its moves and time follow once play goes on).
    assert.match(await page.evaluate(() => location.hash), new RegExp(`^#deal=${s.deal}(&|$)`));
  } finally {
    await server.stop();
    await context.close();
  }
});

test("a hidden page pauses play and sound, and goes on when shown", async () => {
  const server = await startServer(SITE);
  const {context, page} = await openPage(DESKTOP);
  try {
    await page.goto(server.url, {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
    await press(page, DESKTOP, s.controls.Accept);
    await playOnePair(page, DESKTOP, "pause");
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, "visibilityState",
        {configurable: true, get: () => hidden ? "hidden" : "visible"});
      Object.defineProperty(document, "hidden", {configurable: true, get: () => hidden});
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    s = await waitFor(page, "the game in the background", (s) => s.background);
    const clock = s.status.split(" ")[0];
    const frame = s.frame;
    await sleep(2500);
    s = await state(page);
    assert.equal(s.status.split(" ")[0], clock, "the play clock stands still while hidden");
    assert.equal(s.frame, frame, "no frame runs while hidden");
    assert.equal(s.loop, "none", "a hidden page has no frame or timer pending");
    await setHidden(false);
    s = await waitFor(page, "the game back", (s) => !s.background && s.frame > frame);
    await sleep(1200);
    s = await state(page);
    assert.notEqual(s.status.split(" ")[0], clock, "the clock goes on once shown");
  } finally {
    await server.stop();
    await context.close();
  }
});

// A still table sleeps on one timer until the clock's next second; a touch ends that sleep
// and the next display frame answers it. Counted in display frames, not in time.
test("a touch on a still table is answered by the next display frame", async () => {
  const server = await startServer(SITE);
  const {context, page, lines} = await openPage(PHONE);
  try {
    await page.goto(server.url, {waitUntil: "load"});
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept, DEAL_WAIT_MS);
    await press(page, PHONE, s.controls.Accept);
    s = await waitFor(page, "the menu", (s) => s.scene === "Game" && s.controls.ButtonNewGame,
      DEAL_WAIT_MS);
    await press(page, PHONE, s.controls.ButtonNewGame);
    s = await waitFor(page, "the start control", (s) => s.controls.ButtonNewGameStart);
    await press(page, PHONE, s.controls.ButtonNewGameStart);
    await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144,
      DEAL_WAIT_MS);
    // Still for a while: the loop sleeps on a timer, with no display frame asked for.
    await sleep(6000);
    s = await waitFor(page, "the loop asleep on its timer", (s) => /^timer \d+$/.test(s.loop), 5000);
    assert.equal(s.selected, null, "nothing selected before the touch");
    const frameBefore = s.frame;
    const tile = s.tilesOnScreen.find((t) => t.reachable && t.free);
    await press(page, PHONE, tile);
    const displayFrames = await page.evaluate(() => new Promise((done) => {
      let count = 0;
      const look = () => {
        count++;
        if (Module.mahjongState().selected != null || count >= 120) done(count);
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }));
    assert.ok(displayFrames <= 3,
      `the touch was answered ${displayFrames} display frames later (frame ${frameBefore} before)`);
    assert.deepEqual(lines.filter((l) => l.startsWith("pageerror")), [], "no script error");
  } finally {
    await server.stop();
    await context.close();
  }
});

test("faults leave a line and the game plays on", async (t) => {
  const server = await startServer(SITE);
  try {
    await t.test("blocked storage", async () => {
      const {context, page, lines} = await openPage(DESKTOP, (page) =>
        page.evaluateOnNewDocument(() => {
          Object.defineProperty(window, "localStorage", {
            get() {
              throw new DOMException("blocked", "SecurityError");
            },
          });
        }));
      try {
        await page.goto(server.url, {waitUntil: "load"});
        const s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
        assert.ok(lines.some((l) => /Preferences are kept for this visit only/.test(l)),
          lines.join("\n"));
        await press(page, DESKTOP, s.controls.Accept);
        await waitFor(page, "the game", (s) => s.scene === "Game");
      } finally {
        await context.close();
      }
    });

    await t.test("text where a number belongs", async () => {
      const {context, page, lines} = await openPage(DESKTOP, (page) =>
        page.evaluateOnNewDocument(() => window.localStorage.setItem("mahjong.isConsentYes", "s:yes")));
      try {
        await page.goto(server.url, {waitUntil: "load"});
        await waitFor(page, "the game", (s) => s.scene === "Game");
        assert.ok(lines.some((l) => /Preference "isConsentYes" holds text, not a whole number; its default is used/.test(l)),
          lines.join("\n"));
      } finally {
        await context.close();
      }
    });

    await t.test("lost graphics", async () => {
      const {context, page, lines} = await openPage(DESKTOP);
      try {
        await page.goto(server.url, {waitUntil: "load"});
        let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept);
        // The extension is taken while the context lives: a lost context hands out none.
        const lose = (what) => page.evaluate((what) => {
          if (!window.loseContext) {
            const c = document.getElementById("canvas");
            const gl = c.getContext("webgl") || c.getContext("experimental-webgl");
            window.loseContext = gl && gl.getExtension("WEBGL_lose_context");
          }
          const ext = window.loseContext;
          if (!ext) return false;
          if (what === "lose") ext.loseContext();
          else ext.restoreContext();
          return true;
        }, what);
        if (!(await lose("lose"))) {
          t.skip("no WebGL context to lose (software renderer)");
          return;
        }
        await sleep(300);
        const shown = await page.$eval("#line", (e) => e.textContent);
        assert.match(shown, /graphics were lost/);
        await lose("restore");
        await page.waitForFunction(() => document.getElementById("line").textContent === "",
          {timeout: 10000}).catch(() => assert.fail("the line stays after a restore:\n" +
            lines.join("\n")));
        s = await state(page);
        await press(page, DESKTOP, s.controls.Accept);
        await playOnePair(page, DESKTOP, "restored");
        assert.ok(lines.some((l) => /new renderer/.test(l)), lines.join("\n"));
      } finally {
        await context.close();
      }
    });

    await t.test("a file of the game that does not arrive", async () => {
      const {context, page} = await openPage(DESKTOP, async (page) => {
        await page.setRequestInterception(true);
        page.on("request", (r) => (r.url().endsWith("mahjong.data") ? r.abort() : r.continue()));
      });
      try {
        await page.goto(server.url, {waitUntil: "load"});
        await page.waitForFunction(
          () => /could not be loaded/.test(document.getElementById("line").textContent),
          {timeout: 15000});
      } finally {
        await context.close();
      }
    });
  } finally {
    await server.stop();
  }
});
