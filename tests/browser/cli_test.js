// The scripted driver built for WebAssembly, run under node, answers every scripted session
// exactly as the native one does: every layout, both dealers, undo, redo, deal ids, hints,
// self-play, the menu, the table positions and the solver (whose time alone may differ).
//
//   MAHJONG_NATIVE_CLI=path/mahjong-cli MAHJONG_WASM_CLI=path/mahjong-cli.js \
//     node --test tests/browser/cli_test.js
"use strict";
const assert = require("assert/strict");
const {execFile} = require("child_process");
const {test} = require("node:test");

const NATIVE = process.env.MAHJONG_NATIVE_CLI;
const WASM = process.env.MAHJONG_WASM_CLI;

function run(args, input, wasm) {
  const [file, argv] = wasm ? [process.execPath, [WASM, ...args]] : [NATIVE, args];
  return new Promise((resolve, reject) => {
    const child = execFile(file, argv, {encoding: "utf8", maxBuffer: 64 << 20},
      (error, stdout) => (error ? reject(error) : resolve(stdout)));
    child.stdin.end(input);
  });
}

// The same command through both drivers at once.
const both = (args, input) => Promise.all([run(args, input, true), run(args, input, false)]);

function session(layout, dealer) {
  return [
    `new ${layout} ${dealer}`, "frames 240", "state", "hint", "frames 30", "allfree",
    "frames 30", "selfplay", "frames 300 0.05", "back", "back", "state", "menu", "back",
    "resume", "fall", "frames 120", "state", "back", "redo", "back",
    `deal ${layout}-${dealer === "random" ? "H" : "N"}-${4242 + layout}`, "frames 400", "state",
  ].join("\n") + "\n";
}

test("both builds give the same answers", async (t) => {
  assert.ok(NATIVE && WASM, "MAHJONG_NATIVE_CLI and MAHJONG_WASM_CLI name the two drivers");
  for (let layout = 0; layout < 6; layout++) {
    await t.test(`layout ${layout}: positions`, async () => {
      const [wasm, native] = await both(["positions", "--layout", String(layout)], "");
      assert.equal(wasm, native);
    });
    for (const dealer of ["random", "pairwise"]) {
      await t.test(`layout ${layout}, ${dealer}: play and solve`, async () => {
        const [wasm, native] =
          await both(["play", "--seed", String(1000 + layout)], session(layout, dealer));
        assert.equal(wasm, native);
        // The dealt table's state line, handed to the solver.
        const dealt = native.split("\n")[2];
        const withoutTime = (text) => text.replace(/"ms":[0-9.e+-]+/, '"ms":0');
        const [wasmSolve, nativeSolve] =
          await both(["solve", "--layout", String(layout)], dealt + "\n");
        assert.equal(withoutTime(wasmSolve), withoutTime(nativeSolve));
        assert.match(nativeSolve, /"verdict":"(clearable|stuck)"/);
      });
    }
  }
});
