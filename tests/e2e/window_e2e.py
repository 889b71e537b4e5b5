"""End-to-end: the real mahjong binary in a real window under Xvfb, driven with xdotool.

In a 1280x720 window (the shape the game was designed for) and in an upright 720x1280 one
(a phone held upright): the menu, the new-game page, a dealt table, a hint, the free-tile
view, a selected tile and a result window, each screenshot checked for what matters. No
control leaves the window and no control's caption is under 12 points on a screen whose
shorter side has 720; under every highlight the tile's face stays as it is (its middle
differs from the plain table by next to nothing) while a frame around it shows; the top
tile of the tallest stack stands out from the floor below; upright, the table takes the
window's width. The result window names the deal, tells the time and the tiles left, and
its controls stand on its panel; after a defeat its undo returns to the table with the
last pair on it, free, and the overlay's verdict comes with the control it offers. In the
wide window the game also takes a pair by two clicks (after clicking one tile twice, which
leaves nothing selected), undoes it with Escape, redoes it with Shift+Escape, lets it fall,
restarts the deal from the menu and from the result window (the same table each time),
ends through the menu's Exit, and the sound it played into a file never clips.

A last run starts with --deal ID and must show the very table the scripted driver deals
for that id; that deal cannot be cleared, and the overlay says so and deals another.

usage: window_e2e.py MAHJONG_BINARY OUTPUT_DIR [MAHJONG_CLI]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys

from PIL import Image, ImageChops, ImageStat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Game, Xvfb, wait_until  # noqa: E402

MIN_CAPTION_POINTS = 12.0


def expect(condition, message):
    if not condition:
        raise Failure(message)
    print("ok:", message)


# ---------------------------------------------------------------- pixels

def luminance(image, box):
    return image.convert("L").crop(box)


def region(tile, left, top, right, bottom):
    """A part of a tile's face, as fractions of it, in screen pixels."""
    x, y, w, h = tile["x"], tile["y"], tile["w"], tile["h"]
    return (round(x + w * left), round(y + h * top), round(x + w * right), round(y + h * bottom))


def mean_difference(a, b, box):
    diff = ImageChops.difference(a.convert("RGB").crop(box), b.convert("RGB").crop(box))
    return sum(ImageStat.Stat(diff).mean) / 3


def ground(image, tile):
    """How light the face's ivory ground is: a high percentile of its luminance."""
    values = sorted(luminance(image, region(tile, 0.08, 0.08, 0.92, 0.92)).getdata())
    return values[int(len(values) * 0.9)]


def ivory_share(image, box):
    pixels = image.convert("RGB").crop(box).getdata()
    ivory = sum(1 for r, g, b in pixels if r > 190 and g > 180 and b > 150 and r >= b + 8)
    return ivory / float(len(pixels))


def frame_band(tile, width):
    """The strip just left of the face, where a highlight's frame lies."""
    y0, y1 = tile["y"] + tile["h"] * 0.2, tile["y"] + tile["h"] * 0.8
    return (tile["x"] - 1 - width, round(y0), tile["x"] - 1, round(y1))


# ---------------------------------------------------------------- checks

def check_controls(state, screen):
    """No control outside the window; every caption at least 12 points on a screen whose
    shorter side has 720 points (larger windows scale it up)."""
    w, h = state["window"]["w"], state["window"]["h"]
    minimum = MIN_CAPTION_POINTS * min(w, h) / 720.0
    controls = state.get("controls", {})
    outside = [n for n, c in controls.items()
               if c["x"] < -1 or c["y"] < -1 or c["x"] + c["w"] > w + 1 or c["y"] + c["h"] > h + 1]
    expect(not outside, f"{screen}: all {len(controls)} controls lie in the {w}x{h} window {outside}")
    small = {n: c["caption"] for n, c in controls.items() if "caption" in c and c["caption"] < minimum - 0.05}
    expect(not small, f"{screen}: every caption is at least {minimum:.0f} points {small}")


