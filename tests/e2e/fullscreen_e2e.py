"""End-to-end: F11 under an X server with no window manager, and under one (openbox).

Fullscreen fills the screen: the window the X server holds has the screen's size and its
corner, the game reports that size and lays out for it (every control of the menu within
the real window). A second F11 gives the window its own size and place back, again as the
server has it. Under a window manager the frame's news comes after the border changes.

usage: fullscreen_e2e.py MAHJONG_BINARY OUTPUT_DIR
"""
import os
import shutil
import subprocess
import sys
import time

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
    failed = 0
    for manager in (None, "openbox"):
        where = "under " + manager if manager else "with no window manager"
        run_out = os.path.join(out, manager or "bare")
        os.makedirs(run_out)
        try:
            with Xvfb(*SCREEN) as x:
                wm = None
                if manager:
                    wm = subprocess.Popen([manager], env=dict(os.environ, DISPLAY=x.display),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(1.0)  # it takes the screen before the window comes
                    if wm.poll() is not None:
                        raise Failure(f"{manager} did not start")
                try:
                    with Game(binary, x, run_out, ["--skip-splash", "--window", "1280x720"],
                              settings={"adsFailLoads": True}) as game:
                        scenario(game, x)
                finally:
                    if wm:
                        wm.terminate()
                        wm.wait(10)
        except Failure as failure:
            failed += 1
            print(f"FAILED {where}:", failure)
            log = os.path.join(run_out, "game.log")
            if os.path.exists(log):
                print("".join(open(log).readlines()[-40:]))
    print(f"{2 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
