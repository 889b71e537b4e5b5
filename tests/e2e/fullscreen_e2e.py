"""End-to-end: F11 under an X server with no window manager.

Fullscreen fills the screen: the window the X server holds has the screen's size, the game
reports that size and lays out for it (every control of the menu within the real window).
A second F11 gives the window its own size and place back, again as the server has it.

usage: fullscreen_e2e.py MAHJONG_BINARY OUTPUT_DIR
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Game, Xvfb, wait_until  # noqa: E402

SCREEN = (1600, 900)
WINDOW = (1280, 720)


def real_geometry(x, game):
    """The game window's place and size as the X server has them."""
    ids = x.run("xdotool", "search", "--onlyvisible", "--pid", str(game.process.pid), check=False).stdout.split()
    if not ids:
        return None
    out = x.run("xwininfo", "-id", ids[-1]).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def reported(state):
    w = state["window"]
    return (w["x"], w["y"], w["w"], w["h"])


def check_laid_out_for(game, geometry, what):
    state = game.state()
    outside = [name for name, c in state.get("controls", {}).items()
               if not (0 <= c["cx"] < geometry[2] and 0 <= c["cy"] < geometry[3])]
    if outside:
        raise Failure(f"{what}: controls outside the {geometry[2]}x{geometry[3]} window: {outside}")


def settle_at(x, game, size, what):
    """Until the server's window and the game's report agree on a window of `size`."""
    def agreed():
        geometry = real_geometry(x, game)
        state = game.state()
        if geometry and state and geometry[2:] == size and reported(state)[2:] == size \
                and state.get("still"):
            return geometry
        return None
    try:
        return wait_until(what, agreed, 20)
    except Failure:
        raise Failure(f"{what}: the server has {real_geometry(x, game)}, "
                      f"the game reports {reported(game.state())}")


def scenario(game, x):
    game.wait_state("the menu", lambda s: s.get("controls") and s.get("still"))
    before = settle_at(x, game, WINDOW, "the window at its own size")
    events = game.events()
    game.key("F11")
    game.wait_state("F11 seen", lambda s: s["events"] > events)
    full = settle_at(x, game, SCREEN, "fullscreen at the screen's size")
    if full[:2] != (0, 0):
        raise Failure(f"fullscreen window at {full[:2]}, not at the screen's corner")
    check_laid_out_for(game, full, "fullscreen")
    events = game.events()
    game.key("F11")
    game.wait_state("the second F11 seen", lambda s: s["events"] > events)
    back = settle_at(x, game, WINDOW, "back in a window")
    if back[:2] != before[:2]:
        raise Failure(f"the window came back at {back[:2]}, not at {before[:2]}")
    check_laid_out_for(game, back, "back in a window")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    try:
        with Xvfb(*SCREEN) as x, Game(binary, x, out, ["--skip-splash", "--window", "1280x720"],
                                      settings={"adsFailLoads": True}) as game:
            scenario(game, x)
    except Failure as failure:
        print("FAILED:", failure)
        log = os.path.join(out, "game.log")
        if os.path.exists(log):
            print("".join(open(log).readlines()[-40:]))
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
