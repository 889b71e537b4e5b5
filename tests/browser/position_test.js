// The page keeps the game in its address: a reload, or a tab the browser froze and
// reloads, goes on with the same table, the same pairs gone, the clock running on and undo
// working; the native driver deals the same game from the same line; positions that do not
// read or do not fit their deal leave one line and the deal from its start.
//
//   node --test tests/browser/position_test.js   (MAHJONG_WEB_SITE, MAHJONG_WEB_SHOTS,
//                                                 MAHJONG_NATIVE_CLI: the desktop's driver)
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const {execFileSync} = require("child_process");
const {test, before, after} = require("node:test");
const {PHONE, DESKTOP, launch, startServer, state, waitFor, press, sleep, freePair} =
  require("./browser.js");

const SITE = path.resolve(process.env.MAHJONG_WEB_SITE || path.join(__dirname, "../../build/web/site"));
const SHOTS = path.resolve(process.env.MAHJONG_WEB_SHOTS || path.join(__dirname, "../../build/web/shots"));
const NATIVE_CLI = process.env.MAHJONG_NATIVE_CLI;
// Only against a hang: a deal drawn in software on two loaded cores takes tens of seconds.
const DEAL_WAIT_MS = 120000;
const DEAL = "2-N-83611";
// The lines the game writes for a position it does not take.
const REFUSED = /does not read|does not fit|not a deal id|names no deal/;

let browser;
let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "mahjong.wasm")), `no web build in ${SITE}`);
  fs.mkdirSync(SHOTS, {recursive: true});
  browser = await launch();
  server = await startServer(SITE);
});
after(async () => {
  if (server) await server.stop();
  if (browser) await browser.close();
});

// A fresh profile (no stored answer) whose console lines are kept.
async function openPage(profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  await page.setViewport(profile);
  return {context, page, lines};
}

// Opens the address as a new document (not a change of fragment), answering the consent
// prompt when it comes; resolves once the game scene runs and no deal is being dealt.
async function load(page, profile, fragment) {
  await page.goto("about:blank");
  await page.goto(server.url + fragment, {waitUntil: "load"});
  const s = await waitFor(page, "the consent prompt or the game",
    (s) => s.controls.Accept || s.scene === "Game");
  if (s.controls.Accept) await press(page, profile, s.controls.Accept);
  return waitFor(page, "the game, dealt or in its menu",
    (s) => s.scene === "Game" && "menu" in s && s.phase !== "deal" &&
      (s.menu !== "hidden" || s.phase === "play" || s.result), DEAL_WAIT_MS);
}

async function takePairs(page, profile, count) {
  let s = await state(page);
  for (let i = 0; i < count; i++) {
    const pair = freePair(s);
    assert.ok(pair, "a takeable pair");
    const tiles = s.tiles;
    await press(page, profile, pair[0]);
    await press(page, profile, pair[1]);
    s = await waitFor(page, "the pair taken", (s) => s.tiles === tiles - 2);
  }
  return s;
}

// The position the address holds, as the page wrote it.
function addressPosition(page) {
  return page.evaluate(() => {
    const m = /^#deal=(.*)$/.exec(location.hash);
    return m ? decodeURIComponent(m[1]) : null;
  });
}

// Waits until the address holds the game's position with these moves (it follows play at
// most once a second).
async function awaitAddress(page, test) {
  const end = Date.now() + 20000;
  for (;;) {
    const [s, kept] = [await state(page), await addressPosition(page)];
    if (kept && s.position && test(s, kept)) return {s, kept};
    if (Date.now() > end) throw new Error(`the address stays ${kept} (game: ${s.position})`);
    await sleep(100);
  }
}

const moves = (position) => (/&moves=([^&]*)/.exec(position) || [, ""])[1];
const seconds = (position) => Number((/&time=(\d+)/.exec(position) || [, "0"])[1]);

