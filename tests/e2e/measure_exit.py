"""Runs the game in a window under Xvfb with --exit-after SECONDS, its catalogue the stand-in
naming one of its hostile pictures six times (/hostile/NAME), and measures when the process
ends, counted from the click on the consent prompt: what a picture being fetched or decoded
at the quit adds to it.

    /usr/bin/python3 tests/e2e/measure_exit.py GAME SERVICE NAME SECONDS OUTDIR

Prints one JSON line.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_hostile  # noqa: E402
from xsession import Game, Xvfb  # noqa: E402


def main():
    game_binary, service_binary, picture, exit_after, out = sys.argv[1:6]
    os.makedirs(out, exist_ok=True)
    files, files_base = measure_hostile.start_service(service_binary, "normal", out)
    addresses = [f"{files_base}/hostile/{picture}"] * 6
    rows = os.path.join(out, "rows.json")
    with open(rows, "w") as f:
        json.dump([{"bundleIdentifier": "com.example.mahjong",
                    "MoreGamesLink": ",".join(["https://store.example/game"] * len(addresses)),
                    "moreGamesImageLink": ",".join(addresses)}], f)
    service, base = measure_hostile.start_service(service_binary, "normal", out, rows)
    settings = {"webServiceUrl": base + "/exec", "spreadsheetId": "sheet-1",
                "worksheetName": "Catalogue", "cataloguePassword": measure_hostile.PASSWORD,
                "adsFailLoads": True}
    try:
        with Xvfb() as x, Game(game_binary, x, out, ["--seed", "3", "--exit-after", exit_after],
                               settings=settings) as game:
            game.wait_state("the consent prompt", lambda s: "Accept" in s.get("controls", {}), 30)
            clicked = time.monotonic()
            game.click_control("Accept")
            game.process.wait(300)
            ended = time.monotonic() - clicked
        with open(game.log_path, errors="replace") as f:
            fetched = f.read().count("ImageURL:")
    finally:
        for running in (files, service):
            running.terminate()
            running.wait(10)
    print(json.dumps({"picture": picture, "exitAfter": float(exit_after),
                      "endedAfterSeconds": round(ended, 2), "picturesFetched": fetched}))


if __name__ == "__main__":
    main()
