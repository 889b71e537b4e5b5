"""End-to-end: the real mahjong binary in a real window under Xvfb, driven with xdotool.

Starts a game from the menu, waits for the deal, takes a free matching pair by clicking
its two tiles, sees the status line change, undoes with Escape, opens the menu, takes
screenshots and checks what they show, and leaves through the menu's Exit control.

usage: window_e2e.py MAHJONG_BINARY OUTPUT_DIR
"""
import os
import shutil
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Game, Xvfb, wait_until  # noqa: E402

TABLE = (100, 80, 1180, 700)      # where the tiles lie, in screen pixels
MENU_PANEL = (360, 90, 920, 630)  # the menu window's panel
BESIDE_MENU = (20, 100, 300, 700)


def ivory_share(path, box):
    """Share of pixels in box that have the warm ivory of a tile face or a panel."""
    image = Image.open(path).convert("RGB").crop(box)
    pixels = image.getdata()
    ivory = sum(1 for r, g, b in pixels if r > 205 and g > 195 and b > 160 and r >= b + 8)
    return ivory / float(len(pixels))


def expect(condition, message):
    if not condition:
        raise Failure(message)
    print("ok:", message)


def free_pair(state):
    by_key = {}
    for tile in state["tiles"]:
        if tile["free"]:
            by_key.setdefault(tile["key"], []).append(tile)
    for tiles in by_key.values():
        if len(tiles) >= 2:
            return tiles[0], tiles[1]
    raise Failure("no free matching pair on the table")


def scenario(game, x, out):
    # A first run asks for consent to personalised ads on the splash screen.
    s = game.wait_state("the consent prompt or the game's menu",
                        lambda s: "Accept" in s.get("controls", {}) or s.get("menu", {}).get("shown"), 20)
    if "Accept" in s.get("controls", {}):
        game.click_control("Accept")
    s = game.wait_state("the menu of the game scene",
                        lambda s: s.get("scene") == "Game" and s.get("menu", {}).get("shown"), 20)
    found = x.run("xdotool", "search", "--name", "^Mahjong$", check=False)
    expect(found.stdout.strip() != "", "a window named Mahjong is shown")

    game.click_control("ButtonNewGame")
    game.wait_state("the new-game page", lambda s: s["menu"]["page"] == "new")
    game.click_control("ButtonNewGameStart")
    s = game.wait_state("the deal to finish", lambda s: s["phase"] == "play" and len(s["tiles"]) == 144, 20)
    dealt = x.screenshot(os.path.join(out, "dealt.png"))
    share = ivory_share(dealt, TABLE)
    expect(share > 0.25, f"the dealt table shows tiles ({share:.0%} of the table area is ivory)")

    status_before = s["status"]
    first, second = free_pair(s)
    game.click((first["cx"], first["cy"]))
    game.click((second["cx"], second["cy"]))
    s = game.wait_state("the pair to be taken", lambda s: s["tilesLeft"] == 142)
    expect(s["undoDepth"] == 1, "one pair on the undo stack")
    s = game.wait_state("the status line to show 142 tiles", lambda s: "left bones: 142" in s["status"])
    expect(s["status"] != status_before, f"status line changed: '{status_before}' -> '{s['status']}'")

    game.key("Escape")
    s = game.wait_state("undo to bring the pair back", lambda s: s["tilesLeft"] == 144 and s["undoDepth"] == 0)
    ids = {t["id"] for t in s["tiles"]}
    expect(first["id"] in ids and second["id"] in ids, "both tiles are back on the table")
    game.wait_state("the status line to show 144 tiles", lambda s: "left bones: 144" in s["status"])

    game.click_control("HudMenu")
    game.wait_state("the menu over the table", lambda s: s["menu"]["shown"] and s["phase"] == "menu")
    wait_until("the menu to be drawn", lambda: True, 0)
    menu = x.screenshot(os.path.join(out, "menu.png"))
    panel, beside = ivory_share(menu, MENU_PANEL), ivory_share(menu, BESIDE_MENU)
    expect(panel > 0.6, f"the menu panel is drawn ({panel:.0%} ivory)")
    expect(beside < 0.15, f"the table beside the menu is blurred and dimmed ({beside:.0%} ivory)")

    game.click_control("ButtonExit")
    code = wait_until("the game to end after Exit", lambda: game.process.poll() is not None or None, 15)
    expect(game.process.returncode == 0, f"the game ends cleanly (exit code {game.process.returncode})")
    del code


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    try:
        # Ads that never load: the menu must not be covered by one while the test looks at it.
        with Xvfb() as x, Game(binary, x, out, ["--seed", "7"], settings={"adsFailLoads": True}) as game:
            scenario(game, x, out)
    except Failure as failure:
        print("FAILED:", failure)
        log = os.path.join(out, "game.log")
        if os.path.exists(log):
            print("--- game log (last lines) ---")
            print("".join(open(log).readlines()[-40:]))
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
