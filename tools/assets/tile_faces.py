"""The 42 mahjong tile faces, drawn from primitives and two fonts."""

import math

from PIL import Image

from canvas import Canvas, rotate_points

FACE_WIDTH = 128
FACE_HEIGHT = 160

IVORY = (246, 240, 220, 255)
INK = (28, 24, 22, 255)
RED = (196, 34, 38, 255)
DARK_RED = (120, 16, 20, 255)
GREEN = (24, 124, 64, 255)
DARK_GREEN = (10, 76, 38, 255)
BLUE = (30, 74, 156, 255)
DARK_BLUE = (14, 40, 98, 255)
FRAME_BLUE = (66, 104, 168, 255)
GOLD = (236, 178, 40, 255)
BROWN = (110, 70, 40, 255)
INDEX_INK = (52, 44, 40, 255)
# Flowers and seasons on grounds of their own, framed in their group's colour, so the two
# groups (which never match each other) part at a glance.
FLOWER_GROUND = (252, 230, 214, 255)
SEASON_GROUND = (222, 234, 248, 255)

STICK_COLOURS = {
    "green": ((34, 140, 74, 255), (10, 78, 40, 255), (160, 214, 168, 255)),
    "red": ((204, 44, 44, 255), (118, 18, 18, 255), (246, 178, 168, 255)),
    "blue": ((34, 92, 172, 255), (14, 44, 102, 255), (160, 190, 236, 255)),
}
DOT_COLOURS = {"green": GREEN, "red": RED, "blue": BLUE}

CHINESE_NUMERALS = "一二三四五六七八九"


class Fonts:
    def __init__(self, cjk_path, cjk_index, latin_path):
        self.cjk_path = cjk_path
        self.cjk_index = cjk_index
        self.latin_path = latin_path


def face_names():
    names = []
    for suit in ("Stones", "Bamboo", "Symbols"):
        names += [f"Numbers_{suit}_{n}" for n in range(1, 10)]
    names += ["Winds_1_East", "Winds_2_West", "Winds_3_South", "Winds_4_North"]
    names += ["Dragons_1_Red", "Dragons_2_Green", "Dragons_3_White"]
    names += ["Flowers_1_Plum", "Flowers_2_Orchid", "Flowers_3_Chrys", "Flowers_4_Bamboo"]
    names += ["Seasons_1_Spring", "Seasons_2_Summer", "Seasons_3_Fall", "Seasons_4_Winter"]
    return names


def draw_face(name, fonts, size=None):
    """Returns the face as an RGBA image, FACE_WIDTH x FACE_HEIGHT unless size is given."""
    canvas = Canvas(FACE_WIDTH, FACE_HEIGHT, IVORY)
    group, _, value = name.rpartition("_") if name.startswith("Numbers_") else name.partition("_")
    if group == "Numbers_Stones":
        draw_beside_index(canvas, lambda c: draw_stones(c, int(value)))
        draw_index(canvas, value, fonts)
    elif group == "Numbers_Bamboo":
        draw_beside_index(canvas, lambda c: draw_bamboo(c, int(value)))
        draw_index(canvas, value, fonts)
    elif group == "Numbers_Symbols":
        draw_characters(canvas, int(value), fonts)
        draw_index(canvas, value, fonts)
    elif group == "Winds":
        draw_wind(canvas, value, fonts)
    elif group == "Dragons":
        draw_dragon(canvas, value, fonts)
    elif group == "Flowers":
        draw_flower(canvas, value, fonts)
    elif group == "Seasons":
        draw_season(canvas, value, fonts)
    else:
        raise ValueError(f"unknown tile face {name}")
    return canvas.result(size)


# ---------------------------------------------------------------- suit index

# Where the index numeral of a suit tile and the letter of a wind sit, and how large.
INDEX_AT = (15, 18)
INDEX_SIZE = 19
# The pattern of a circles or bamboo tile drawn a little smaller, towards the lower right,
# so the numeral's corner stays clear.
PATTERN_SCALE = 0.86
PATTERN_CENTRE = (69, 87)


def draw_index(canvas, value, fonts):
    """The tile's number in the upper left corner, where winds carry their letter: newcomers
    read 3 faster than three circles or 三."""
    canvas.text(value, INDEX_AT[0], INDEX_AT[1], fonts.latin_path, INDEX_SIZE, INDEX_INK)


