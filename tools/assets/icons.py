"""Button icons (white glyphs with a soft dark outline) and the app icon."""

import math
import os

from PIL import Image, ImageDraw, ImageFilter

import tile_faces
from canvas import SUPERSAMPLE, Canvas

ICON_SIZE = 64
APP_ICON_SIZE = 256
DESKTOP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
OUTLINE_RADIUS = 2.2  # final pixels
OUTLINE_ALPHA = 0.72


def generate(out_dir, fonts):
    os.makedirs(out_dir, exist_ok=True)
    for name, draw_glyph in GLYPHS.items():
        canvas = Canvas(ICON_SIZE, ICON_SIZE)
        draw_glyph(canvas)
        with_outline(canvas.image).resize((ICON_SIZE, ICON_SIZE), Image.LANCZOS).save(
            os.path.join(out_dir, f"{name}.png"), optimize=True)
    app = app_icon(fonts)
    app.save(os.path.join(out_dir, "app.png"), optimize=True)
    print(f"wrote {len(GLYPHS) + 1} icons")


def generate_desktop_icons(out_dir, fonts):
    """The app icon at the sizes desktops look for, for the install's icon theme."""
    os.makedirs(out_dir, exist_ok=True)
    app = app_icon(fonts)
    for size in DESKTOP_ICON_SIZES:
        app.resize((size, size), Image.LANCZOS).save(os.path.join(out_dir, f"app-{size}.png"), optimize=True)
    print(f"wrote {len(DESKTOP_ICON_SIZES)} desktop icons")


def with_outline(glyph):
    """Puts a blurred, grown dark copy of the glyph's shape under it."""
    alpha = glyph.getchannel("A")
    grow = round(OUTLINE_RADIUS * SUPERSAMPLE) * 2 + 1
    halo = alpha.filter(ImageFilter.MaxFilter(grow)).filter(ImageFilter.GaussianBlur(SUPERSAMPLE * 1.2))
    halo = halo.point(lambda v: round(v * OUTLINE_ALPHA))
    result = Image.new("RGBA", glyph.size, (16, 20, 28, 0))
    result.putalpha(halo)
    result.alpha_composite(glyph)
    return result


# ---------------------------------------------------------------- glyphs, in 64-pixel coordinates

def speaker(canvas, shift=0):
    canvas.rect([9 + shift, 24, 19 + shift, 40], fill=WHITE, radius=2)
    canvas.polygon([(17 + shift, 24), (31 + shift, 12), (31 + shift, 52), (17 + shift, 40)], fill=WHITE)


def sound_on(canvas):
    speaker(canvas, shift=-1)
    canvas.arc(31, 32, 9, -50, 50, WHITE, 4)
    canvas.arc(31, 32, 18, -50, 50, WHITE, 4)


def sound_off(canvas):
    speaker(canvas, shift=-1)
    canvas.line([(38, 24), (54, 40)], WHITE, 4.5)
    canvas.line([(54, 24), (38, 40)], WHITE, 4.5)


def menu(canvas):
    for y in (15, 29, 43):
        canvas.rect([11, y, 53, y + 6.5], fill=WHITE, radius=3.2)


def undo(canvas):
    canvas.arc(36, 33, 14, -90, 90, WHITE, 5)
    canvas.line([(36, 47), (24, 47)], WHITE, 5)
    canvas.line([(36, 19), (22, 19)], WHITE, 5)
    canvas.polygon([(8, 19), (23, 8), (23, 30)], fill=WHITE)


def redo(canvas):
    """The undo arrow turned the other way."""
    canvas.arc(28, 33, 14, 90, 270, WHITE, 5)
    canvas.line([(28, 47), (40, 47)], WHITE, 5)
    canvas.line([(28, 19), (42, 19)], WHITE, 5)
    canvas.polygon([(56, 19), (41, 8), (41, 30)], fill=WHITE)


def hint(canvas):
    canvas.circle(32, 25, 15, fill=WHITE)
    canvas.polygon([(22, 34), (42, 34), (38, 44), (26, 44)], fill=WHITE)
    canvas.rect([25, 46, 39, 49.5], fill=WHITE, radius=1.7)
    canvas.rect([26, 51.5, 38, 55], fill=WHITE, radius=1.7)
    canvas.rect([29, 56, 35, 58.5], fill=WHITE, radius=1.2)
    canvas.arc(32, 25, 9.5, 195, 255, CLEAR, 2.4)


def all_free(canvas):
    top = [(x, 32 - 15 * math.sin(math.pi * (x - 7) / 50) ** 0.85) for x in range(7, 58)]
    bottom = [(x, 64 - y) for x, y in reversed(top)]
    canvas.polygon(top + bottom, fill=WHITE)
    inner_top = [(x, 32 - 10.5 * math.sin(math.pi * (x - 13) / 38) ** 0.85) for x in range(13, 52)]
    inner_bottom = [(x, 64 - y) for x, y in reversed(inner_top)]
    canvas.polygon(inner_top + inner_bottom, fill=CLEAR)
    canvas.circle(32, 32, 9.5, fill=WHITE)
    canvas.circle(32, 32, 4, fill=CLEAR)


