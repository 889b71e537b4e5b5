#!/usr/bin/env python3
"""Measures the game's window against a bare SDL2 window, side by side in one run.

The bare window (bare_window.c, compiled here with the system's C compiler) opens a window,
presents one cleared frame and sleeps in the event wait: the floor for any SDL2 program on
this machine. Both run under Xvfb with the software renderer at 1280x720, the program on one
core and the X server on another (taskset), and each figure is printed with its ratio to the
bare window's where one exists:

  - exec to the first painted frame (median of RUNS launches, interleaved with the bare
    window's), for a first launch (an empty data folder), a later launch (the first run's
    consent prompt answered, so the preference store is there: it is made by the first value
    saved) and a start straight into the table (menu);
  - resident memory with a dealt table, and under the result window after a victory;
  - the result window, muted, after a victory played out with the Win hint (fireworks) and
    after a defeat of self-play, each waited for in the state file: CPU of the game and the
    X server and wake-ups over 20 s from a second after it appeared, and the frames drawn
    in that time (from the timing file) with what a frame cost;
  - CPU while the dealt table stands still for 20 s: music on, music muted from the menu's
    sound switch, and with no audio device, and the main thread's wake-ups per second. These
    runs have no state file (it costs a file write per drawn frame): they click where the
    first run's state file showed the controls. Their data folder holds a preference store
    with one value, as a later launch finds it;
  - the CPU of a new deal (the game's and the X server's, from the click until 3 s later,
    less what standing still costs in that time), taken in the first of those runs (music
    on), without the state file: its rewrite after each of the deal's drawn frames is the
    measurement's own work (about a third as much again). The same taken in the run with
    the state file is printed beside it;
  - frame times during the deal and during self-play, from the game's timing file, in that
    same run without the state file; those of the run with it are printed beside them (its
    JSON rewrite after every drawn frame takes the core and the caches between frames).

Not a test: the figures depend on the machine. Run it on a release build:

  cmake --preset release && cmake --build --preset release -j6
  python3 tools/window-bench/window_bench.py build/release/src/app/mahjong [RUNS] [--starts-only]

--starts-only measures the first frames alone (a minute instead of several).

MAHJONG_BENCH_CORES=4,5 pins the program and the X server to other cores (default 2,3).
MAHJONG_BENCH_RENDERER=accelerated measures the game on SDL's OpenGL renderer; without it the
game chooses as it does for a player (here: SDL's software renderer).
"""
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from xsession import Failure, Game, Xvfb, wait_until  # noqa: E402

IDLE_SECONDS = 20.0
DEAL_WINDOW = 3.0
# MAHJONG_BENCH_CORES="GAME,X" moves them, so two measurements can run side by side.
GAME_CORE, X_CORE = (int(c) for c in os.environ.get("MAHJONG_BENCH_CORES", "2,3").split(","))