// The native driver's state line for a position, as the desktop deals it.
function nativeDeal(position) {
  const out = execFileSync(NATIVE_CLI, ["play", "--seed", "1"],
    {input: `deal ${position}\nstate\n`, encoding: "utf8"});
  return JSON.parse(out.trim().split("\n").pop());
}

// What a table and its game are, apart from the clock, which runs on in the page.
function game(s) {
  return {deal: s.deal, onTable: s.onTable, removed: s.removed, redo: s.redo, free: s.free,
    tiles: s.tiles, pairs: s.pairs, result: s.result, moves: moves(s.position || "")};
}

for (const [name, profile] of [["phone", PHONE], ["desktop", DESKTOP]]) {
  test(`${name}: three pairs taken, a reload goes on with them gone, the clock running on, undo working`, async (t) => {
    const {context, page, lines} = await openPage(profile);
    try {
      let s = await load(page, profile, `#deal=${DEAL}`);
      assert.equal(s.deal, DEAL);
      s = await takePairs(page, profile, 3);
      const {kept: moved} = await awaitAddress(page, (s, kept) => moves(kept) === moves(s.position));
      // A still table's clock runs on without a rewrite each second.
      await waitFor(page, "two seconds of play", (s) => s.timerMs >= 2000);
      assert.equal(await addressPosition(page), moved, "the clock alone is not written each second");
      // Hidden (another app, a locked phone): the address takes the clock too, at once.
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "hidden"});
        Object.defineProperty(document, "hidden", {configurable: true, get: () => true});
        document.dispatchEvent(new Event("visibilitychange"));
      });
      const before = await waitFor(page, "the game in the background", (s) => s.background);
      const hidden = await addressPosition(page);
      assert.equal(moves(hidden), moves(before.position));
      assert.equal(seconds(hidden), Math.floor(before.timerMs / 1000), "the clock is written");
      assert.equal(before.removed.length, 3);
      const history = await page.evaluate(() => history.length);
      const stored = () => page.evaluate(() => JSON.stringify(Object.entries(localStorage).sort()));
      const storedBefore = await stored();

      await page.reload({waitUntil: "load"});
      s = await waitFor(page, "the game again", (s) => s.scene === "Game" && s.phase === "play" &&
        s.tiles === 138, DEAL_WAIT_MS);
      const kept = await addressPosition(page);
      assert.equal(s.menu, "hidden", "the menu does not open over a game that goes on");
      assert.deepEqual(game(s), game(before), "the same table with the same pairs gone");
      assert.equal(kept, hidden, "the page goes on from what it wrote when hidden");
      assert.ok(s.timerMs >= seconds(kept) * 1000, `the clock goes on from ${kept}`);
      for (const [a, b] of s.removed)
        assert.ok(!s.tilesOnScreen.some((t) => t.id === a || t.id === b), "taken tiles are gone");
      assert.equal(await page.evaluate(() => history.length), history, "no history entry");
      assert.equal(await stored(), storedBefore, "nothing of the game goes into the preferences");
      const shot = path.join(SHOTS, `position-${name}-restored.png`);
      await page.screenshot({path: shot});
      const clock = s.timerMs;
      s = await waitFor(page, "the clock running", (s) => s.timerMs >= clock + 1000);

      if (NATIVE_CLI) {
        assert.deepEqual(game(nativeDeal(kept)), game(s),
          "the driver deals the same game from the same line");
      } else {
        t.diagnostic("MAHJONG_NATIVE_CLI not set: the game is not compared with the desktop's");
      }

      if (s.controls.HudUndo) await press(page, profile, s.controls.HudUndo);
      else await page.keyboard.press("Escape");
      s = await waitFor(page, "a pair undone", (s) => s.tiles === 140);
      assert.deepEqual(s.removed, before.removed.slice(0, 2));
      assert.deepEqual(s.redo, [before.removed[2]]);
      assert.deepEqual(lines.filter((l) => REFUSED.test(l) || l.startsWith("pageerror")), []);
    } finally {
      await context.close();
    }
  });
}