def check_faces_under(highlighted, plain, tiles, what):
    """The faces' middles as on the plain table; a frame just outside them."""
    assert tiles, what
    face = [mean_difference(highlighted, plain, region(t, 0.3, 0.3, 0.7, 0.7)) for t in tiles]
    expect(max(face) < 6, f"{what}: the middle of every face stays as it is "
           f"(largest mean difference {max(face):.1f} of 255 over {len(tiles)} tiles)")
    framed = [mean_difference(highlighted, plain, frame_band(t, 3)) for t in tiles]
    expect(statistics.median(framed) > 25, f"{what}: a frame shows around the faces "
           f"(median difference beside them {statistics.median(framed):.0f} of 255)")


def check_floors(image, state):
    """The top tile of the tallest stack stands out from the floor-0 tiles: a lighter face,
    and a shadow on the tiles below it."""
    tiles = state["tilesOnScreen"]
    top = max(tiles, key=lambda t: t["floor"])
    bottom = [t for t in tiles if t["floor"] == 0]
    expect(top["floor"] >= 4, f"the tallest stack has {top['floor'] + 1} floors")
    top_ground = ground(image, top)
    floor_ground = statistics.median(ground(image, t) for t in bottom)
    expect(top_ground >= floor_ground + 8,
           f"the top tile's face is lighter than the floor-0 faces ({top_ground} against {floor_ground})")
    # Right of its block (face, then the edge): its shadow on the floor below.
    edge = round(top["w"] * 0.13)
    x0 = top["x"] + top["w"] + edge + 1
    band = luminance(image, (x0, round(top["y"] + top["h"] * 0.2), x0 + 6, round(top["y"] + top["h"] * 0.8)))
    shade = statistics.median(band.getdata())
    expect(shade < 0.8 * top_ground,
           f"the top tile throws a shadow on the tiles below ({shade:.0f} against its face's {top_ground})")


def grab(x, game, out, name):
    path = x.screenshot(os.path.join(out, name + ".png"))
    return Image.open(path).convert("RGB"), game.state()


def free_pair(state):
    by_key = {}
    for tile in state["tilesOnScreen"]:
        if tile["free"]:
            by_key.setdefault(tile["key"], []).append(tile)
    for tiles in by_key.values():
        if len(tiles) >= 2:
            return tiles[0], tiles[1]
    raise Failure("no free matching pair on the table")


def settle(x, game):
    """No control lit up under the pointer, and the screen standing still."""
    before = game.events()
    moved = x.move_pointer(1, 1)
    return game.wait_still("the screen to stand still", before if moved else None)


def highlighted(s, clip, style=None):
    return [t for t in s["tilesOnScreen"] if t.get("clip") == clip and style in (None, t.get("style"))]


def lit(tiles):
    """Past the first tenth of their clip, when the light has come up."""
    return all(t.get("phase", 0) >= 0.1 for t in tiles)


# ---------------------------------------------------------------- the screens

def tour(game, x, out, size, wide):
    """Menu, new-game page, dealt table, hint, free tiles, a selected tile, result."""
    s = game.wait_state("the menu of the game scene",
                        lambda s: s.get("scene") == "Game" and s.get("menu", "hidden") != "hidden")
    settle(x, game)
    _, s = grab(x, game, out, f"{size}-menu")
    check_controls(s, f"{size} menu")
    game.click_control("ButtonNewGame")
    game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")
    settle(x, game)
    _, s = grab(x, game, out, f"{size}-newgame")
    check_controls(s, f"{size} new-game page")

    game.click_control("ButtonNewGameStart")
    game.wait_state("the deal to finish", lambda s: s["phase"] == "play" and s["tiles"] == 144)
    settle(x, game)
    plain, s = grab(x, game, out, f"{size}-dealt")
    check_controls(s, f"{size} dealt table")
    w, h = s["window"]["w"], s["window"]["h"]
    left = min(t["x"] for t in s["tilesOnScreen"])
    right = max(t["x"] + t["w"] for t in s["tilesOnScreen"])
    top = min(t["y"] for t in s["tilesOnScreen"])
    bottom = max(t["y"] + t["h"] for t in s["tilesOnScreen"])
    share = ivory_share(plain, (left, top, right, bottom))
    expect(share > 0.25, f"{size}: the dealt table shows tiles ({share:.0%} of its area is ivory)")
    if wide:
        check_floors(plain, s)
    else:
        expect(right - left > 0.85 * w, f"{size}: the table takes the window's width ({right - left} of {w})")
    return plain, s


