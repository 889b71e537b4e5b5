#!/usr/bin/python3
"""Generates the game's committed assets: tile faces, icons and audio.

Everything is drawn or synthesised here; the build only uses the output.
Run from anywhere:  /usr/bin/python3 tools/assets/generate_assets.py
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import audio  # noqa: E402
import icons  # noqa: E402
import tile_faces  # noqa: E402

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_CJK_FONT = "/usr/share/fonts/truetype/arphic/ukai.ttc"
DEFAULT_CJK_INDEX = 2  # the "TW" face of the collection: traditional glyph shapes
DEFAULT_LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO_ROOT, "assets"), help="assets folder to write")
    parser.add_argument("--cjk-font", default=DEFAULT_CJK_FONT, help="font with the Chinese glyphs")
    parser.add_argument("--cjk-index", type=int, default=DEFAULT_CJK_INDEX, help="face index inside a .ttc")
    parser.add_argument("--latin-font", default=DEFAULT_LATIN_FONT, help="font for corner numbers and letters")
    parser.add_argument("--only", choices=("tiles", "icons", "audio"), action="append",
                        help="generate only these kinds (repeatable); default: everything")
    return parser.parse_args()


def require_file(path, what):
    if not os.path.isfile(path):
        sys.exit(f"error: {what} not found at {path} (run tools/install-deps.sh)")


def save_unfiltered_png(image, path):
    """Writes an RGBA picture as a PNG whose rows carry no filter, at zlib's best compression.

    The faces are flat colours with sharp edges: unfiltered rows compress smaller than
    PIL's adaptive filters do (409 against 488 KB for the 42), and the game decodes them
    in about half the time, since no row has a filter to undo and the long repeats
    inflate quickly."""
    if image.mode != "RGBA":
        raise ValueError(f"{path}: an RGBA picture is expected, not {image.mode}")
    width, height = image.size
    pixels = image.tobytes()
    stride = width * 4
    rows = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def recompress_pngs(folder):
    """Deflates each PNG of the folder again with zopfli (advancecomp's advpng), keeping its
    colour type and its row filters: the same pixels, some 4 % fewer bytes for the faces,
    decoded as fast (a phone downloads them before its first table)."""
    advpng = shutil.which("advpng")
    if not advpng:
        print(f"advpng not found (Debian's advancecomp): {folder} left as zlib wrote it")
        return
    names = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".png"))
    subprocess.run([advpng, "-z", "-4", "-q", *names], check=True)


def generate_tiles(out_dir, fonts):
    tiles_dir = os.path.join(out_dir, "Tiles")
    os.makedirs(tiles_dir, exist_ok=True)
    faces = {}
    for name in tile_faces.face_names():
        face = tile_faces.draw_face(name, fonts)
        save_unfiltered_png(face, os.path.join(tiles_dir, f"{name}.png"))
        faces[name] = face
    contact_sheet(faces).save(os.path.join(out_dir, "tiles_preview.png"), optimize=True)
    print(f"wrote {len(faces)} tile faces and tiles_preview.png")


def contact_sheet(faces):
    """All faces in rows by suit, each framed like a tile and labelled."""
    rows = [[n for n in faces if n.startswith(prefix)] for prefix in
            ("Numbers_Stones", "Numbers_Bamboo", "Numbers_Symbols")]
    rows.append([n for n in faces if n.startswith(("Winds", "Dragons"))])
    rows.append([n for n in faces if n.startswith(("Flowers", "Seasons"))])
    w, h, gap, label = tile_faces.FACE_WIDTH, tile_faces.FACE_HEIGHT, 14, 16
    columns = max(len(r) for r in rows)
    sheet = Image.new("RGBA", (gap + columns * (w + gap), gap + len(rows) * (h + label + gap)), (52, 92, 74, 255))
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(LABEL_FONT, 11)
    for r, row in enumerate(rows):
        for c, name in enumerate(row):
            x, y = gap + c * (w + gap), gap + r * (h + label + gap)
            draw.rounded_rectangle([x - 3, y - 3, x + w + 3, y + h + 3], radius=6, fill=(200, 190, 160, 255))
            sheet.alpha_composite(faces[name], (x, y))
            draw.text((x + w / 2, y + h + 4), name.replace("Numbers_", ""), font=font,
                      fill=(240, 240, 230, 255), anchor="mt")
    return sheet


def main():
    args = parse_args()
    kinds = set(args.only or ("tiles", "icons", "audio"))
    require_file(args.cjk_font, "CJK font")
    require_file(args.latin_font, "Latin font")
    fonts = tile_faces.Fonts(args.cjk_font, args.cjk_index, args.latin_font)
    if "tiles" in kinds:
        generate_tiles(args.out, fonts)
        recompress_pngs(os.path.join(args.out, "Tiles"))
    if "icons" in kinds:
        icons.generate(os.path.join(args.out, "icons"), fonts)
        recompress_pngs(os.path.join(args.out, "icons"))
        icons.generate_desktop_icons(os.path.join(args.out, "desktop"), fonts)
    if "audio" in kinds:
        audio.generate(os.path.join(args.out, "audio"))


if __name__ == "__main__":
    main()
