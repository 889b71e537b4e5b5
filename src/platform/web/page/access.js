// The game for a screen reader and the keyboard: every control on the screen, and every free
// tile on the table, gets a real button of the page at its place and size, named by its
// caption (a tile by its face, "Bamboo 3"). Pressing one presses the control or the tile
// through the game, as a tap there would. The counts, the verdict on the table and the
// result are read out politely; the clock is not. The buttons let touches through to the
// canvas, which keeps its own touch handling.
//
// The game says when what they stand for may have changed (Module.accessChanged); nothing
// runs while the screen stays as it is.
"use strict";
(function () {
  const layer = document.createElement("div");
  layer.id = "access";
  const controls = document.createElement("div");
  controls.setAttribute("role", "group");
  controls.setAttribute("aria-label", "Game controls");
  const tiles = document.createElement("div");
  tiles.setAttribute("role", "group");
  tiles.setAttribute("aria-label", "Free tiles");
  const announce = document.createElement("div");
  announce.id = "announce";
  announce.className = "unseen";
  announce.setAttribute("aria-live", "polite");
  announce.setAttribute("aria-atomic", "true");
  layer.append(controls, tiles);
  document.body.append(layer, announce);

  // Keys on these buttons are theirs, not the game's (Space is a key of the game too): they
  // are caught before the game's own listeners see them, and Enter and Space press.
  for (const type of ["keydown", "keyup", "keypress"])
    window.addEventListener(type, (event) => {
      if (!layer.contains(event.target)) return;
      event.stopImmediatePropagation();
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      if (type === "keydown" && !event.repeat) event.target.click();
    }, true);

  // "ButtonNewGameStart" -> "New game start": a name for a control that shows no caption.
  function nameFromObject(name) {
    const words = name.replace(/^(Button|Toggle)/, "").replace(/([a-z0-9])([A-Z])/g, "$1 $2");
    return (words.charAt(0).toUpperCase() + words.slice(1).toLowerCase()).trim() || name;
  }

  function place(button, rect) {
    button.style.left = rect.x + "px";
    button.style.top = rect.y + "px";
    button.style.width = rect.w + "px";
    button.style.height = rect.h + "px";
  }

  // The buttons of one group, kept by key so that focus stays on a button that lives on.
  function sync(group, items, make) {
    const old = new Map();
    for (const child of group.children) old.set(child.dataset.key, child);
    let index = 0;
    for (const item of items) {
      let button = old.get(item.key);
      if (button) old.delete(item.key);
      else {
        button = document.createElement("button");
        button.type = "button";
        button.dataset.key = item.key;
        button.addEventListener("click", item.press);
      }
      make(button, item);
      if (group.children[index] !== button) group.insertBefore(button, group.children[index] || null);
      index++;
    }
    for (const button of old.values()) button.remove();
  }

  function readingOrder(a, b) {
    return Math.abs(a.rect.cy - b.rect.cy) > 8 ? a.rect.cy - b.rect.cy : a.rect.cx - b.rect.cx;
  }

  function pressControl(name) {
    return () => Module.ccall("mahjong_press", "number", ["string"], [name]);
  }
  function touchTile(id) {
    return () => Module._mahjong_touch_tile(id);
  }

  function update(s) {
    const shown = [];
    for (const [name, c] of Object.entries(s.controls || {}))
      if (c.reachable) shown.push({key: name, rect: c, control: c, press: pressControl(name)});
    shown.sort(readingOrder);
    sync(controls, shown, (button, item) => {
      button.textContent = item.control.text || nameFromObject(item.key);
      place(button, item.rect);
      if ("on" in item.control) {
        button.setAttribute("role", "switch");
        button.setAttribute("aria-checked", item.control.on ? "true" : "false");
      }
    });

    const free = (s.tilesOnScreen || []).filter((t) => t.reachable);
    const items = free.map((t) => ({key: "tile" + t.id, rect: t, tile: t, press: touchTile(t.id)}));
    items.sort(readingOrder);
    sync(tiles, items, (button, item) => {
      button.textContent = item.tile.face;
      button.setAttribute("aria-pressed", s.selected === item.tile.id ? "true" : "false");
      place(button, item.rect);
    });

    const lines = [];
    if (typeof s.tiles === "number" && s.scene === "Game" && s.phase === "play")
      lines.push(`${s.pairs} pairs to take, ${s.tiles} tiles left.`);
    if (s.clearableText) lines.push(s.clearableText);
    for (const text of [s.resultHeader, s.resultDetails]) if (text) lines.push(text);
    const text = lines.join(" ");
    if (announce.textContent !== text) announce.textContent = text;
  }

  // Asked again a little after the last change, so a window sliding in costs one look.
  let pending = 0;
  function changed() {
    if (pending) return;
    pending = setTimeout(() => {
      pending = 0;
      if (Module.mahjongState) update(Module.mahjongState());
    }, 100);
  }
  Module.accessChanged = changed;
  window.addEventListener("resize", changed);
})();