def draw_beside_index(canvas, draw):
    layer = Canvas(FACE_WIDTH, FACE_HEIGHT)
    draw(layer)
    size = (round(layer.image.width * PATTERN_SCALE), round(layer.image.height * PATTERN_SCALE))
    small = Canvas(FACE_WIDTH, FACE_HEIGHT)
    small.image = layer.image.resize(size, Image.LANCZOS)
    canvas.paste(small, *PATTERN_CENTRE)


# ---------------------------------------------------------------- stones

STONE_LAYOUTS = {
    2: [(64, 46, 25, "green"), (64, 114, 25, "blue")],
    3: [(32, 36, 20, "blue"), (64, 80, 20, "red"), (96, 124, 20, "green")],
    4: [(38, 48, 22, "blue"), (90, 48, 22, "green"), (38, 112, 22, "green"), (90, 112, 22, "blue")],
    5: [(33, 38, 19, "blue"), (95, 38, 19, "green"), (64, 80, 19, "red"),
        (33, 122, 19, "green"), (95, 122, 19, "blue")],
    6: [(40, 32, 18, "green"), (88, 32, 18, "green"),
        (40, 88, 18, "red"), (88, 88, 18, "red"), (40, 128, 18, "red"), (88, 128, 18, "red")],
    7: [(28, 24, 14, "green"), (64, 40, 14, "green"), (100, 56, 14, "green"),
        (42, 96, 17, "red"), (86, 96, 17, "red"), (42, 134, 17, "red"), (86, 134, 17, "red")],
    8: [(x, y, 16, "blue") for y in (27, 62, 98, 133) for x in (42, 86)],
    9: [(x, y, 16, colour) for y, colour in ((34, "blue"), (80, "red"), (126, "green"))
        for x in (28, 64, 100)],
}


def draw_stones(canvas, value):
    if value == 1:
        draw_great_stone(canvas, 64, 80, 50)
        return
    for cx, cy, radius, colour in STONE_LAYOUTS[value]:
        draw_stone(canvas, cx, cy, radius, DOT_COLOURS[colour])


def draw_stone(canvas, cx, cy, r, colour):
    """A coin: coloured rim, ivory gap, coloured disc with an ivory flower."""
    canvas.circle(cx, cy, r, fill=colour)
    canvas.circle(cx, cy, r * 0.80, fill=IVORY)
    canvas.circle(cx, cy, r * 0.64, fill=colour)
    for k in range(8):
        a = math.radians(k * 45)
        canvas.circle(cx + r * 0.40 * math.cos(a), cy + r * 0.40 * math.sin(a), r * 0.09, fill=IVORY)
    canvas.circle(cx, cy, r * 0.17, fill=IVORY)
    canvas.circle(cx, cy, r * 0.08, fill=colour)


def draw_great_stone(canvas, cx, cy, r):
    canvas.circle(cx, cy, r, fill=GREEN)
    canvas.circle(cx, cy, r * 0.90, fill=IVORY)
    for k in range(20):
        a = math.radians(k * 18)
        canvas.circle(cx + r * 0.80 * math.cos(a), cy + r * 0.80 * math.sin(a), r * 0.065, fill=RED)
    canvas.circle(cx, cy, r * 0.68, fill=BLUE)
    canvas.circle(cx, cy, r * 0.58, fill=IVORY)
    for k in range(8):
        a = math.radians(k * 45 + 22.5)
        px, py = cx + r * 0.54 * math.cos(a), cy + r * 0.54 * math.sin(a)
        canvas.polygon(petal_points(cx, cy, px, py, r * 0.13), fill=GREEN)
        b = math.radians(k * 45)
        canvas.circle(cx + r * 0.45 * math.cos(b), cy + r * 0.45 * math.sin(b), r * 0.05, fill=BLUE)
    canvas.circle(cx, cy, r * 0.30, fill=RED)
    canvas.circle(cx, cy, r * 0.22, fill=IVORY)
    canvas.circle(cx, cy, r * 0.14, fill=RED)