def cpu_seconds(pid):
    """CPU time of every thread of the process, from the scheduler's nanosecond counters."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0.0
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


def main_thread_switches(pid):
    """Voluntary context switches of the main thread: each is one sleep, so one wake-up."""
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def idle(pid, seconds=IDLE_SECONDS):
    """Percent of one core, and main-thread wake-ups per second, over `seconds`."""
    c0, s0, t0 = cpu_seconds(pid), main_thread_switches(pid), time.monotonic()
    time.sleep(seconds)
    c1, s1, t1 = cpu_seconds(pid), main_thread_switches(pid), time.monotonic()
    return (c1 - c0) / (t1 - t0) * 100.0, (s1 - s0) / (t1 - t0)


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    k = (len(ordered) - 1) * p / 100.0
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


# The game's renderer: "" lets it choose as it does for a player (SDL's software renderer on
# this machine, whose OpenGL is Mesa's llvmpipe), "accelerated" keeps SDL's OpenGL one.
RENDERER = ""


def renderer_env():
    """What the state-file sessions change in their environment for the renderer."""
    return {"SDL_RENDER_DRIVER": None, "SDL_FRAMEBUFFER_ACCELERATION": None,
            "MAHJONG_RENDERER": RENDERER or None}


def window_env(x, work, audio="dummy"):
    env = dict(os.environ, DISPLAY=x.display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER=audio,
               MAHJONG_DATA_DIR=os.path.join(work, "data"))
    for name in ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "MAHJONG_RENDERER"):
        env.pop(name, None)
    if RENDERER:
        env["MAHJONG_RENDERER"] = RENDERER
    return env


def build_bare(out_dir):
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.split()
    binary = os.path.join(out_dir, "bare_window")
    subprocess.run(["cc", "-O2", "-o", binary, os.path.join(HERE, "bare_window.c")] + flags, check=True)
    return binary


def first_frame_bare(bare, x):
    with tempfile.TemporaryDirectory() as work:
        stamp = os.path.join(work, "first")
        start = time.monotonic()
        subprocess.run(["taskset", "-c", str(GAME_CORE), bare, stamp, "quit"], env=window_env(x, work),
                       check=True, timeout=30)
        return (float(open(stamp).read()) - start) * 1000


def first_frame_game(binary, x, skip_splash, data_home=None):
    """A first launch (an empty data folder), or a later one in data_home's folder."""
    with tempfile.TemporaryDirectory() as work:
        timing = os.path.join(work, "timing.json")
        args = ["--frames", "3", "--timing-file", timing] + (["--skip-splash"] if skip_splash else [])
        start = time.monotonic()
        subprocess.run(["taskset", "-c", str(GAME_CORE), binary] + args,
                       env=window_env(x, data_home or work),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=30)
        t = json.load(open(timing))
        return (t["firstFrame"] - start) * 1000, (t["mainEntered"] - start) * 1000


def answer_consent(binary, x, data_home):
    """What a first run leaves in data_home's folder: the consent prompt answered, which saves
    the game's first preference and so makes the store."""
    store = os.path.join(data_home, "data", "preferences.sqlite3")
    with Game(binary, x, data_home) as game:
        os.sched_setaffinity(game.process.pid, {GAME_CORE})
        game.wait_state("the consent prompt", lambda s: "Accept" in s.get("controls", {}), 20)
        for attempt in range(5):  # a click while the splash still settles can go unseen
            game.click_control("Accept")
            try:
                game.wait_state("the answer taken", lambda s: "Accept" not in s.get("controls", {}), 4)
                break
            except Failure:
                if attempt == 4:
                    raise
        wait_until("the preference store", lambda: os.path.exists(store), 10)


def seed_preference_store(data):
    """A preference store holding one value, as any later launch finds it (the game makes
    the file with the first value it saves, and opens it at start once it is there)."""
    store = sqlite3.connect(os.path.join(data, "preferences.sqlite3"))
    store.execute("PRAGMA journal_mode=WAL")
    store.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                  "int_value INTEGER, text_value TEXT)")
    store.execute("INSERT INTO prefs VALUES('bench', 1, 1, NULL)")
    store.commit()
    store.close()


def bare_session(bare, x):
    with tempfile.TemporaryDirectory() as work:
        p = subprocess.Popen(["taskset", "-c", str(GAME_CORE), bare, os.path.join(work, "first")],
                             env=window_env(x, work))
        try:
            wait_until("the bare window", lambda: os.path.exists(os.path.join(work, "first")), 10)
            time.sleep(1.0)
            result = {"rss": rss_mib(p.pid)}
            result["idle"], result["wakeups"] = idle(p.pid)
        finally:
            p.terminate()
            p.wait(10)
    return result


def click_at(x, window, control):
    x.run("xdotool", "mousemove", "--sync", str(window[0] + control["cx"]), str(window[1] + control["cy"]))
    x.run("xdotool", "click", "1")


