#!/usr/bin/env python3
"""Screenshots of what moves, as a player sees it: the dealt table, a hint, a blocked tile's
"Wrong" frame, a taken pair on its way up, and the result window with its fireworks, at
each window size given (default 1280x720, 1024x768 and 720x1280).

  python3 tools/motion-shots/motion_shots.py build/release/src/app/mahjong OUT_DIR [WxH ...]

The victory is played out with the Win hint: the game shows a pair that keeps the table
clearable, and the script takes it, until the table is empty. Not a test: it writes
pictures for a person to look at.
"""
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from xsession import Failure, Game, Xvfb  # noqa: E402


def start_deal(game):
    game.wait_state("the menu", lambda s: s.get("menu", "hidden") != "hidden", 20)
    game.click_control("ButtonNewGame")
    page = game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
    if not page["controls"].get("ToggleSolvable", {}).get("on", False):
        game.click_control("ToggleSolvable")
    game.click_control("ButtonNewGameStart")
    return game.wait_state("the deal", lambda s: s["phase"] == "play" and s["tiles"] == 144, 30)


def tile_point(tile):
    return (tile["cx"], tile["cy"])


def shown(game, path):
    time.sleep(0.05)
    return game.x.screenshot(path)


def hinted(state):
    return [t for t in state["tilesOnScreen"] if t.get("clip") == "Hover"]


def take_hinted_pair(game):
    game.key("w")
    state = game.wait_state("a winning pair shown", lambda s: len(hinted(s)) >= 2 or s["result"], 10)
    if state["result"]:
        return state
    a, b = hinted(state)[:2]
    game.click(tile_point(a))
    game.click(tile_point(b))
    return game.wait_state("the pair taken", lambda s: s["tiles"] < state["tiles"] or s["result"], 10)


def shots(binary, out, size):
    w, h = size
    name = f"{w}x{h}"
    with tempfile.TemporaryDirectory() as work, Xvfb(w, h) as x:
        with Game(binary, x, work, ["--skip-splash", "--window", f"{w}x{h}"],
                  settings={"adsFailLoads": True}) as game:
            state = start_deal(game)
            x.run("xdotool", "mousemove", "1", str(h - 2))
            time.sleep(1.0)
            shown(game, os.path.join(out, f"{name}-table.png"))
            game.key("h")
            time.sleep(0.45)
            shown(game, os.path.join(out, f"{name}-hint.png"))
            time.sleep(1.0)
            state = game.state()
            blocked = [t for t in state["tilesOnScreen"] if not t["free"] and t["floor"] == 0]
            game.click(tile_point(blocked[len(blocked) // 2]))
            time.sleep(0.12)
            shown(game, os.path.join(out, f"{name}-blocked.png"))
            time.sleep(1.0)
            # A pair on its way up, a moment and a while after it was taken.
            game.key("w")
            state = game.wait_state("a winning pair shown", lambda s: len(hinted(s)) >= 2, 10)
            a, b = hinted(state)[:2]
            game.click(tile_point(a))
            game.click(tile_point(b))
            shown(game, os.path.join(out, f"{name}-rise-at-once.png"))
            time.sleep(0.9)
            shown(game, os.path.join(out, f"{name}-rise-1s.png"))
            time.sleep(1.5)
            shown(game, os.path.join(out, f"{name}-rise-2.5s.png"))
            state = game.state()
            for _ in range(80):
                if state["result"]:
                    break
                state = take_hinted_pair(game)
            state = game.wait_state("the result window", lambda s: s["resultHeader"], 20)
            time.sleep(1.5)
            shown(game, os.path.join(out, f"{name}-result-{state['resultHeader'].strip('!').lower()}.png"))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    binary, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(out, exist_ok=True)
    sizes = [tuple(int(v) for v in a.split("x")) for a in sys.argv[3:]] or \
        [(1280, 720), (1024, 768), (720, 1280)]
    for size in sizes:
        try:
            shots(binary, out, size)
        except Failure as e:
            print(f"{size[0]}x{size[1]}: {e}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