def petal_points(cx, cy, tip_x, tip_y, half_width, steps=16):
    """A pointed petal from (cx, cy) to its tip, widest in the middle."""
    dx, dy = tip_x - cx, tip_y - cy
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        w = half_width * math.sin(math.pi * t)
        bx, by = cx + dx * t, cy + dy * t
        left.append((bx + nx * w, by + ny * w))
        right.append((bx - nx * w, by - ny * w))
    return left + right[::-1]


# ---------------------------------------------------------------- bamboo

def stick_layer(length, width, colour):
    body, dark, light = STICK_COLOURS[colour]
    pad = 2
    layer = Canvas(round(width + 2 * pad), round(length + 2 * pad))
    x0, x1 = pad, pad + width
    y0, y1 = pad, pad + length
    inset = width * 0.12
    layer.rect([x0 + inset, y0, x1 - inset, y1], fill=body, outline=dark, width=0.9, radius=width * 0.3)
    mid = (y0 + y1) / 2
    half = (length - 9) / 2
    for top in (y0 + 2, mid + 2.2):
        hx = x0 + width * 0.38
        layer.line([(hx, top + 2.5), (hx, top + half - 5.5)], fill=light, width=width * 0.14)
    for y in (y0 + 2, mid, y1 - 2):
        layer.rect([x0, y - 2, x1, y + 2], fill=dark, radius=1.8)
    return layer


def draw_stick(canvas, cx, cy, length, width, colour, angle=0.0):
    canvas.paste(stick_layer(length, width, colour), cx, cy, angle)


BAMBOO_LAYOUTS = {
    2: (58, 18, [(64, 45, "blue"), (64, 115, "green")]),
    3: (58, 17, [(64, 45, "green"), (40, 115, "blue"), (88, 115, "blue")]),
    4: (58, 17, [(38, 45, "blue"), (90, 45, "green"), (38, 115, "green"), (90, 115, "blue")]),
    5: (50, 16, [(30, 40, "green"), (98, 40, "blue"), (64, 80, "red"), (30, 120, "blue"), (98, 120, "green")]),
    6: (58, 16, [(x, y, colour) for y, colour in ((45, "green"), (115, "blue")) for x in (28, 64, 100)]),
    7: (40, 16, [(64, 29, "red")] + [(x, y, colour) for y, colour in ((82, "green"), (129, "blue"))
                                     for x in (28, 64, 100)]),
    9: (42, 16, [(x, y, colour) for y in (32, 80, 128)
                 for x, colour in ((28, "green"), (64, "red"), (100, "blue"))]),
}


def draw_bamboo(canvas, value):
    if value == 1:
        draw_bird(canvas)
    elif value == 8:
        draw_eight_bamboo(canvas)
    else:
        length, width, sticks = BAMBOO_LAYOUTS[value]
        for cx, cy, colour in sticks:
            draw_stick(canvas, cx, cy, length, width, colour)


def draw_eight_bamboo(canvas):
    """Two rows of four: outer sticks upright, inner ones leaning into a peak
    on top and into a valley below."""
    length, width = 56, 14
    for cy, lean in ((45, 1), (115, -1)):
        draw_stick(canvas, 17, cy, length, width, "green")
        draw_stick(canvas, 111, cy, length, width, "green")
        draw_stick(canvas, 49, cy, length, width, "blue", angle=-17 * lean)
        draw_stick(canvas, 79, cy, length, width, "blue", angle=17 * lean)


