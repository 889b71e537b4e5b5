"""Supersampled drawing surface: shapes are given in final pixels, drawn at a
larger scale and downscaled with LANCZOS so every edge comes out anti-aliased."""

import math

from PIL import Image, ImageDraw, ImageFont

SUPERSAMPLE = 4


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0), scale=SUPERSAMPLE):
        self.width = width
        self.height = height
        self.scale = scale
        self.image = Image.new("RGBA", (width * scale, height * scale), background)
        self.draw = ImageDraw.Draw(self.image)

    def _s(self, value):
        return value * self.scale

    def _pts(self, points):
        return [(self._s(x), self._s(y)) for x, y in points]

    def circle(self, cx, cy, radius, fill=None, outline=None, width=0):
        box = [self._s(cx - radius), self._s(cy - radius), self._s(cx + radius), self._s(cy + radius)]
        self.draw.ellipse(box, fill=fill, outline=outline, width=round(self._s(width)))

    def ellipse(self, box, fill=None, outline=None, width=0):
        self.draw.ellipse([self._s(v) for v in box], fill=fill, outline=outline, width=round(self._s(width)))

    def rect(self, box, fill=None, outline=None, width=0, radius=0):
        scaled = [self._s(v) for v in box]
        self.draw.rounded_rectangle(scaled, radius=self._s(radius), fill=fill, outline=outline,
                                    width=round(self._s(width)))

    def polygon(self, points, fill=None, outline=None, width=0):
        self.draw.polygon(self._pts(points), fill=fill, outline=outline, width=round(self._s(width)))

    def line(self, points, fill, width):
        self.draw.line(self._pts(points), fill=fill, width=round(self._s(width)), joint="curve")
        for x, y in (points[0], points[-1]):
            self.circle(x, y, width / 2, fill=fill)

    def arc(self, cx, cy, radius, start_deg, end_deg, fill, width):
        points = arc_points(cx, cy, radius, start_deg, end_deg)
        self.line(points, fill, width)

    def text(self, text, cx, cy, font_path, size, fill, index=0, weight=0.0):
        """Draws text with its ink (not its metrics box) centred on (cx, cy);
        weight thickens the strokes by that many final pixels."""
        font = ImageFont.truetype(font_path, round(self._s(size)), index=index)
        stroke = round(self._s(weight))
        left, top, right, bottom = self.draw.textbbox((0, 0), text, font=font, stroke_width=stroke)
        x = self._s(cx) - (left + right) / 2
        y = self._s(cy) - (top + bottom) / 2
        self.draw.text((x, y), text, font=font, fill=fill, stroke_width=stroke, stroke_fill=fill)

    def paste(self, other, cx, cy, angle_deg=0.0):
        """Composites another canvas centred on (cx, cy), rotated counter-clockwise."""
        layer = other.image
        if angle_deg:
            layer = layer.rotate(angle_deg, resample=Image.BICUBIC, expand=True)
        x = round(self._s(cx) - layer.width / 2)
        y = round(self._s(cy) - layer.height / 2)
        holder = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        holder.paste(layer, (x, y))
        self.image.alpha_composite(holder)

    def result(self, size=None):
        return self.image.resize(size or (self.width, self.height), Image.LANCZOS)


def arc_points(cx, cy, radius, start_deg, end_deg, steps=48):
    """Points along a circle arc; angles in degrees, 0 = right, clockwise on screen."""
    points = []
    for i in range(steps + 1):
        a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
        points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def rotate_points(points, cx, cy, angle_deg):
    a = math.radians(angle_deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]
