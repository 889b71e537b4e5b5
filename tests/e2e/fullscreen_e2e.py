"""End-to-end: F11 under an X server with no window manager, and under one (openbox).

Fullscreen fills the screen: the window the X server holds has the screen's size at its
corner, the game reports that size and lays out for it (every control of the menu within the
real window). A second F11 gives the window its own size and place back, again as the
server has it. With no manager the game places a borderless window itself; under one it asks
the manager, which would otherwise keep the window's frame (and its own offsets) in the way.

usage: fullscreen_e2e.py MAHJONG_BINARY OUTPUT_DIR
"""
import os
import shutil
import subprocess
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


class WindowManager:
    """openbox on the X server, until it has taken the root window."""

    def __init__(self, x):
        self.x = x
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": self.x.display},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("openbox", lambda: self.process.poll() is not None or self._running(), 10)
        if self.process.poll() is not None:
            raise Failure("openbox did not start")
        return self

    def _running(self):
        out = self.x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
        return "window id" in out

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(5)


def run(binary, out, managed):
    os.makedirs(out)
    try:
        with Xvfb(*SCREEN) as x:
            manager = WindowManager(x) if managed else None
            if manager:
                manager.__enter__()
            try:
                with Game(binary, x, out, ["--skip-splash", "--window", "1280x720"],
                          settings={"adsFailLoads": True}) as game:
                    scenario(game, x)
            finally:
                if manager:
                    manager.__exit__()
    except Failure as failure:
        print(f"FAILED ({'under openbox' if managed else 'no window manager'}):", failure)
        log = os.path.join(out, "game.log")
        if os.path.exists(log):
            print("".join(open(log).readlines()[-40:]))
        return False
    return True


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    passed = sum(run(binary, os.path.join(out, name), managed)
                 for name, managed in (("bare", False), ("openbox", True)))
    print(f"{passed} passed, {2 - passed} failed")
    return 0 if passed == 2 else 1


if __name__ == "__main__":
    sys.exit(main())
