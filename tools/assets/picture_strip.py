"""Stacks pictures of one size into one opaque strip for the web page, which has the browser
decode it (as WebP) and hands the game each picture's pixels.

    /usr/bin/python3 tools/assets/picture_strip.py OUT.png IN.png [IN.png ...]

The pictures go top to bottom in the order given. The strip has no transparency, because a
browser's canvas premultiplies it and so changes the colours under it when it gives them
back: where a picture has any, every picture's alpha follows the colours as grey, in the
same order, and the page puts the two together again. The page tells the two forms apart by
the strip's height.
"""
import sys

from PIL import Image


def strip(paths):
    pictures = [Image.open(p).convert("RGBA") for p in paths]
    width, height = pictures[0].size
    for path, picture in zip(paths, pictures):
        if picture.size != (width, height):
            raise SystemExit(f"{path}: {picture.size[0]}x{picture.size[1]}, the others are "
                             f"{width}x{height}")
    see_through = any(p.getchannel("A").getextrema()[0] < 255 for p in pictures)
    out = Image.new("RGB", (width, height * len(pictures) * (2 if see_through else 1)))
    for i, picture in enumerate(pictures):
        out.paste(picture.convert("RGB"), (0, height * i))
        if see_through:
            alpha = picture.getchannel("A")
            out.paste(Image.merge("RGB", (alpha, alpha, alpha)), (0, height * (len(pictures) + i)))
    return out


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    strip(argv[2:]).save(argv[1], compress_level=1)


if __name__ == "__main__":
    main(sys.argv)
