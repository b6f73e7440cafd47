"""Layout checks of one screen from its node tree (the control channel's "tree" answer):

- a text that overflows its node (measured with the game's own font, wrapped as the game wraps),
- two texts whose drawn lines overlap,
- a text whose contrast with what is drawn under it is below 4.5:1,
- a node that runs off the screen (partly outside the 1080 x 1920 design canvas; nodes inside a
  scroll list count only with the part their list shows, and a node parked wholly off the screen
  with nothing to read is not drawn at all).

Needs Pillow (Debian: python3-pil) for the font and the pictures; see check() for the answer.
"""
import os

from PIL import Image, ImageFont

HALF_W, HALF_H = 540, 960
MIN_CONTRAST = 4.5
SLACK = 2  # design units a measurement may be off by
SCREEN_BG = "#1B2A49"  # the background view's colour, behind every screen
HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")
FONT = os.path.join(ASSETS, "Fonts", "wqy-microhei.ttc")

_fonts = {}
_pictures = {}


def _font(size):
    size = max(1, int(round(size)))
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT, size)
    return _fonts[size]


def _breakable(ch):
    # CJK text wraps between any two characters; other scripts at spaces.
    return ord(ch) >= 0x2E80


def wrap_lines(text, size, width):
    """The lines the game draws for `text` at `size`, wrapped at `width` (None: no wrapping)."""
    font = _font(size)
    out = []
    for para in text.split("\n"):
        if width is None or font.getlength(para) <= width:
            out.append(para)
            continue
        line = ""
        token = ""
        tokens = []
        for ch in para:
            if ch == " " or _breakable(ch):
                if token:
                    tokens.append(token)
                tokens.append(ch)
                token = ""
            else:
                token += ch
        if token:
            tokens.append(token)
        for tok in tokens:
            trial = line + tok
            if line and font.getlength(trial.rstrip()) > width:
                out.append(line.rstrip())
                line = tok.lstrip()
            else:
                line = trial
        out.append(line.rstrip())
    return out


def measure(text, size, width=None):
    """(width, height) of the drawn text in design units."""
    font = _font(size)
    lines = wrap_lines(text, size, width)
    ascent, descent = font.getmetrics()
    return max(font.getlength(l) for l in lines), len(lines) * (ascent + descent)


def _rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def _linear(c):
    return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * _linear(r) + 0.7152 * _linear(g) + 0.0722 * _linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def _over(top, alpha, below):
    return tuple(t * alpha + b * (1 - alpha) for t, b in zip(top, below))


def _picture_part(sprite, u0, v0, u1, v1):
    """Average colour and coverage of a part of a picture (0..1 coordinates, v down)."""
    if sprite not in _pictures:
        path = sprite if os.path.isabs(sprite) else os.path.join(ASSETS, sprite + ".png")
        try:
            _pictures[sprite] = Image.open(path).convert("RGBA")
        except OSError:
            _pictures[sprite] = None
    pic = _pictures[sprite]
    if pic is None:
        return None
    u0, v0, u1, v1 = (min(1.0, max(0.0, t)) for t in (u0, v0, u1, v1))
    w, h = pic.size
    box = (min(int(u0 * w), w - 1), min(int(v0 * h), h - 1), max(int(u1 * w + 0.999), 1), max(int(v1 * h + 0.999), 1))
    box = (box[0], box[1], max(box[2], box[0] + 1), max(box[3], box[1] + 1))
    part = pic.crop(box)
    r = g = b = a = 0.0
    pixels = list(part.getdata())
    for pr, pg, pb, pa in pixels:
        wgt = pa / 255
        r, g, b, a = r + pr / 255 * wgt, g + pg / 255 * wgt, b + pb / 255 * wgt, a + wgt
    if a <= 0:
        return (1, 1, 1), 0.0
    return (r / a, g / a, b / a), a / len(pixels)


def _rect(n):
    return (n["wx"] - n["w"] / 2, n["wy"] - n["h"] / 2, n["wx"] + n["w"] / 2, n["wy"] + n["h"] / 2)