def highlights(game, x, out, size, plain):
    game.key("h")
    game.wait_state("the hint's light", lambda s: len(highlighted(s, "Hover")) == 2 and lit(highlighted(s, "Hover")))
    image, s = grab(x, game, out, f"{size}-hint")
    hinted = highlighted(s, "Hover", "standard")
    expect(len(hinted) == 2, f"{size}: the hint shows a pair ({len(hinted)} tiles)")
    check_faces_under(image, plain, hinted, f"{size} hint")
    game.wait_state("the hint to end", lambda s: not highlighted(s, "Hover"))

    game.key("space")
    game.wait_state("the free-tile view's light", lambda s: highlighted(s, "Hover") and lit(highlighted(s, "Hover")))
    image, s = grab(x, game, out, f"{size}-free")
    free = highlighted(s, "Hover", "quiet")
    expect(len(free) == sum(1 for t in s["tilesOnScreen"] if t["free"]),
           f"{size}: the free-tile view frames every free tile ({len(free)})")
    check_faces_under(image, plain, free, f"{size} free tiles")
    game.wait_state("the free-tile view to end", lambda s: not highlighted(s, "Hover"))

    tile = next(t for t in s["tilesOnScreen"] if t["free"])
    game.click((tile["cx"], tile["cy"]))
    x.move_pointer(1, 1)  # no control lit up under the pointer
    game.wait_state("the clicked tile to show its selection",
                    lambda s: [t["id"] for t in highlighted(s, "Selected")] == [tile["id"]])
    image, s = grab(x, game, out, f"{size}-selected")
    selected = highlighted(s, "Selected")
    expect([t["id"] for t in selected] == [tile["id"]], f"{size}: the clicked tile is selected")
    check_faces_under(image, plain, selected, f"{size} selected tile")
    # The same place again (the pointer is there already): the tile is let go, nothing taken.
    game.click((tile["cx"], tile["cy"]))
    s = game.wait_state("the selection to fade out",
                        lambda s: not any(t.get("clip") == "Selected" for t in s["tilesOnScreen"]))
    expect(s["tiles"] == 144, f"{size}: a second click on the selected tile lets it go")


RESULT_CONTROLS = ("ButtonNewGame", "ButtonRestartDeal", "ButtonUndoLastPair")
# What the overlay says of the table, and the control it offers with it.
OFFERS = {"can be cleared": None,
          "cannot be cleared any more": "HudUndoOffer",
          "This deal cannot be cleared": "HudNewDealOffer"}


def check_result_window(image, s, size):
    """What the window tells of the game that ended, and its controls on its panel."""
    check_controls(s, f"{size} result window")
    expect(s["resultDeal"] == f"Deal {s['deal']}", f"{size}: the result window names the deal ({s['resultDeal']})")
    expect(s["resultDetails"].startswith("Time "), f"{size}: it tells the time ({s['resultDetails']})")
    names = [n for n in RESULT_CONTROLS if n in s["controls"]]
    if s["result"] == "defeat":
        expect(s["resultDetails"].endswith(f" {s['tiles']} tiles left"), f"{size}: and the tiles left")
        expect(names == list(RESULT_CONTROLS), f"{size}: after a defeat it offers {names}")
    else:
        expect(names == list(RESULT_CONTROLS[:2]), f"{size}: after a victory it offers {names}")
    for n in names:
        c = s["controls"][n]
        beside = [ivory_share(image, (px - 1, c["cy"] - 4, px + 1, c["cy"] + 4))
                  for px in (c["x"] - 4, c["x"] + c["w"] + 4)]
        expect(min(beside) > 0.9, f"{size}: {n} stands on the window's panel (ivory beside it: {beside})")
    overlapping = [(a, b) for i, a in enumerate(names) for b in names[i + 1:]
                   if overlap(s["controls"][a], s["controls"][b])]
    expect(not overlapping, f"{size}: no two of its controls overlap {overlapping}")