def game_session(binary, x, audio):
    """The measured game with its state file: the deal's CPU, self-play to the end, frame
    times, and where the controls are (for the sessions without a state file)."""
    result = {}
    with tempfile.TemporaryDirectory() as work:
        timing = os.path.join(work, "timing.json")
        with Game(binary, x, work, ["--skip-splash", "--timing-file", timing], audio=audio,
                  settings={"adsFailLoads": True}, env=renderer_env()) as game:
            os.sched_setaffinity(game.process.pid, {GAME_CORE})
            pid = game.process.pid
            menu = game.wait_state("the menu", lambda s: s.get("menu", "hidden") != "hidden", 20)
            result["controls"] = {k: menu["controls"][k] for k in ("ToggleSound", "ButtonNewGame")}
            game.click_control("ButtonNewGame")
            page = game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
            result["controls"]["ButtonNewGameStart"] = page["controls"]["ButtonNewGameStart"]
            c = page["controls"]["ButtonNewGameStart"]
            x.run("xdotool", "mousemove", "--sync", str(page["window"]["x"] + c["cx"]),
                  str(page["window"]["y"] + c["cy"]))
            time.sleep(0.5)
            g0, x0, t0 = cpu_seconds(pid), cpu_seconds(x.process.pid), time.monotonic()
            x.run("xdotool", "click", "1")
            game.wait_state("the deal", lambda s: s["phase"] == "play" and s["tiles"] == 144, 20)
            time.sleep(max(0.0, DEAL_WINDOW - (time.monotonic() - t0)))
            g1, x1, t1 = cpu_seconds(pid), cpu_seconds(x.process.pid), time.monotonic()
            x.run("xdotool", "mousemove", "5", "700")  # the pointer off the table
            time.sleep(2.0)
            still = idle(pid, 5.0)[0] / 100.0 * (t1 - t0)
            result["deal_ms"] = max(0.0, (g1 - g0 - still)) * 1000
            result["deal_x_ms"] = (x1 - x0) * 1000
            game.key("a")  # self-play
            final = game.wait_state("self-play to end the game", lambda s: s["result"] is not None, 180)
            result["result_header"] = final.get("resultHeader", "")
            game.process.terminate()  # SDL turns SIGTERM into a quit: the timing file is written
            game.process.wait(15)
        result.update(frame_times(timing))
    return result


def frame_times(timing):
    """Percentiles of the deal's and self-play's frames in a timing file."""
    frames = json.load(open(timing))["frames"]
    result = {}
    for phase in ("deal", "selfplay"):
        times = [f[1] for f in frames if f[3] == phase]
        result[phase] = {"frames": len(times), "p50": statistics.median(times) if times else float("nan"),
                         "p99": percentile(times, 99), "max": max(times) if times else float("nan")}
    return result


