// Measures the size of the web game's WebAssembly memory in headless Chromium, phone
// profile: at the menu and on a dealt table. The memory never shrinks, so this is what the
// page holds before a downloaded picture is decoded; tools/picture-memory run under node
// gives what the decode of each kind adds (see docs/hostile-input.md).
//
//   node tests/browser/measure_wasm_memory.js [SITE]     (SITE: build/asan/web/site)
"use strict";
const path = require("path");
const {PHONE, launch, startServer, waitFor, press} = require("./browser.js");

const SITE = path.resolve(process.argv[2] || path.join(__dirname, "../../build/asan/web/site"));

// The module keeps its memory to itself: it is caught where the module is instantiated.
function catchMemories() {
  window.wasmMemories = [];
  for (const name of ["instantiate", "instantiateStreaming"]) {
    const original = WebAssembly[name];
    WebAssembly[name] = async (...args) => {
      const result = await original.apply(WebAssembly, args);
      const instance = result.instance || result;
      for (const value of Object.values(instance.exports))
        if (value instanceof WebAssembly.Memory) window.wasmMemories.push(value);
      return result;
    };
  }
}

const memoryBytes = (page) =>
  page.evaluate(() => window.wasmMemories.map((m) => m.buffer.byteLength));

async function main() {
  const server = await startServer(SITE);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.evaluateOnNewDocument(catchMemories);
    await page.goto(server.url);
    let s = await waitFor(page, "the consent prompt", (s) => s.controls.Accept, 60000);
    await press(page, PHONE, s.controls.Accept);
    s = await waitFor(page, "the menu", (s) => s.scene === "Game" && s.controls.ButtonNewGame, 60000);
    const atMenu = await memoryBytes(page);
    await press(page, PHONE, s.controls.ButtonNewGame);
    s = await waitFor(page, "start", (s) => s.controls.ButtonNewGameStart);
    await press(page, PHONE, s.controls.ButtonNewGameStart);
    await waitFor(page, "a dealt table", (s) => s.phase === "play" && s.tilesOnScreen.length === 144, 60000);
    const dealt = await memoryBytes(page);
    const mb = (bytes) => bytes.map((b) => Math.round(b / 1048576));
    console.log(JSON.stringify({wasmMemoryMBAtMenu: mb(atMenu), wasmMemoryMBOnADealtTable: mb(dealt)}));
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
