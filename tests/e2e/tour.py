"""Walks the game through the screens a player sees and saves a screenshot of each.

The menu, the new-game page, a dealt table, a hint, the free-tile view and a result
window, in a window of the given size (its own Xvfb of the same size).

usage: tour.py MAHJONG_BINARY OUTPUT_DIR WIDTHxHEIGHT [...]
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Game, Xvfb  # noqa: E402


def tour(game, x, out, prefix):
    """Returns {screen name: (screenshot path, state when it was taken)}."""
    shots = {}

    def shoot(name, state):
        path = x.screenshot(os.path.join(out, f"{prefix}{name}.png"))
        shots[name] = (path, state)
        return path

    s = game.wait_state("the menu of the game scene",
                        lambda s: s.get("scene") == "Game" and s.get("menu", {}).get("shown"), 20)
    time.sleep(0.3)
    shoot("menu", game.state())
    game.click_control("ButtonNewGame")
    s = game.wait_state("the new-game page", lambda s: s["menu"]["page"] == "new")
    time.sleep(0.3)
    shoot("newgame", game.state())
    game.click_control("ButtonNewGameStart")
    s = game.wait_state("the deal to finish",
                        lambda s: s["phase"] == "play" and len(s["tiles"]) == 144, 20)
    x.run("xdotool", "mousemove", "1", "1")
    time.sleep(0.4)
    shoot("dealt", game.state())
    game.key("h")
    time.sleep(0.45)
    shoot("hint", game.state())
    time.sleep(2.5)
    game.key("space")
    time.sleep(0.45)
    shoot("free", game.state())
    time.sleep(2.5)
    game.key("a")
    s = game.wait_state("self-play to end the game", lambda s: s["result"]["shown"], 60)
    time.sleep(1.0)
    shoot("result", game.state())
    return shots


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for size in sys.argv[3:]:
        w, h = (int(v) for v in size.split("x"))
        work = os.path.join(out, f"work-{size}")
        os.makedirs(work, exist_ok=True)
        try:
            with Xvfb(w, h) as x, Game(binary, x, work, ["--seed", "7", "--skip-splash", "--window", size],
                                       settings={"adsFailLoads": True}) as game:
                tour(game, x, out, f"{size}-")
        except Failure as failure:
            print("FAILED:", failure)
            return 1
        print("saved", size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