def draw_bird(canvas):
    """A stylised peacock-like bird perched on a bamboo stick."""
    # tail feathers fanning down to the right
    for tip, colour in (((118, 150), BLUE), ((104, 156), GREEN), ((122, 128), GREEN)):
        canvas.polygon(petal_points(70, 92, tip[0], tip[1], 9), fill=colour, outline=DARK_GREEN, width=0.8)
        eye_x, eye_y = 70 + (tip[0] - 70) * 0.78, 92 + (tip[1] - 92) * 0.78
        canvas.circle(eye_x, eye_y, 4.2, fill=GOLD)
        canvas.circle(eye_x, eye_y, 2.2, fill=RED)
    # perch
    draw_stick(canvas, 64, 128, 96, 10, "green", angle=90)
    # legs
    canvas.line([(56, 104), (52, 124)], fill=DARK_RED, width=2.2)
    canvas.line([(66, 104), (66, 124)], fill=DARK_RED, width=2.2)
    # body and breast
    canvas.ellipse([36, 64, 88, 110], fill=GREEN, outline=DARK_GREEN, width=1.2)
    canvas.ellipse([38, 70, 66, 106], fill=RED)
    # wing with feather stripes
    wing = petal_points(54, 76, 96, 100, 13)
    canvas.polygon(wing, fill=BLUE, outline=DARK_BLUE, width=1)
    for k in range(3):
        t = 0.35 + k * 0.2
        x, y = 54 + 42 * t, 76 + 24 * t
        canvas.line([(x - 3, y + 7), (x + 3, y - 7)], fill=(150, 190, 236, 255), width=1.4)
    # neck and head
    canvas.polygon([(40, 74), (52, 70), (44, 50), (34, 54)], fill=RED)
    canvas.circle(38, 46, 13, fill=RED, outline=DARK_RED, width=1)
    canvas.polygon([(26, 42), (12, 49), (27, 52)], fill=GOLD, outline=BROWN, width=0.8)
    canvas.circle(36, 43, 4.2, fill=IVORY)
    canvas.circle(35, 43, 2.2, fill=INK)
    # crest
    for dx in (-6, 0, 6):
        canvas.line([(40, 34), (40 + dx, 20)], fill=DARK_GREEN, width=1.4)
        canvas.circle(40 + dx, 20, 2.6, fill=BLUE)


# ---------------------------------------------------------------- characters, winds, dragons

def draw_characters(canvas, value, fonts):
    canvas.text(CHINESE_NUMERALS[value - 1], 64, 42, fonts.cjk_path, 56, INK, fonts.cjk_index, weight=0.6)
    canvas.text("萬", 64, 112, fonts.cjk_path, 70, RED, fonts.cjk_index, weight=0.6)


WINDS = {"1_East": ("東", "E"), "2_West": ("西", "W"), "3_South": ("南", "S"), "4_North": ("北", "N")}


def draw_wind(canvas, value, fonts):
    glyph, letter = WINDS[value]
    canvas.text(glyph, 64, 86, fonts.cjk_path, 96, INK, fonts.cjk_index, weight=0.8)
    canvas.text(letter, INDEX_AT[0], INDEX_AT[1], fonts.latin_path, INDEX_SIZE, BLUE)


def draw_dragon(canvas, value, fonts):
    if value == "1_Red":
        canvas.text("中", 64, 80, fonts.cjk_path, 104, RED, fonts.cjk_index, weight=1.0)
    elif value == "2_Green":
        canvas.text("發", 64, 80, fonts.cjk_path, 100, GREEN, fonts.cjk_index, weight=0.8)
    else:
        draw_white_dragon(canvas)


def draw_white_dragon(canvas):
    canvas.rect([20, 22, 108, 138], outline=FRAME_BLUE, width=6, radius=4)
    canvas.rect([31, 33, 97, 127], outline=FRAME_BLUE, width=2.5, radius=2)
    for x, y in ((20, 22), (108, 22), (20, 138), (108, 138)):
        canvas.rect([x - 5, y - 5, x + 5, y + 5], fill=FRAME_BLUE, radius=1.5)


# ---------------------------------------------------------------- flowers and seasons

FLOWER_LABELS = {"1_Plum": "梅", "2_Orchid": "蘭", "3_Chrys": "菊", "4_Bamboo": "竹"}
SEASON_LABELS = {"1_Spring": "春", "2_Summer": "夏", "3_Fall": "秋", "4_Winter": "冬"}


def draw_corner_marks(canvas, value, label, colour, fonts):
    canvas.text(value[0], INDEX_AT[0], INDEX_AT[1], fonts.latin_path, INDEX_SIZE, colour)
    canvas.text(label, 111, 18, fonts.cjk_path, 20, colour, fonts.cjk_index, weight=0.3)


def draw_group_ground(canvas, ground, frame):
    canvas.rect([0, 0, FACE_WIDTH, FACE_HEIGHT], fill=ground)
    canvas.rect([4, 4, FACE_WIDTH - 4, FACE_HEIGHT - 4], outline=frame, width=2.5, radius=6)


