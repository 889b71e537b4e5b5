"""Measures the game in a window under Xvfb (software renderer, 1280x720).

Start-up time to the first frame of the menu, resident memory with a dealt table, CPU use
while sitting still on a dealt table, and frame times during a deal and during self-play.
Prints the figures as a Markdown table. Not a test: figures depend on the machine.

usage: measure_window.py MAHJONG_BINARY [RUNS [WIDTHxHEIGHT]]   (default 10 runs, 1280x720)
"""
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Game, Xvfb, wait_until  # noqa: E402


def cpu_seconds(pid):
    """CPU time of every thread of the process, from the scheduler's nanosecond counters."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            total += int(open(path).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


def rss_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100.0
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def startup(binary, x, runs, size):
    """Milliseconds from spawning the process to its first drawn frame of the menu."""
    figures = []
    for i in range(runs):
        with tempfile.TemporaryDirectory() as work:
            timing = os.path.join(work, "timing.json")
            env = dict(os.environ, DISPLAY=x.display, SDL_VIDEODRIVER="x11", SDL_RENDER_DRIVER="software",
                       SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0",
                       MAHJONG_DATA_DIR=os.path.join(work, "data"))
            start = time.monotonic()
            subprocess.run([binary, "--skip-splash", "--frames", "5", "--timing-file", timing, "--window", size],
                           env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=30)
            t = json.load(open(timing))
            figures.append(((t["firstMenuFrame"] - start) * 1000, (t["mainEntered"] - start) * 1000))
    return figures


def session(binary, x, work, audio, size):
    """One game: deal, sit still, self-play to the end. Returns memory, CPU and frame times."""
    timing = os.path.join(work, "timing.json")
    result = {}
    with Game(binary, x, work, ["--skip-splash", "--timing-file", timing, "--window", size], audio=audio,
              settings={"adsFailLoads": True}) as game:
        game.wait_state("the menu", lambda s: s.get("menu", "hidden") != "hidden", 20)
        game.click_control("ButtonNewGame")
        game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
        game.click_control("ButtonNewGameStart")
        game.wait_state("the deal", lambda s: s["phase"] == "play" and s["tiles"] == 144, 20)
        x.run("xdotool", "mousemove", "5", "700")  # the pointer off the table
        time.sleep(1.0)
        result["rss_mib"] = rss_kib(game.process.pid) / 1024.0
        before, t0 = cpu_seconds(game.process.pid), time.monotonic()
        time.sleep(10.0)
        after, t1 = cpu_seconds(game.process.pid), time.monotonic()
        result["idle_cpu_percent"] = (after - before) / (t1 - t0) * 100.0
        result["rss_after_idle_mib"] = rss_kib(game.process.pid) / 1024.0
        game.click_control("HudSelfPlay")
        game.wait_state("self-play to end the game", lambda s: s["result"] is not None, 120)
        time.sleep(0.5)
        game.process.terminate()  # SDL turns SIGTERM into a quit: the timing file is written
        game.process.wait(15)
    frames = json.load(open(timing))["frames"]
    for phase in ("deal", "selfplay"):
        times = [f[1] for f in frames if f[3] == phase]
        drawn = sum(1 for f in frames if f[3] == phase and f[2])
        result[phase] = {"frames": len(times), "drawn": drawn, "median_ms": statistics.median(times),
                         "p99_ms": percentile(times, 99), "max_ms": max(times)}
    return result


def main():
    if len(sys.argv) not in (2, 3, 4):
        print(__doc__)
        return 2
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) >= 3 else 10
    size = sys.argv[3] if len(sys.argv) == 4 else "1280x720"
    width, height = (int(v) for v in size.split("x"))
    with Xvfb(width, height) as x:
        starts = startup(binary, x, runs, size)
        with tempfile.TemporaryDirectory() as work:
            with_sound = session(binary, x, work, "dummy", size)
        with tempfile.TemporaryDirectory() as work:
            silent = session(binary, x, work, "none-at-all", size)
    first = [s[0] for s in starts]
    print(f"| figure | measured | target |")
    print(f"|---|---|---|")
    print(f"| process start to first menu frame (median of {runs}) | {statistics.median(first):.0f} ms "
          f"(min {min(first):.0f}, max {max(first):.0f}; main() entered after {statistics.median(s[1] for s in starts):.0f} ms) | < 100 ms |")
    for name, r in (("audio on the dummy device", with_sound), ("no audio device", silent)):
        print(f"| resident memory, dealt table ({name}) | {r['rss_mib']:.1f} MiB ({r['rss_after_idle_mib']:.1f} after 10 s) | < 40 MB |")
        print(f"| CPU sitting still on a dealt table, 10 s ({name}) | {r['idle_cpu_percent']:.2f} % of one core | < 0.2 % |")
        for phase in ("deal", "selfplay"):
            p = r[phase]
            print(f"| frame time during {phase} ({name}; {p['frames']} frames, {p['drawn']} drawn) | median {p['median_ms']:.2f} ms, "
                  f"p99 {p['p99_ms']:.2f} ms, max {p['max_ms']:.2f} ms | p99 < 8 ms |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
