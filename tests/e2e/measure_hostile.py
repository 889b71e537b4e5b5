"""Runs the game in a window under Xvfb against the catalogue stand-in in one of its modes and
measures what the catalogue costs the player: peak resident memory, the longest frame of game
work, whether the Games button still opens the pager, and what the log shows.

    /usr/bin/python3 tests/e2e/measure_hostile.py GAME SERVICE MODE OUTDIR

GAME is the mahjong binary, SERVICE the catalogue-service binary, MODE one of its modes (bombs,
many, commas, echo, forge, normal...), or "pictures:NAME,NAME*COUNT,..." for one catalogue row
naming the stand-in's hostile pictures (/hostile/NAME), each COUNT times. Screenshots of the
opened pager go to OUTDIR. Prints one JSON line of figures.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Game, Xvfb, wait_until  # noqa: E402

PASSWORD = "pa ss&w=rd?+%"
SAMPLE_ROWS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                           "catalogue-service", "sample-rows.json")


def peak_resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def start_service(binary, mode, workdir, rows=SAMPLE_ROWS):
    password = os.path.join(workdir, "password")
    with open(password, "w") as f:
        f.write(PASSWORD + "\n")
    service = subprocess.Popen([binary, "--port", "0", "--mode", mode, "--password-file", password,
                                "--rows", rows],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = service.stdout.readline()
    match = re.match(r"listening on (\S+)", line)
    if not match:
        service.kill()
        raise SystemExit(f"the catalogue service did not start: {line!r}")
    return service, "http://" + match.group(1)


def main():
    game_binary, service_binary, mode, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    shutil.rmtree(os.path.join(out, "data"), ignore_errors=True)  # each run starts as a first one
    services = []
    if mode.startswith("pictures:"):
        files, files_base = start_service(service_binary, "normal", out)
        services.append(files)
        addresses = []
        for item in mode.split(":", 1)[1].split(","):
            name, _, count = item.partition("*")
            addresses += [f"{files_base}/hostile/{name}"] * int(count or 1)
        rows = os.path.join(out, "rows.json")
        with open(rows, "w") as f:
            json.dump([{"bundleIdentifier": "com.example.mahjong",
                        "MoreGamesLink": ",".join(["https://store.example/game"] * len(addresses)),
                        "moreGamesImageLink": ",".join(addresses)}], f)
        service, base = start_service(service_binary, "normal", out, rows)
    else:
        service, base = start_service(service_binary, mode, out)
    services.append(service)
    timing = os.path.join(out, "timing.json")
    settings = {"webServiceUrl": base + "/exec", "spreadsheetId": "sheet-1",
                "worksheetName": "Catalogue", "cataloguePassword": PASSWORD,
                "adsFailLoads": True}
    figures = {"mode": mode}
    try:
        with Xvfb() as x, Game(game_binary, x, out, ["--seed", "3", "--timing-file", timing],
                               settings=settings) as game:
            s = game.wait_state("the consent prompt or the menu",
                                lambda s: "Accept" in s.get("controls", {}) or
                                s.get("menu", "hidden") != "hidden", 30)
            if "Accept" in s.get("controls", {}):
                game.click_control("Accept")
            game.wait_state("the game's menu", lambda s: s.get("scene") == "Game" and
                            s.get("menu", "hidden") != "hidden", 30)
            time.sleep(1)
            if "ButtonLater" in game.state().get("controls", {}):
                game.click_control("ButtonLater")  # a catalogue naming another version
            game.click_control("ButtonNewGame")
            game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
            game.click_control("ButtonNewGameStart")
            game.wait_state("a dealt table", lambda s: s["phase"] == "play", 30)
            # The pictures are fetched 8 s after start; give them time to arrive or fail.
            started = time.monotonic()
            while time.monotonic() - started < 14 and game.process.poll() is None:
                time.sleep(0.25)
            opened = time.monotonic()
            game.click_control("HudMoreGames")
            try:
                game.wait_state("the pager", lambda s: "PagerOpen" in s.get("controls", {}), 20)
                figures["pagerOpensInSeconds"] = round(time.monotonic() - opened, 2)
            except Exception:  # noqa: BLE001 - the figure says it did not open
                figures["pagerOpensInSeconds"] = None
            time.sleep(1.5)
            x.screenshot(os.path.join(out, f"pager-{mode}.png"))
            game.click_control("PagerNext")
            time.sleep(1.5)
            x.screenshot(os.path.join(out, f"pager-{mode}-2.png"))
            figures["peakResidentMiB"] = round(peak_resident_kib(game.process.pid) / 1024, 1)
            figures["endedEarly"] = game.process.poll()
            game.process.terminate()
            game.process.wait(30)
            game.log.flush()
            with open(game.log_path, "rb") as f:  # the log may hold anything a reply sent
                raw = f.read()
            log = raw.decode("utf-8", errors="replace")
            figures["logIsUtf8"] = raw.decode("utf-8", errors="ignore").encode() == raw
    finally:
        for running in services:
            running.terminate()
            running.wait(10)
    with open(timing) as f:
        frames = json.load(f)["frames"]
    work = [(f[1] - f[4], f[0]) for f in frames]
    longest = max(work)
    figures["longestFrameOfGameWorkMs"] = round(longest[0], 1)
    figures["frames"] = len(frames)
    figures["logLines"] = len(log.splitlines())
    figures["longestLogLine"] = max((len(line) for line in log.splitlines()), default=0)
    figures["passwordInLog"] = any(p in log for p in (PASSWORD, "pa%20ss", "pa+ss"))
    figures["controlCharactersInLog"] = bool(re.search(r"[\x00-\x08\x0b-\x1f\x7f\x85\u2028]", log))
    with open(os.path.join(out, f"game-{mode}.log"), "w") as f:
        f.write(log)
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