def overlap(a, b):
    return a["x"] < b["x"] + b["w"] and b["x"] < a["x"] + a["w"] and a["y"] < b["y"] + b["h"] and b["y"] < a["y"] + a["h"]


def check_offer(s, what):
    text = s["clearableText"]
    expect(text in OFFERS or (text == "" and not s["solverSearching"]), f"{what}: the overlay says '{text}'")
    shown = [n for n in ("HudUndoOffer", "HudNewDealOffer") if n in s["controls"]]
    expected = [OFFERS[text]] if OFFERS.get(text) else []
    expect(shown == expected, f"{what}: with it the overlay offers {shown}")


def result(game, x, out, size):
    """Self-play to the end of the game, until it loses (a win, now and then, is checked and
    the deal restarted)."""
    for _ in range(4):
        settle(x, game)
        game.click_control("HudSelfPlay")
        ended = game.wait_state("self-play to end the game", lambda s: s["result"] is not None, 90)
        if ended["result"] == "defeat":
            settle(x, game)
        else:
            # Fireworks fly until a control is used: the screen never stands still.
            x.move_pointer(1, 1)
            game.wait_state("the result window", lambda s: s.get("resultHeader"))
        name = f"{size}-result" + ("" if ended["result"] == "defeat" else "-victory")
        image, s = grab(x, game, out, name)
        check_result_window(image, s, size)
        if s["result"] == "defeat":
            return s
        game.click_control("ButtonRestartDeal")
        game.wait_state("the deal dealt again", lambda s: s["phase"] == "play" and s["tiles"] == 144)
    raise Failure("self-play won four times in a row")


def undo_last_pair(game, x, out, size, ended):
    """After a defeat: the table again with the last pair on it, and the game goes on."""
    last = ended["removed"][-1]
    game.click_control("ButtonUndoLastPair")
    s = game.wait_state("the table with the last pair back",
                        lambda s: s["result"] is None and s["phase"] == "play" and s["tiles"] == ended["tiles"] + 2)
    on = {t["id"]: t for t in s["tilesOnScreen"]}
    expect(all(i in on and on[i]["free"] for i in last), f"{size}: the last pair {last} lies free on the table again")
    expect(s["removed"] == ended["removed"][:-1] and "HudUndo" in s["controls"],
           f"{size}: the game goes on from the pair before, with its overlay")
    # The search has a time limit: without an answer in it, the overlay says nothing.
    s = game.wait_state("the solver's verdict on the table",
                        lambda s: s["clearableText"] != "" or not s["solverSearching"], 60)
    settle(x, game)
    _, s = grab(x, game, out, f"{size}-undone")
    check_controls(s, f"{size} table after undoing the last pair")
    check_offer(s, f"{size} table after undoing the last pair")
    first, second = on[last[0]], on[last[1]]
    game.click((first["cx"], first["cy"]))
    game.click((second["cx"], second["cy"]))
    s = game.wait_state("the same pair to end the game again", lambda s: s["result"] == "defeat")
    expect(s["tiles"] == ended["tiles"], f"{size}: taking the pair again ends the game again")


def restart_from_result(game, dealt):
    game.click_control("ButtonRestartDeal")
    s = game.wait_state("the deal dealt again", lambda s: s["phase"] == "play" and s["tiles"] == 144)
    expect(s["onTable"] == dealt["onTable"] and not s["removed"] and s["deal"] == dealt["deal"],
           "the result window's restart deals the same table afresh")


