"""Installs the game into a fresh prefix and checks that a desktop would find it, and that
the installed game runs from there with its own assets (no source tree needed).

usage: install_test.py CMAKE BUILD_DIR APP_ID PREFIX
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    cmake, build, app_id, prefix = sys.argv[1:]
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    failures = []

    def expect(condition, message):
        print(("ok: " if condition else "FAILED: ") + message)
        if not condition:
            failures.append(message)

    share = os.path.join(prefix, "share")
    game = os.path.join(prefix, "bin", "mahjong")
    expect(os.access(game, os.X_OK), "the game is in bin/")
    assets = os.path.join(share, "mahjong")
    expect(os.path.isfile(os.path.join(assets, "settings.json")), "its settings are in share/mahjong/")
    faces = [f for f in os.listdir(os.path.join(assets, "Tiles")) if f.endswith(".png")]
    expect(len(faces) == 42, f"the 42 tile faces are in share/mahjong/Tiles ({len(faces)})")
    sounds = [f for f in os.listdir(os.path.join(assets, "audio")) if f.endswith(".ogg")]
    expect(len(sounds) >= 9, f"its sounds are in share/mahjong/audio ({len(sounds)})")

    entry = os.path.join(share, "applications", app_id + ".desktop")
    expect(os.path.isfile(entry), "a desktop entry is in share/applications/")
    checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    expect(checked.returncode == 0 and not checked.stdout.strip(),
           "the desktop entry is valid " + checked.stdout.strip())
    metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")
    expect(os.path.isfile(metainfo), "AppStream metadata is in share/metainfo/")
    checked = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                             capture_output=True, text=True)
    expect(checked.returncode == 0, "the AppStream metadata is valid " + checked.stdout.strip().replace("\n", "; "))
    for size in ICON_SIZES:
        icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", app_id + ".png")
        ok = os.path.isfile(icon) and Image.open(icon).size == (size, size)
        expect(ok, f"a {size}x{size} icon is in the hicolor theme")

    # The installed game, with nothing telling it where its assets are.
    env = {k: v for k, v in os.environ.items() if k != "MAHJONG_ASSET_DIR"}
    env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               MAHJONG_DATA_DIR=os.path.join(prefix, "player-data"))
    run = subprocess.run([game, "--skip-splash", "--frames", "30"], env=env, capture_output=True,
                         text=True, timeout=60)
    log = run.stdout + run.stderr
    expect(run.returncode == 0, f"the installed game runs (exit code {run.returncode})")
    expect(f"Assets from {os.path.normpath(assets)}" in log,
           "it takes its assets from the prefix: " + next((l for l in log.splitlines() if "Assets from" in l), "none named"))
    errors = [l for l in log.splitlines() if l.startswith("[error]")]
    expect(not errors, "it finds every picture and sound: " + "; ".join(errors[:3]))
    if failures:
        print(log[-3000:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