def sparkle(canvas, cx, cy, r, fill=WHITE):
    points = []
    for k in range(8):
        a = math.radians(k * 45 - 90)
        reach = r if k % 2 == 0 else r * 0.3
        points.append((cx + reach * math.cos(a), cy + reach * math.sin(a)))
    canvas.polygon(points, fill=fill)


def self_play(canvas):
    canvas.polygon([(13, 14), (13, 54), (45, 34)], fill=WHITE)
    sparkle(canvas, 49, 14, 9)
    sparkle(canvas, 54, 31, 5)


def fall(canvas):
    for x, top in ((21, 9), (43, 15)):
        canvas.line([(x, top), (x, top + 28)], WHITE, 5.5)
        canvas.polygon([(x - 10, top + 24), (x + 10, top + 24), (x, top + 40)], fill=WHITE)


def new_game(canvas):
    canvas.rect([27, 10, 37, 54], fill=WHITE, radius=3)
    canvas.rect([10, 27, 54, 37], fill=WHITE, radius=3)


def win_hint(canvas):
    """A cup: the hint that leads to a cleared table."""
    canvas.polygon([(14, 10), (50, 10), (48, 26), (40, 36), (24, 36), (16, 26)], fill=WHITE)
    canvas.arc(14, 20, 8, 90, 270, WHITE, 4)
    canvas.arc(50, 20, 8, -90, 90, WHITE, 4)
    canvas.rect([28, 34, 36, 46], fill=WHITE)
    canvas.rect([19, 46, 45, 53], fill=WHITE, radius=2)
    canvas.rect([15, 53, 49, 58], fill=WHITE, radius=2)
    sparkle(canvas, 32, 21, 7.5, fill=CLEAR)


def close(canvas):
    canvas.line([(17, 17), (47, 47)], WHITE, 7)
    canvas.line([(47, 17), (17, 47)], WHITE, 7)


GLYPHS = {
    "sound_on": sound_on,
    "sound_off": sound_off,
    "menu": menu,
    "undo": undo,
    "redo": redo,
    "hint": hint,
    "all_free": all_free,
    "self_play": self_play,
    "fall": fall,
    "new_game": new_game,
    "win_hint": win_hint,
    "close": close,
}


# ---------------------------------------------------------------- app icon

def app_icon(fonts):
    """Two mahjong tiles, one resting on the other, on a transparent ground."""
    scale = SUPERSAMPLE
    image = Image.new("RGBA", (APP_ICON_SIZE * scale, APP_ICON_SIZE * scale), CLEAR)
    face_w, face_h = 118, 148
    draw_tile_block(image, 98, 74, face_w, face_h, tile_faces.draw_face("Numbers_Stones_4", fonts,
                                                                        (face_w * scale, face_h * scale)))
    draw_tile_block(image, 50, 22, face_w, face_h, tile_faces.draw_face("Dragons_1_Red", fonts,
                                                                        (face_w * scale, face_h * scale)))
    return image.resize((APP_ICON_SIZE, APP_ICON_SIZE), Image.LANCZOS)


def draw_tile_block(image, x, y, w, h, face):
    """A tile seen from above and slightly front-left: ivory face over an
    ivory body layer and a green back layer, with a soft shadow."""
    s = SUPERSAMPLE
    depth_x, depth_y = -11, 13
    radius = 14
    shadow = Image.new("L", image.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle(
        [(x + depth_x + 4) * s, (y + depth_y + 6) * s, (x + w + 6) * s, (y + h + depth_y + 8) * s],
        radius=radius * s, fill=110)
    shadow = shadow.filter(ImageFilter.GaussianBlur(5 * s))
    dark = Image.new("RGBA", image.size, (0, 0, 0, 255))
    dark.putalpha(shadow)
    image.alpha_composite(dark)
    draw = ImageDraw.Draw(image)
    layers = ((1.0, (22, 104, 78, 255)), (0.55, (214, 202, 170, 255)), (0.28, (232, 224, 198, 255)))
    for fraction, colour in layers:
        ox, oy = depth_x * fraction, depth_y * fraction
        draw.rounded_rectangle([(x + ox) * s, (y + oy) * s, (x + w + ox) * s, (y + h + oy) * s],
                               radius=radius * s, fill=colour, outline=(60, 60, 50, 120), width=s)
    mask = Image.new("L", face.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, face.width - 1, face.height - 1], radius=radius * s, fill=255)
    holder = Image.new("RGBA", image.size, CLEAR)
    holder.paste(face, (x * s, y * s), mask)
    image.alpha_composite(holder)
    draw.rounded_rectangle([x * s, y * s, (x + w) * s, (y + h) * s], radius=radius * s,
                           outline=(150, 140, 110, 255), width=s)