def pair_and_undo(game, x, out):
    s = game.state()
    status_before = s["status"]
    first, second = free_pair(s)
    game.click((first["cx"], first["cy"]))
    game.click((second["cx"], second["cy"]))
    s = game.wait_state("the pair to be taken", lambda s: s["tiles"] == 142)
    expect(len(s["removed"]) == 1, "one pair on the undo stack")
    s = game.wait_state("the status line to show 142 tiles", lambda s: "left bones: 142" in s["status"])
    expect(s["status"] != status_before, f"status line changed: '{status_before}' -> '{s['status']}'")
    game.key("Escape")
    s = game.wait_state("undo to bring the pair back", lambda s: s["tiles"] == 144 and not s["removed"])
    ids = {t["id"] for t in s["tilesOnScreen"]}
    expect(first["id"] in ids and second["id"] in ids, "both tiles are back on the table")
    game.wait_state("the status line to show 144 tiles", lambda s: "left bones: 144" in s["status"])
    # A fresh press acts at once, however soon after the last one (only a held key waits
    # 0.2 s of game time between repeats).
    game.key("shift+Escape")
    s = game.wait_state("redo to take the pair again", lambda s: s["tiles"] == 142 and not s["redo"])
    expect(s["removed"] == [[first["id"], second["id"]]], "redo took the same pair")
    before = game.events()
    game.key("s")  # Fall
    game.wait_state("the key to be seen", lambda s: s["events"] > before)  # the pair on its way down
    x.screenshot(os.path.join(out, "1280x720-fall.png"))
    s = game.wait_state("the state after the fall", lambda s: s["tiles"] == 142)
    expect(len(s["tilesOnScreen"]) == 142, "fallen tiles stay out of the game")


def restart_from_menu(game, x, out, dealt):
    """The menu over the table, and its restart: the same table afresh."""
    game.click_control("HudMenu")
    game.wait_state("the menu over the table", lambda s: s["menu"] == "main" and s["phase"] == "menu")
    settle(x, game)
    menu, s = grab(x, game, out, "1280x720-menu-over-table")
    beside = ivory_share(menu, (20, 100, 300, 700))
    expect(beside < 0.15, f"the table beside the menu is blurred and dimmed ({beside:.0%} ivory)")
    check_controls(s, "1280x720 menu over the table")
    game.click_control("ButtonRestart")
    s = game.wait_state("the deal restarted", lambda s: s["phase"] == "play" and s["tiles"] == 144)
    expect(s["onTable"] == dealt["onTable"] and not s["removed"] and s["deal"] == dealt["deal"],
           "restart deals the same table afresh")