def window_origin(x, pid):
    out = wait_until("the window", lambda: x.run("xdotool", "search", "--sync", "--pid", str(pid), check=False).stdout.split(), 20)
    geometry = x.run("xdotool", "getwindowgeometry", "--shell", out[-1]).stdout
    values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def still_session(binary, x, audio, mute, controls, deal=False):
    """The game as a player has it, without a state file (it costs a write per drawn frame):
    a dealt table standing still, for CPU and memory; with `deal`, the CPU of the deal too."""
    result = {}
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        os.makedirs(data)
        with open(os.path.join(data, "settings.json"), "w") as f:
            json.dump({"adsFailLoads": True}, f)
        seed_preference_store(data)
        timing = os.path.join(work, "timing.json")
        timed = ["--timing-file", timing] if deal else []
        p = subprocess.Popen(["taskset", "-c", str(GAME_CORE), binary, "--skip-splash"] + timed,
                             env=window_env(x, work, audio), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        try:
            origin = window_origin(x, p.pid)
            time.sleep(2.0)
            if mute:
                click_at(x, origin, controls["ToggleSound"])
                time.sleep(0.5)
            click_at(x, origin, controls["ButtonNewGame"])
            time.sleep(1.0)
            start = controls["ButtonNewGameStart"]
            if deal:  # as in the run with the state file: the pointer rests on Start first
                x.run("xdotool", "mousemove", "--sync", str(origin[0] + start["cx"]),
                      str(origin[1] + start["cy"]))
                time.sleep(0.5)
                g0, x0, t0 = cpu_seconds(p.pid), cpu_seconds(x.process.pid), time.monotonic()
                x.run("xdotool", "click", "1")
                time.sleep(DEAL_WINDOW)
                g1, x1, t1 = cpu_seconds(p.pid), cpu_seconds(x.process.pid), time.monotonic()
            else:
                click_at(x, origin, start)
            x.run("xdotool", "mousemove", "5", "700")  # the pointer off the table
            time.sleep(5.0 - (DEAL_WINDOW if deal else 0.0))
            result["rss"] = rss_mib(p.pid)
            result["idle"], result["wakeups"] = idle(p.pid)
            if deal:
                still = result["idle"] / 100.0 * (t1 - t0)
                result["deal_ms"] = max(0.0, g1 - g0 - still) * 1000
                result["deal_x_ms"] = (x1 - x0) * 1000
        finally:
            p.terminate()  # SDL turns SIGTERM into a quit: the timing file is written
            p.wait(15)
        if deal:
            result.update(frame_times(timing))
    return result


def hinted(state):
    return [t for t in state["tilesOnScreen"] if t.get("clip") == "Hover"]


def play_to_victory(game):
    """Takes the pair the Win hint shows until the table is empty."""
    for _ in range(80):
        state = game.state()
        if state["result"]:
            return
        game.key("w")
        state = game.wait_state("a winning pair shown", lambda s: len(hinted(s)) >= 2 or s["result"], 10)
        if state["result"]:
            return
        a, b = hinted(state)[:2]
        game.click((a["cx"], a["cy"]))
        game.click((b["cx"], b["cy"]))
        game.wait_state("the pair taken", lambda s: s["tiles"] < state["tiles"] or s["result"], 10)


def result_session(binary, x, want_victory):
    """The result window after a victory (fireworks) or a defeat, with the state file (only
    a change of what it describes writes it; sparks flying are none): CPU and wake-ups over
    IDLE_SECONDS from a second after the window appeared, memory, and from the timing file
    the frames drawn in that time and what each cost."""
    for attempt in range(6):
        with tempfile.TemporaryDirectory() as work:
            timing = os.path.join(work, "timing.json")
            with Game(binary, x, work, ["--skip-splash", "--timing-file", timing],
                      settings={"adsFailLoads": True}, env=renderer_env()) as game:
                os.sched_setaffinity(game.process.pid, {GAME_CORE})
                game.wait_state("the menu", lambda s: s.get("menu", "hidden") != "hidden", 20)
                game.click_control("ToggleSound")  # muted, as the measurement asks
                game.click_control("ButtonNewGame")
                page = game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
                if want_victory and not page["controls"]["ToggleSolvable"].get("on", False):
                    game.click_control("ToggleSolvable")
                game.click_control("ButtonNewGameStart")
                game.wait_state("the deal", lambda s: s["phase"] == "play" and s["tiles"] == 144, 30)
                x.run("xdotool", "mousemove", "5", "700")
                if want_victory:
                    play_to_victory(game)
                else:
                    game.key("a")  # self-play takes pairs at random
                final = game.wait_state("the result window", lambda s: s["resultHeader"], 240)
                if (final["resultHeader"] == "Victory!") != want_victory:
                    continue
                time.sleep(1.0)
                pid = game.process.pid
                result = {"rss": rss_mib(pid)}
                x0 = cpu_seconds(x.process.pid)
                result["cpu"], result["wakeups"] = idle(pid)
                result["x_cpu"] = (cpu_seconds(x.process.pid) - x0) / IDLE_SECONDS * 100
                game.process.terminate()
                game.process.wait(15)
            frames = json.load(open(timing))["frames"]
            shown = [f for f in frames if f[3] == "result"]
            since = shown[0][5] + 1.0 if shown else 0
            late = [f for f in shown if f[5] >= since and f[2]]
            costs = [f[1] for f in late]
            result["frames"] = len(late)
            result["frame_p50"] = statistics.median(costs) if costs else 0.0
            result["frame_p99"] = percentile(costs, 99) if costs else 0.0
            result["header"] = final["resultHeader"]
            return result
    raise Failure("no " + ("victory" if want_victory else "defeat") + " in six games")


def ratio(a, b):
    return f"{a / b:.2f}×" if b > 0 else "—"


def print_starts(runs, starts):
    med = {k: statistics.median(v) for k, v in starts.items()}
    print(f"| figure | game | bare SDL2 window | ratio |")
    print(f"|---|---|---|---|")
    print(f"| exec → first painted frame, splash, first launch (median of {runs}) | {med['splash']:.0f} ms "
          f"(main() entered at {med['main']:.0f} ms) | {med['bare']:.0f} ms | {ratio(med['splash'], med['bare'])} |")
    print(f"| exec → first painted frame, splash, a later launch (preferences stored) | {med['later']:.0f} ms | "
          f"{med['bare']:.0f} ms | {ratio(med['later'], med['bare'])} |")
    print(f"| exec → first painted frame, straight to the table (--skip-splash) | {med['menu']:.0f} ms | "
          f"{med['bare']:.0f} ms | {ratio(med['menu'], med['bare'])} |")


def main():
    args = [a for a in sys.argv[1:] if a != "--starts-only"]
    starts_only = len(args) < len(sys.argv) - 1
    if len(args) not in (1, 2):
        print(__doc__)
        return 2
    global RENDERER
    RENDERER = os.environ.get("MAHJONG_BENCH_RENDERER", "")
    binary = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) == 2 else 7
    for tool in ("Xvfb", "xdotool", "taskset", "cc", "pkg-config"):
        if not shutil.which(tool):
            print(f"window_bench: {tool} is missing")
            return 2
    with tempfile.TemporaryDirectory() as build, Xvfb() as x:
        os.sched_setaffinity(x.process.pid, {X_CORE})
        bare = build_bare(build)
        starts = {"bare": [], "splash": [], "later": [], "menu": [], "main": []}
        kept = tempfile.TemporaryDirectory()
        answer_consent(binary, x, kept.name)
        for _ in range(runs):  # interleaved, so that a slow moment of the machine hits all
            starts["bare"].append(first_frame_bare(bare, x))
            frame, entered = first_frame_game(binary, x, False)
            starts["splash"].append(frame)
            starts["main"].append(entered)
            starts["later"].append(first_frame_game(binary, x, False, kept.name)[0])
            starts["menu"].append(first_frame_game(binary, x, True)[0])
        kept.cleanup()
        if starts_only:
            print_starts(runs, starts)
            return 0
        floor = bare_session(bare, x)
        victory = result_session(binary, x, True)
        defeat = result_session(binary, x, False)
        measured = game_session(binary, x, "dummy")
        sessions = [("music on", still_session(binary, x, "dummy", False, measured["controls"], True)),
                    ("music muted", still_session(binary, x, "dummy", True, measured["controls"])),
                    ("no audio device", still_session(binary, x, "none-at-all", False, measured["controls"]))]
    print_starts(runs, starts)
    s0 = sessions[0][1]
    print(f"| resident memory, dealt table | {s0['rss']:.1f} MiB | {floor['rss']:.1f} MiB | {ratio(s0['rss'], floor['rss'])} |")
    print(f"| resident memory, result window after a victory | {victory['rss']:.1f} MiB | | |")
    for name, r in sessions:
        print(f"| idle CPU, dealt table, {IDLE_SECONDS:.0f} s, {name} | {r['idle']:.3f} % "
              f"({r['wakeups']:.1f} wake-ups/s) | {floor['idle']:.3f} % ({floor['wakeups']:.1f}/s) | |")
    for name, r in (("victory, fireworks", victory), ("defeat", defeat)):
        print(f"| result window, {name}, muted, {IDLE_SECONDS:.0f} s from 1 s after it appeared | "
              f"{r['cpu']:.3f} % of a core ({r['wakeups']:.1f} wake-ups/s; X server {r['x_cpu']:.3f} %), "
              f"{r['frames']} frames drawn, p50 {r['frame_p50']:.3f} ms, p99 {r['frame_p99']:.3f} ms a frame | | |")
    r = measured
    print(f"| CPU of a new deal | {s0['deal_ms']:.0f} ms (X server {s0['deal_x_ms']:.0f} ms; with the state file "
          f"{r['deal_ms']:.0f} ms, X server {r['deal_x_ms']:.0f} ms) | | |")
    p, q = s0["deal"], r["deal"]
    print(f"| frame time, deal ({p['frames']} frames) | p50 {p['p50']:.2f} ms, p99 {p['p99']:.2f} ms, "
          f"max {p['max']:.2f} ms (with the state file, {q['frames']} frames: p50 {q['p50']:.2f}, "
          f"p99 {q['p99']:.2f}, max {q['max']:.2f} ms) | | |")
    q = r["selfplay"]  # self-play runs in the state file's session only
    print(f"| frame time, self-play, with the state file ({q['frames']} frames) | p50 {q['p50']:.2f} ms, "
          f"p99 {q['p99']:.2f} ms, max {q['max']:.2f} ms | | |")
    print(f"\nSelf-play ended with: {r['result_header'] or '?'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