def draw_flower(canvas, value, fonts):
    draw_group_ground(canvas, FLOWER_GROUND, RED)
    {"1_Plum": draw_plum, "2_Orchid": draw_orchid, "3_Chrys": draw_chrysanthemum,
     "4_Bamboo": draw_bamboo_plant}[value](canvas)
    draw_corner_marks(canvas, value, FLOWER_LABELS[value], RED, fonts)


def draw_season(canvas, value, fonts):
    draw_group_ground(canvas, SEASON_GROUND, BLUE)
    {"1_Spring": draw_spring, "2_Summer": draw_summer, "3_Fall": draw_fall,
     "4_Winter": draw_winter}[value](canvas)
    draw_corner_marks(canvas, value, SEASON_LABELS[value], BLUE, fonts)


def draw_blossom(canvas, cx, cy, r, petal, centre, notched=False, turn=0.0, ground=IVORY):
    for k in range(5):
        a = math.radians(turn - 90 + k * 72)
        px, py = cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a)
        canvas.circle(px, py, r * 0.5, fill=petal, outline=DARK_RED, width=0.6)
        if notched:
            ux, uy = math.cos(a), math.sin(a)
            apex = (cx + r * 0.86 * ux, cy + r * 0.86 * uy)
            far_x, far_y = cx + r * 1.12 * ux, cy + r * 1.12 * uy
            canvas.polygon([apex, (far_x - r * 0.16 * uy, far_y + r * 0.16 * ux),
                            (far_x + r * 0.16 * uy, far_y - r * 0.16 * ux)], fill=ground)
    canvas.circle(cx, cy, r * 0.28, fill=centre)
    for k in range(7):
        a = math.radians(k * 360 / 7)
        canvas.line([(cx, cy), (cx + r * 0.5 * math.cos(a), cy + r * 0.5 * math.sin(a))], fill=DARK_RED, width=0.7)
        canvas.circle(cx + r * 0.5 * math.cos(a), cy + r * 0.5 * math.sin(a), r * 0.07, fill=GOLD)


def draw_plum(canvas):
    bark = (84, 56, 40, 255)
    canvas.line([(18, 152), (30, 120), (52, 100), (66, 74), (98, 48)], fill=bark, width=6)
    canvas.line([(52, 100), (86, 98), (108, 84)], fill=bark, width=3.5)
    canvas.line([(66, 74), (50, 50), (44, 36)], fill=bark, width=3)
    canvas.line([(30, 120), (18, 100)], fill=bark, width=2.5)
    petal = (252, 232, 236, 255)
    for cx, cy, r in ((98, 48, 15), (48, 44, 13), (84, 98, 13), (28, 116, 11), (66, 76, 11)):
        draw_blossom(canvas, cx, cy, r, petal, (230, 90, 110, 255))
    for cx, cy in ((110, 82), (18, 98), (44, 34), (62, 104)):
        canvas.circle(cx, cy, 3.6, fill=(214, 60, 90, 255))


def leaf_points(base, tip, bend, width, steps=24):
    """A slender curved leaf from base to tip, bowed sideways by bend."""
    (bx, by), (tx, ty) = base, tip
    dx, dy = tx - bx, ty - by
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        off = bend * math.sin(math.pi * t)
        w = width * math.sin(math.pi * min(1.0, t * 1.15)) * (1 - t) ** 0.3
        cx, cy = bx + dx * t + nx * off, by + dy * t + ny * off
        left.append((cx + nx * w, cy + ny * w))
        right.append((cx - nx * w, cy - ny * w))
    return left + right[::-1]


def draw_orchid(canvas):
    leaf, leaf_dark = (46, 130, 70, 255), (20, 80, 40, 255)
    for tip, bend in (((14, 60), -14), ((116, 70), 12), ((34, 38), -6), ((100, 120), 10), ((22, 120), -8)):
        canvas.polygon(leaf_points((64, 150), tip, bend, 4.5), fill=leaf, outline=leaf_dark, width=0.6)
    canvas.line([(64, 150), (70, 100), (80, 62)], fill=leaf_dark, width=1.8)
    canvas.line([(70, 100), (52, 84)], fill=leaf_dark, width=1.5)
    purple, deep = (160, 84, 190, 255), (96, 36, 128, 255)
    for cx, cy, r, turn in ((80, 56, 16, 10), (50, 80, 13, -20), (92, 88, 10, 30)):
        for k in range(5):
            a = math.radians(turn - 90 + k * 72)
            canvas.polygon(petal_points(cx, cy, cx + r * math.cos(a), cy + r * math.sin(a), r * 0.3),
                           fill=purple, outline=deep, width=0.6)
        canvas.circle(cx, cy, r * 0.22, fill=GOLD)
        canvas.circle(cx, cy + r * 0.1, r * 0.1, fill=RED)


