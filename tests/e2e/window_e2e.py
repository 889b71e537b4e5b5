"""End-to-end: the real mahjong binary in a real window under Xvfb, driven with xdotool.

Starts a game from the menu, waits for the deal, takes a free matching pair by clicking
its two tiles, sees the status line change, undoes with Escape and redoes with Shift+Escape,
lets the taken tiles fall, opens the menu, restarts the deal from it, takes screenshots and
checks what they show, and leaves through the menu's Exit control. A second run starts with
--deal ID and must show the very table the scripted driver deals for that id.

usage: window_e2e.py MAHJONG_BINARY OUTPUT_DIR [MAHJONG_CLI]
"""
import json
import os
import shutil
import subprocess
import sys
import time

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
    for tile in state["tilesOnScreen"]:
        if tile["free"]:
            by_key.setdefault(tile["key"], []).append(tile)
    for tiles in by_key.values():
        if len(tiles) >= 2:
            return tiles[0], tiles[1]
    raise Failure("no free matching pair on the table")


def scenario(game, x, out):
    # A first run asks for consent to personalised ads on the splash screen.
    s = game.wait_state("the consent prompt or the game's menu",
                        lambda s: "Accept" in s.get("controls", {}) or s.get("menu", "hidden") != "hidden", 20)
    if "Accept" in s.get("controls", {}):
        game.click_control("Accept")
    s = game.wait_state("the menu of the game scene",
                        lambda s: s.get("scene") == "Game" and s.get("menu", "hidden") != "hidden", 20)
    found = x.run("xdotool", "search", "--name", "^Mahjong$", check=False)
    expect(found.stdout.strip() != "", "a window named Mahjong is shown")

    game.click_control("ButtonNewGame")
    game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
    game.click_control("ButtonNewGameStart")
    s = game.wait_state("the deal to finish", lambda s: s["phase"] == "play" and s["tiles"] == 144, 20)
    dealt_table = s["onTable"]
    expect(s["deal"] is not None and s["deal"].startswith("0-N-"), f"the deal has an id: {s['deal']}")
    dealt = x.screenshot(os.path.join(out, "dealt.png"))
    share = ivory_share(dealt, TABLE)
    expect(share > 0.25, f"the dealt table shows tiles ({share:.0%} of the table area is ivory)")

    status_before = s["status"]
    first, second = free_pair(s)
    game.click((first["cx"], first["cy"]))
    game.click((second["cx"], second["cy"]))
    s = game.wait_state("the pair to be taken", lambda s: s["tiles"] == 142)
    expect(len(s["removed"]) == 1, "one pair on the undo stack")
    s = game.wait_state("the status line to show 142 tiles", lambda s: "left bones: 142" in s["status"])
    expect(s["status"] != status_before, f"status line changed: '{status_before}' -> '{s['status']}'")

    game.key("Escape")
    s = game.wait_state("undo to bring the pair back", lambda s: s["tiles"] == 144 and not s["removed"])
    ids = {t["id"] for t in s["tilesOnScreen"]}
    expect(first["id"] in ids and second["id"] in ids, "both tiles are back on the table")
    game.wait_state("the status line to show 144 tiles", lambda s: "left bones: 144" in s["status"])
    # The back key acts at most every 0.2 s of game time; with --seed a frame is 1/60 s of
    # it, and a still window draws some 10 frames a second.
    time.sleep(1.5)
    game.key("shift+Escape")
    s = game.wait_state("redo to take the pair again", lambda s: s["tiles"] == 142 and len(s["redo"]) == 0)
    expect(s["removed"] == [[first["id"], second["id"]]], "redo took the same pair")

    game.key("s")  # Fall
    time.sleep(0.3)  # the taken pair on its way down the screen
    x.screenshot(os.path.join(out, "fall.png"))
    s = game.wait_state("the state after the fall", lambda s: s["tiles"] == 142)
    expect(len(s["tilesOnScreen"]) == 142, "fallen tiles stay out of the game")

    game.click_control("HudMenu")
    game.wait_state("the menu over the table", lambda s: s["menu"] == "main" and s["phase"] == "menu")
    wait_until("the menu to be drawn", lambda: True, 0)
    menu = x.screenshot(os.path.join(out, "menu.png"))
    panel, beside = ivory_share(menu, MENU_PANEL), ivory_share(menu, BESIDE_MENU)
    expect(panel > 0.6, f"the menu panel is drawn ({panel:.0%} ivory)")
    expect(beside < 0.15, f"the table beside the menu is blurred and dimmed ({beside:.0%} ivory)")

    game.click_control("ButtonRestart")
    s = game.wait_state("the deal restarted", lambda s: s["phase"] == "play" and s["tiles"] == 144, 20)
    expect(s["onTable"] == dealt_table and not s["removed"], "restart deals the same table afresh")
    game.click_control("HudMenu")
    game.wait_state("the menu again", lambda s: s["menu"] == "main" and s["phase"] == "menu")

    game.click_control("ButtonExit")
    code = wait_until("the game to end after Exit", lambda: game.process.poll() is not None or None, 15)
    expect(game.process.returncode == 0, f"the game ends cleanly (exit code {game.process.returncode})")
    del code


def replay(game, cli, deal_id):
    s = game.wait_state("the asked deal", lambda s: s.get("phase") == "play" and s.get("tiles") == 144, 20)
    expect(s["deal"] == deal_id and s["menu"] == "hidden", f"--deal starts deal {deal_id}")
    answer = subprocess.run([cli, "play"], input=f"deal {deal_id}\n", capture_output=True, text=True,
                            check=True).stdout.splitlines()
    expect(json.loads(answer[0])["onTable"] == s["onTable"], "the window and the driver deal the same table")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    cli = sys.argv[3] if len(sys.argv) == 4 else None
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    try:
        # Ads that never load: the menu must not be covered by one while the test looks at it.
        with Xvfb() as x, Game(binary, x, out, ["--seed", "7"], settings={"adsFailLoads": True}) as game:
            scenario(game, x, out)
        if cli:
            os.makedirs(os.path.join(out, "replay"))
            with Xvfb() as x, Game(binary, x, os.path.join(out, "replay"),
                                   ["--skip-splash", "--deal", "2-N-83611"],
                                   settings={"adsFailLoads": True}) as game:
                replay(game, cli, "2-N-83611")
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
