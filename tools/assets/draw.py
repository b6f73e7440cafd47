"""Small flat-style drawing kit on top of Pillow.

Every picture is drawn at SS times its size and scaled down once, which gives smooth edges
without anti-aliased primitives. Coordinates are in output pixels (floats allowed); the canvas
scales them. The palette is the colour table the screens use, so the art matches the tints.
"""
import math

from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor

# The screens' colour codes (ColorTool), plus the interface's dark backdrop tones.
C = {
    "red1": "#F7696F", "red2": "#B84F54", "red3": "#FE4B53",
    "pink1": "#F67BCC", "pink2": "#B74791", "pink3": "#F169FD",
    "blue1": "#51BEED", "blue2": "#056F9F", "blue3": "#7699FE", "blue4": "#76CEFE",
    "green1": "#84EF79", "green2": "#4C9F43", "green3": "#8CC584", "green4": "#5C8B55",
    "green5": "#A7C631", "green6": "#7D971C",
    "yellow1": "#FDCE04", "yellow2": "#B2810C",
    "gray1": "#333333", "gray2": "#9FA6D8", "brown1": "#CA795F", "white": "#FFFFFF",
    "bg": "#1B2A49", "panel": "#2E4A7D", "panel_dark": "#22385F", "row": "#3A5A92",
    "black": "#1A1A1A",
}

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def rgb(code, alpha=255):
    code = C.get(code, code)
    v = int(code.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


def mix(a, b, t):
    ca, cb = rgb(a), rgb(b)
    return tuple(int(round(ca[i] + (cb[i] - ca[i]) * t)) for i in range(3)) + (255,)


class Canvas:
    """A picture being drawn; `finish()` returns the scaled-down Pillow image."""

    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        fill = rgb(background) if isinstance(background, str) else (background or (0, 0, 0, 0))
        self.img = Image.new("RGBA", (w * SS, h * SS), fill)
        self.d = ImageDraw.Draw(self.img)

    # -- geometry in output pixels
    @staticmethod
    def _p(x):
        return x * SS

    def _box(self, x0, y0, x1, y1):
        return [x0 * SS, y0 * SS, x1 * SS, y1 * SS]

    def _fill(self, c):
        return rgb(c) if isinstance(c, str) else c

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.d.ellipse(self._box(cx - r, cy - r, cx + r, cy + r), fill=self._fill(fill),
                       outline=self._fill(outline) if outline else None, width=int(width * SS))

    def ellipse(self, x0, y0, x1, y1, fill):
        self.d.ellipse(self._box(x0, y0, x1, y1), fill=self._fill(fill))

    def ring(self, cx, cy, r_out, r_in, fill):
        self.d.ellipse(self._box(cx - r_out, cy - r_out, cx + r_out, cy + r_out), fill=None,
                       outline=self._fill(fill), width=int((r_out - r_in) * SS))

    def rect(self, x0, y0, x1, y1, fill, radius=0):
        if radius:
            self.d.rounded_rectangle(self._box(x0, y0, x1, y1), radius=radius * SS, fill=self._fill(fill))
        else:
            self.d.rectangle(self._box(x0, y0, x1, y1), fill=self._fill(fill))

    def poly(self, pts, fill):
        self.d.polygon([(x * SS, y * SS) for x, y in pts], fill=self._fill(fill))

    def line(self, pts, fill, width, round_caps=True):
        w = max(1, int(width * SS))
        self.d.line([(x * SS, y * SS) for x, y in pts], fill=self._fill(fill), width=w, joint="curve")
        if round_caps:
            for x, y in (pts[0], pts[-1]):
                self.circle(x, y, width / 2, fill)

    def arc(self, cx, cy, r, start, end, fill, width):
        self.d.arc(self._box(cx - r, cy - r, cx + r, cy + r), start, end, fill=self._fill(fill),
                   width=int(width * SS))

    def pieslice(self, cx, cy, r, start, end, fill):
        self.d.pieslice(self._box(cx - r, cy - r, cx + r, cy + r), start, end, fill=self._fill(fill))

    def star(self, cx, cy, r_out, r_in, fill, points=5, rot=-90):
        self.poly(star_points(cx, cy, r_out, r_in, points, rot), fill)

    def text(self, cx, cy, s, size, fill):
        font = ImageFont.truetype(FONT_FILE, int(size * SS))
        self.d.text((cx * SS, cy * SS), s, font=font, fill=self._fill(fill), anchor="mm")

    def paste(self, other, x, y):
        """Composites another Canvas (same supersampling) with its top-left at (x, y)."""
        self.img.alpha_composite(other.img, (int(x * SS), int(y * SS)))

    def finish(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def star_points(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + r * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def circle_mask(img, inset=0):
    """Clears everything outside the centred circle (portraits are round)."""
    w, h = img.size
    mask = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(mask).ellipse([inset * SS, inset * SS, (w - inset) * SS - 1, (h - inset) * SS - 1],
                                 fill=255)
    mask = mask.resize((w, h), Image.LANCZOS)
    out = img.copy()
    alpha = out.getchannel("A")
    out.putalpha(Image.composite(alpha, Image.new("L", (w, h), 0), mask))
    return out


def save_png(img, path):
    # No text chunks, fixed compression: the same picture gives the same bytes on every run.
    img.save(path, format="PNG", optimize=True)