test("a page the browser froze and discarded comes back with the pair taken just before", async () => {
  const {context, page, lines} = await openPage(PHONE);
  try {
    let s = await load(page, PHONE, `#deal=0-H-5`);
    s = await takePairs(page, PHONE, 1);
    await awaitAddress(page, (s, kept) => moves(kept) === moves(s.position));
    s = await takePairs(page, PHONE, 1);
    const before = await state(page);
    // Frozen as a phone's browser freezes a background tab before it discards it: the page
    // writes its game into the address as it freezes.
    const cdp = await page.createCDPSession();
    await cdp.send("Page.setWebLifecycleState", {state: "frozen"});
    assert.equal(moves(await addressPosition(page)), moves(before.position));
    const address = await page.evaluate(() => location.href);
    // Discarded, then opened again from its address when the player comes back (a frozen
    // tab stays hidden, so a new one stands for it).
    await page.close();
    const again = await context.newPage();
    await again.setViewport(PHONE);
    again.on("console", (m) => lines.push(m.text()));
    await again.goto(address, {waitUntil: "load"});
    s = await waitFor(again, "the game again", (s) => s.scene === "Game" && s.phase === "play" &&
      s.tiles === 140, DEAL_WAIT_MS);
    assert.deepEqual(game(s), game(before));
    assert.equal(s.menu, "hidden");
    assert.deepEqual(lines.filter((l) => REFUSED.test(l)), []);
  } finally {
    await context.close();
  }
});

test("a position whose moves ended the game shows its result again", async (t) => {
  if (!NATIVE_CLI) {
    t.skip("MAHJONG_NATIVE_CLI not set: no ended game to take the position from");
    return;
  }
  const out = execFileSync(NATIVE_CLI, ["play", "--seed", "4"],
    {input: "deal 1-N-2024\nselfplay\n", encoding: "utf8"});
  const ended = JSON.parse(out.trim().split("\n").pop());
  assert.ok(ended.result, "self-play ends the game");
  const {context, page} = await openPage(DESKTOP);
  try {
    const s = await load(page, DESKTOP, "#deal=" + encodeURIComponent(ended.position));
    assert.equal(s.result, ended.result);
    assert.deepEqual(game(s), game(nativeDeal(ended.position)));
    assert.equal(s.menu, "hidden");
  } finally {
    await context.close();
  }
});

test("positions that do not read or fit: one line, and the deal from its start", async () => {
  const cases = [
    {fragment: `#deal=${DEAL}&moves=9.001`, line: /does not read \(moves of an unknown version\)/},
    {fragment: `#deal=${DEAL}&moves=1.001&time=50`, line: /does not fit deal 2-N-83611/},
    {fragment: `#deal=${DEAL}&moves=1.${"a".repeat(100000)}`, line: /does not read \(longer than/},
    {fragment: `#deal=${DEAL}&moves=1.0%ZZ1`, line: /does not read/},
    {fragment: `#deal=${"x".repeat(100000)}`, line: /not a deal id/, menu: true},
  ];
  const {context, page, lines} = await openPage(DESKTOP);
  try {
    for (const c of cases) {
      lines.length = 0;
      const s = await load(page, DESKTOP, c.fragment);
      const said = lines.filter((l) => REFUSED.test(l));
      assert.equal(said.length, 1, `${c.fragment.slice(0, 40)}: ${said.join("\n")}`);
      assert.match(said[0], c.line);
      assert.ok(said[0].length < 400, "the line is bounded");
      if (c.menu) {
        assert.notEqual(s.menu, "hidden", "no deal named: the menu opens");
        continue;
      }
      assert.equal(s.deal, DEAL);
      assert.equal(s.tiles, 144, "dealt from its start");
      assert.deepEqual(s.removed, []);
      assert.ok(s.timerMs < 50000, "the clock from its start");
      assert.equal(s.menu, "hidden");
    }
  } finally {
    await context.close();
  }
});