def _intersect(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return r if r[0] < r[2] and r[1] < r[3] else None


def _ink_box(n, tw, th):
    """Where the lines land in the node's rectangle, by the text's alignment."""
    x0, y0, x1, y1 = _rect(n)
    h, v = n.get("align", 4) % 3, n.get("align", 4) // 3
    left = x0 if h == 0 else (x0 + x1 - tw) / 2 if h == 1 else x1 - tw
    top = y1 if v == 0 else (y0 + y1 + th) / 2 if v == 1 else y0 + th
    return (left, top - th, left + tw, top)


def check(nodes):
    """Problems of one screen's visible nodes, as sentences naming the node paths."""
    problems = []
    shown = [n for n in nodes if n.get("visible") and "wx" in n]
    scrolls = {n["path"]: _rect(n) for n in shown if n.get("scroll")}

    def clip_of(n):
        clip = (-HALF_W, -HALF_H, HALF_W, HALF_H)
        for path, r in scrolls.items():
            if n["path"].startswith(path + "/"):
                clip = _intersect(clip, r) or (0, 0, 0, 0)
        return clip

    texts = []
    for i, n in enumerate(shown):
        if not n.get("text") or n.get("alpha", 1) <= 0.02 or not n.get("font"):
            continue
        width = n["w"] if n.get("wrap", True) else None
        tw, th = measure(n["text"], n["font"], width)
        if tw > n["w"] + SLACK or th > n["h"] + SLACK:
            problems.append(f'{n["path"]}: "{n["text"][:40]}" needs {tw:.0f} x {th:.0f}, has {n["w"]:.0f} x {n["h"]:.0f}')
        ink = _ink_box(n, min(tw, n["w"]) if width else tw, th)
        seen = _intersect(ink, clip_of(n))
        if seen and not _covered(shown, i, seen):
            texts.append((i, n, seen))
    for a in range(len(texts)):
        for b in range(a + 1, len(texts)):
            hit = _intersect(texts[a][2], texts[b][2])
            if hit and hit[2] - hit[0] > SLACK and hit[3] - hit[1] > SLACK:
                problems.append(f'{texts[a][1]["path"]} overlaps {texts[b][1]["path"]}')
    for i, n, seen in texts:
        plate, ratio = plate_contrast(shown, i)
        if ratio < MIN_CONTRAST:
            problems.append(f'{n["path"]}: contrast {ratio:.2f}:1 of {n["color"]} on {plate}')
    for n in shown:
        if n["w"] <= 0 or n["h"] <= 0:
            continue
        r = _rect(n)
        seen = _intersect(r, clip_of(n))
        if not seen:
            if n.get("text") and not any(n["path"].startswith(p + "/") for p in scrolls):
                problems.append(f'{n["path"]}: "{n["text"][:40]}" is off the screen')
            continue
        screen_part = _intersect(r, (-HALF_W, -HALF_H, HALF_W, HALF_H))
        clipped_by_list = any(n["path"].startswith(p + "/") for p in scrolls)
        if not clipped_by_list and screen_part and (
                r[0] < -HALF_W - SLACK or r[1] < -HALF_H - SLACK or r[2] > HALF_W + SLACK or r[3] > HALF_H + SLACK):
            problems.append(f'{n["path"]}: runs off the screen ({r[0]:.0f}, {r[1]:.0f})-({r[2]:.0f}, {r[3]:.0f})')
    return problems


def _covered(shown, i, box):
    """Whether an opaque panel drawn after text shown[i] hides the middle of its lines."""
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    for m in shown[i + 1:]:
        if m.get("font") or "color" not in m or m.get("alpha", 1) < 0.99 or m.get("image"):
            continue
        x0, y0, x1, y1 = _rect(m)
        if x0 <= cx <= x1 and y0 <= cy <= y1 and not m["path"].startswith(shown[i]["path"] + "/"):
            return True
    return False


def plate_contrast(shown, i):
    """(name of the plate, contrast ratio) of text node shown[i] on what is drawn under it."""
    n = shown[i]
    cx, cy = n["wx"], n["wy"]
    layers, plate = [], "the screen"
    for m in reversed(shown[:i + 1]):
        if m is n:  # a text may carry its own plate
            if not m.get("plate"):
                continue
            colour, alpha, image = m["plate"], m.get("plate_alpha", 1), m.get("plate_image")
        else:
            if m.get("font") or "color" not in m:
                continue  # texts and plain groups are not plates
            colour, alpha, image = m["color"], m.get("alpha", 1), m.get("image")
        if alpha <= 0.02:
            continue
        x0, y0, x1, y1 = _rect(m)
        if not (x0 <= cx <= x1 and y0 <= cy <= y1):
            continue
        colour = _rgb(colour)
        if image:
            part = _picture_part(image, (cx - n["w"] / 2 - x0) / max(1, x1 - x0),
                                 (y1 - (cy + n["h"] / 2)) / max(1, y1 - y0),
                                 (cx + n["w"] / 2 - x0) / max(1, x1 - x0), (y1 - (cy - n["h"] / 2)) / max(1, y1 - y0))
            if part:
                colour = tuple(c * p for c, p in zip(colour, part[0]))
                alpha *= part[1]
        if not layers:
            plate = m["path"]
        layers.append((colour, alpha))
        if alpha >= 0.99:
            break
    under = _rgb(SCREEN_BG)
    for colour, alpha in reversed(layers):
        under = _over(colour, alpha, under)
    ink = _over(_rgb(n["color"]), n.get("alpha", 1), under)
    return plate, contrast(ink, under)