def draw_chrysanthemum(canvas):
    leaf, leaf_dark = (52, 128, 60, 255), (22, 78, 34, 255)
    canvas.line([(64, 150), (62, 120), (64, 84)], fill=leaf_dark, width=3)
    for base, tip, bend in (((62, 128), (26, 112), -6), ((63, 114), (102, 102), 6), ((62, 140), (96, 136), 4)):
        canvas.polygon(leaf_points(base, tip, bend, 8), fill=leaf, outline=leaf_dark, width=0.7)
    cx, cy = 64, 70
    for layer, (r, colour, count, turn) in enumerate(((40, (226, 132, 26, 255), 22, 0),
                                                      (31, (242, 178, 34, 255), 18, 9),
                                                      (21, (250, 214, 80, 255), 14, 4))):
        for k in range(count):
            a = math.radians(turn + k * 360 / count)
            canvas.polygon(petal_points(cx, cy, cx + r * math.cos(a), cy + r * math.sin(a), 3.6 - layer * 0.5),
                           fill=colour, outline=(170, 90, 20, 255), width=0.5)
    canvas.circle(cx, cy, 8, fill=(186, 96, 24, 255))
    canvas.circle(cx, cy, 4, fill=(250, 214, 80, 255))


def draw_bamboo_plant(canvas):
    stalk, node = (64, 132, 58, 255), (26, 82, 36, 255)
    for base, top, width in (((50, 156), (40, 34), 7), ((82, 156), (92, 56), 5.5)):
        canvas.line([base, top], fill=stalk, width=width)
        for t in (0.22, 0.48, 0.74):
            x = base[0] + (top[0] - base[0]) * t
            y = base[1] + (top[1] - base[1]) * t
            canvas.line([(x - width * 0.7, y), (x + width * 0.7, y)], fill=node, width=1.8)
    leaf, leaf_dark = (70, 150, 70, 255), (24, 90, 40, 255)
    for base, tips in (((42, 56), ((14, 44), (20, 72), (30, 30))),
                       ((88, 78), ((118, 62), (116, 96), (104, 44))),
                       ((46, 100), ((20, 112), (16, 90))),
                       ((86, 118), ((114, 130), (110, 110)))):
        for tip in tips:
            canvas.polygon(leaf_points(base, tip, 2, 4.2), fill=leaf, outline=leaf_dark, width=0.6)


def draw_spring(canvas):
    canvas.line([(16, 150), (46, 118), (64, 96)], fill=(96, 62, 44, 255), width=4)
    canvas.polygon(leaf_points((40, 124), (14, 112), -4, 6), fill=(90, 164, 80, 255),
                   outline=(40, 100, 44, 255), width=0.6)
    canvas.polygon(leaf_points((30, 136), (44, 150), 3, 5), fill=(90, 164, 80, 255),
                   outline=(40, 100, 44, 255), width=0.6)
    draw_blossom(canvas, 70, 78, 36, (248, 180, 198, 255), (214, 66, 104, 255), notched=True, turn=8,
                 ground=SEASON_GROUND)
    draw_blossom(canvas, 106, 128, 14, (248, 196, 210, 255), (214, 66, 104, 255), notched=True, turn=-20,
                 ground=SEASON_GROUND)
    canvas.circle(24, 56, 5, fill=(236, 120, 150, 255))
    canvas.circle(30, 44, 3.6, fill=(236, 120, 150, 255))