def check_sound(path):
    """The mixed output the disk driver wrote (16-bit samples): never at full scale."""
    with open(path, "rb") as f:
        data = f.read()
    samples = memoryview(data[: len(data) // 2 * 2]).cast("h")
    clipped = sum(1 for v in samples if v >= 32767 or v <= -32768)
    loudest = max((abs(v) for v in samples), default=0)
    expect(len(samples) > 22050, f"the game's sound was recorded ({len(samples)} samples)")
    expect(clipped == 0, f"the sound never clips (loudest sample {loudest} of 32767)")


def wide_scenario(game, x, out):
    # A first run asks for consent to personalised ads on the splash screen.
    s = game.wait_state("the consent prompt or the game's menu",
                        lambda s: "Accept" in s.get("controls", {}) or s.get("menu", "hidden") != "hidden")
    if "Accept" in s.get("controls", {}):
        game.click_control("Accept")
    found = x.run("xdotool", "search", "--name", "^Mahjong$", check=False)
    expect(found.stdout.strip() != "", "a window named Mahjong is shown")
    plain, dealt = tour(game, x, out, "1280x720", True)
    expect(dealt["deal"] is not None and dealt["deal"].startswith("0-N-"), f"the deal has an id: {dealt['deal']}")
    pair_and_undo(game, x, out)
    restart_from_menu(game, x, out, dealt)
    settle(x, game)
    highlights(game, x, out, "1280x720", plain)
    ended = result(game, x, out, "1280x720")
    undo_last_pair(game, x, out, "1280x720", ended)
    restart_from_result(game, dealt)
    game.click_control("HudMenu")
    game.wait_state("the main page", lambda s: s["menu"] == "main")
    game.click_control("ButtonExit")
    wait_until("the game to end after Exit", lambda: game.process.poll() is not None or None, 60)
    expect(game.process.returncode == 0, f"the game ends cleanly (exit code {game.process.returncode})")


def upright_scenario(game, x, out):
    plain, _ = tour(game, x, out, "720x1280", False)
    highlights(game, x, out, "720x1280", plain)
    ended = result(game, x, out, "720x1280")
    undo_last_pair(game, x, out, "720x1280", ended)
    game.click_control("ButtonNewGame")  # the result window's: on to the new-game page
    game.wait_state("the new-game page", lambda s: s["menu"] == "newgame")


def replay(game, x, out, cli, deal_id):
    s = game.wait_state("the asked deal", lambda s: s.get("phase") == "play" and s.get("tiles") == 144)
    expect(s["deal"] == deal_id and s["menu"] == "hidden", f"--deal starts deal {deal_id}")
    answer = subprocess.run([cli, "play"], input=f"deal {deal_id}\n", capture_output=True, text=True,
                            check=True).stdout.splitlines()
    expect(json.loads(answer[0])["onTable"] == s["onTable"], "the window and the driver deal the same table")
    # That deal is dealt unclearable: the overlay says so and offers another deal.
    s = game.wait_state("the solver's verdict on the dealt table", lambda s: s["clearableText"] != "", 60)
    settle(x, game)
    _, s = grab(x, game, out, "1280x720-unclearable")
    expect(s["clearableText"] == "This deal cannot be cleared", f"the overlay says '{s['clearableText']}'")
    check_offer(s, "the unclearable deal")
    check_controls(s, "1280x720 unclearable deal")
    game.click_control("HudNewDealOffer")
    s = game.wait_state("another deal", lambda s: s["deal"] != deal_id and s["phase"] == "play" and s["tiles"] == 144)
    expect(s["deal"].startswith("2-N-"), f"another deal of the same layout and difficulty: {s['deal']}")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    binary, out = sys.argv[1], sys.argv[2]
    cli = sys.argv[3] if len(sys.argv) == 4 else None
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    sound = os.path.join(out, "sound.raw")
    try:
        # Ads that never load: no ad covers a screen while the test looks at it.
        wide = os.path.join(out, "wide")
        os.makedirs(wide)
        with Xvfb(1280, 720) as x, Game(binary, x, wide, ["--seed", "7"], audio="disk",
                                       settings={"adsFailLoads": True}, sound_file=sound) as game:
            wide_scenario(game, x, out)
        check_sound(sound)
        upright = os.path.join(out, "upright")
        os.makedirs(upright)
        with Xvfb(720, 1280) as x, Game(binary, x, upright, ["--seed", "7", "--skip-splash", "--window", "720x1280"],
                                        settings={"adsFailLoads": True}) as game:
            upright_scenario(game, x, out)
        if cli:
            replayed = os.path.join(out, "replay")
            os.makedirs(replayed)
            with Xvfb(1280, 720) as x, Game(binary, x, replayed, ["--skip-splash", "--deal", "2-N-83611"],
                                            settings={"adsFailLoads": True}) as game:
                replay(game, x, out, cli, "2-N-83611")
    except Failure as failure:
        print("FAILED:", failure)
        for folder in ("wide", "upright", "replay"):
            log = os.path.join(out, folder, "game.log")
            if os.path.exists(log):
                print(f"--- {folder} game log (last lines) ---")
                print("".join(open(log).readlines()[-40:]))
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