def draw_summer(canvas):
    cx, cy = 64, 80
    for k in range(16):
        a = k * 22.5
        long_ray = k % 2 == 0
        reach = 50 if long_ray else 40
        tip = (cx + reach * math.cos(math.radians(a)), cy + reach * math.sin(math.radians(a)))
        base_l = (cx + 28 * math.cos(math.radians(a - 8)), cy + 28 * math.sin(math.radians(a - 8)))
        base_r = (cx + 28 * math.cos(math.radians(a + 8)), cy + 28 * math.sin(math.radians(a + 8)))
        colour = (240, 150, 30, 255) if long_ray else (248, 200, 60, 255)
        canvas.polygon([base_l, tip, base_r], fill=colour, outline=(200, 100, 20, 255), width=0.6)
    canvas.circle(cx, cy, 30, fill=(232, 84, 34, 255), outline=(170, 50, 20, 255), width=1)
    canvas.circle(cx, cy, 22, fill=(244, 128, 40, 255))
    canvas.circle(cx - 7, cy - 7, 8, fill=(250, 176, 80, 255))


def maple_leaf_points(cx, cy, size):
    """Five pointed, toothed lobes with the stem gap at the bottom."""
    lobes = [(-90, 1.0), (-38, 0.9), (12, 0.62), (168, 0.62), (-142, 0.9)]
    lobes.sort()
    points = []
    for i, (angle, reach) in enumerate(lobes):
        for da, fraction in ((-24, 0.58), (-15, 0.8), (-10, 0.72), (0, 1.0), (10, 0.72), (15, 0.8), (24, 0.58)):
            a = math.radians(angle + da)
            r = size * reach * fraction
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        next_angle = lobes[(i + 1) % len(lobes)][0]
        gap = (next_angle - angle) % 360
        if gap > 100:
            for a_deg, r in ((angle + 40, 0.34), (90 - 10, 0.16), (90 + 10, 0.16), (next_angle - 40, 0.34)):
                a = math.radians(a_deg)
                points.append((cx + size * r * math.cos(a), cy + size * r * math.sin(a)))
        else:
            a = math.radians(angle + gap / 2)
            points.append((cx + size * 0.44 * math.cos(a), cy + size * 0.44 * math.sin(a)))
    return points


def draw_fall(canvas):
    back = maple_leaf_points(96, 122, 24)
    canvas.polygon(rotate_points(back, 96, 122, 30), fill=(236, 170, 40, 255), outline=(170, 110, 20, 255), width=0.8)
    cx, cy, size = 58, 80, 50
    canvas.line([(cx, cy + 4), (cx + 8, cy + 66)], fill=(120, 40, 20, 255), width=2.6)
    canvas.polygon(maple_leaf_points(cx, cy, size), fill=(212, 52, 30, 255), outline=(130, 24, 14, 255), width=1)
    for angle, reach in ((-90, 0.85), (-38, 0.75), (-142, 0.75), (12, 0.5), (168, 0.5)):
        a = math.radians(angle)
        canvas.line([(cx, cy + 2), (cx + size * reach * math.cos(a), cy + size * reach * math.sin(a))],
                    fill=(140, 28, 16, 255), width=1.2)


def draw_winter(canvas):
    ice, deep = (70, 140, 210, 255), (30, 80, 150, 255)
    cx, cy = 64, 84
    for k in range(6):
        a = math.radians(-90 + k * 60)
        ux, uy = math.cos(a), math.sin(a)
        canvas.line([(cx, cy), (cx + 46 * ux, cy + 46 * uy)], fill=deep, width=4.5)
        for at, reach in ((0.42, 14), (0.72, 10)):
            bx, by = cx + 46 * at * ux, cy + 46 * at * uy
            for side in (-1, 1):
                b = a + side * math.radians(50)
                canvas.line([(bx, by), (bx + reach * math.cos(b), by + reach * math.sin(b))], fill=ice, width=3)
        canvas.circle(cx + 46 * ux, cy + 46 * uy, 3.6, fill=ice)
    hexagon = [(cx + 11 * math.cos(math.radians(30 + k * 60)), cy + 11 * math.sin(math.radians(30 + k * 60)))
               for k in range(6)]
    canvas.polygon(hexagon, fill=IVORY, outline=deep, width=2.5)
    canvas.circle(cx, cy, 3, fill=ice)
    for x, y in ((18, 140), (112, 44), (108, 146), (22, 44)):
        canvas.circle(x, y, 2.4, fill=ice)
