"""Question media added for the larger question set: still pictures (Texture/Topic/), animated
pictures (Gif/), video clips (Video/) and sounds (Audio/question/). Each one shows or plays
exactly the right answer of its question in QuestionConfig, so keep the two in step."""
import math

from PIL import Image

from draw import Canvas, mix, regular, star_points
from sounds import Track, note

# ------------------------------------------------------------------ still pictures


def _flag_on_pole(draw_flag):
    """A waving flag on a pole against the sky, like the first flag question."""
    c = Canvas(720, 360, "blue1")
    c.circle(110, 320, 200, "blue4")
    c.rect(150, 30, 162, 360, "gray2")
    c.circle(156, 30, 10, "yellow1")
    fw, fh = 420, 280
    flag = Canvas(fw, fh, "white")
    draw_flag(flag, fw, fh)
    img = flag.finish()
    pic = c.finish()
    waved = img.transform(img.size, Image.Transform.AFFINE, (1, 0.04, -6, 0, 1, 0))
    pic.alpha_composite(waved.convert("RGBA"), (164, 44))
    return pic


def _vertical_tricolour(colours):
    def draw(f, w, h):
        for i, col in enumerate(colours):
            f.rect(w * i / 3, 0, w * (i + 1) / 3, h, col)
    return draw


def _horizontal_tricolour(colours):
    def draw(f, w, h):
        for i, col in enumerate(colours):
            f.rect(0, h * i / 3, w, h * (i + 1) / 3, col)
    return draw


def flag_france():
    return _flag_on_pole(_vertical_tricolour(("#0055A4", "#FFFFFF", "#EF4135")))


def flag_germany():
    return _flag_on_pole(_horizontal_tricolour(("#000000", "#DD0000", "#FFCE00")))


def flag_sweden():
    def draw(f, w, h):
        f.rect(0, 0, w, h, "#006AA7")
        # Nordic cross: the upright sits towards the hoist.
        f.rect(w * 5 / 16, 0, w * 7 / 16, h, "#FECC00")
        f.rect(0, h * 4 / 10, w, h * 6 / 10, "#FECC00")
    return _flag_on_pole(draw)


def flag_switzerland():
    def draw(f, w, h):
        f.rect(0, 0, w, h, "#DA291C")
        cx, cy, arm, half = w / 2, h / 2, h * 0.3, h * 0.1
        f.rect(cx - half, cy - arm, cx + half, cy + arm, "white")
        f.rect(cx - arm, cy - half, cx + arm, cy + half, "white")
    return _flag_on_pole(draw)


def shape_hexagon():
    c = Canvas(720, 360, "panel")
    c.poly(regular(366, 186, 140, 6, rot=0), "panel_dark")
    c.poly(regular(360, 180, 140, 6, rot=0), "yellow1")
    c.poly(regular(360, 180, 104, 6, rot=0), "#FFE169")
    return c.finish()


def shape_six_point_star():
    c = Canvas(720, 360, "bg")
    c.poly(star_points(366, 186, 150, 78, points=6), "panel_dark")
    c.poly(star_points(360, 180, 150, 78, points=6), "pink1")
    c.circle(360, 180, 40, "pink3")
    return c.finish()


def clock_three():
    """A wall clock at three o'clock: minute hand up, hour hand right."""
    c = Canvas(720, 360, "blue4")
    cx, cy = 360, 180
    c.circle(cx + 6, cy + 8, 150, "blue2")
    c.circle(cx, cy, 150, "red1")
    c.circle(cx, cy, 132, "white")
    for h in range(12):
        a = math.radians(h * 30 - 90)
        r0 = 108 if h % 3 else 96
        c.line([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)),
                (cx + 122 * math.cos(a), cy + 122 * math.sin(a))], "gray1", 8 if h % 3 == 0 else 4)
    c.line([(cx, cy), (cx, cy - 104)], "gray1", 10)  # minute hand on 12
    c.line([(cx, cy), (cx + 72, cy)], "gray1", 16)  # hour hand on 3
    c.circle(cx, cy, 12, "red2")
    return c.finish()


def watermelon():
    c = Canvas(720, 360, "green3")
    c.circle(160, 60, 40, "green1")
    c.circle(600, 300, 60, "green1")
    cx, cy = 360, 110
    # A slice: half disc of red flesh inside a white and green rind.
    c.pieslice(cx, cy, 220, 0, 180, "green4")
    c.pieslice(cx, cy, 204, 0, 180, "green1")
    c.pieslice(cx, cy, 190, 0, 180, "#F5F0D0")
    c.pieslice(cx, cy, 178, 0, 180, "#F2384A")
    for dx, dy in ((-110, 40), (-50, 70), (10, 40), (70, 80), (120, 36), (-20, 120), (40, 130), (-90, 100)):
        c.ellipse(cx + dx - 6, cy + dy - 10, cx + dx + 6, cy + dy + 10, "black")
    return c.finish()


# ------------------------------------------------------------------ animated pictures


def _fish(c, x, y, body, fin, facing=1):
    c.poly([(x - facing * 40, y), (x - facing * 66, y - 22), (x - facing * 66, y + 22)], fin)
    c.ellipse(x - 46, y - 24, x + 46, y + 24, body)
    c.circle(x + facing * 26, y - 6, 7, "white")
    c.circle(x + facing * 28, y - 6, 3.5, "black")


def four_fish_frames(n=16, w=320, h=240):
    """Four fish swim from left to right across the tank, spaced so four show at a time."""
    frames = []
    colours = [("yellow1", "yellow2"), ("red1", "red2"), ("pink1", "pink2"), ("green1", "green2")]
    rows = (56, 104, 152, 196)
    for i in range(n):
        t = i / n
        c = Canvas(w, h, "blue2")
        c.rect(0, 216, w, h, "#C9A66B")
        for k in range(5):  # bubbles rise
            bx = 30 + k * 64
            by = (200 - (t * 240 + k * 50)) % 240
            c.circle(bx, by, 4, "blue4")
        for k, (y, (body, fin)) in enumerate(zip(rows, colours)):
            # Each fish crosses once per loop; wrap keeps exactly one copy of each on screen.
            x = ((t + k * 0.25) % 1.0) * (w + 60) - 30
            _fish(c, x, y, body, fin)
        frames.append(c.finish())
    return frames


def spinning_triangle_frames(n=12, w=320, h=240):
    """One equilateral triangle turning on the spot (a third of a turn per loop is seamless)."""
    frames = []
    for i in range(n):
        rot = -90 + 120.0 * i / n
        c = Canvas(w, h, "bg")
        c.circle(w / 2, h / 2 + 4, 96, "panel")
        c.poly(regular(w / 2, h / 2 + 4, 88, 3, rot=rot), "panel_dark")
        c.poly(regular(w / 2, h / 2, 88, 3, rot=rot), "green1")
        frames.append(c.finish())
    return frames


# ------------------------------------------------------------------ video clips


def five_stars_frames(fps=24, seconds=4, size=360):
    """Stars pop up one after another until five stand in a row, then all blink once."""
    frames = []
    total = fps * seconds
    xs = [60 + k * 60 for k in range(5)]
    for i in range(total):
        t = i / fps
        c = Canvas(size, size, "bg")
        shown = min(5, int(t / 0.6))
        for k in range(shown):
            age = t - k * 0.6
            r = 26 * min(1.0, age / 0.25)
            c.star(xs[k], 180, r, r * 0.45, "yellow1")
        if t > 3.3 and int(t * 8) % 2 == 0:  # all five blink together at the end
            for k in range(5):
                c.ring(xs[k], 180, 36, 32, "white")
        frames.append(c.finish())
    return frames


def traffic_light_frames(fps=24, seconds=4, size=360):
    """A traffic light goes red, then yellow, then stays green to the end."""
    frames = []
    total = fps * seconds
    lamps = (("red3", 90), ("yellow1", 180), ("green1", 270))
    for i in range(total):
        t = i / fps
        lit = 0 if t < 1.2 else 1 if t < 2.2 else 2
        c = Canvas(size, size, "blue4")
        c.rect(0, 320, size, size, "gray2")
        c.rect(170, 300, 190, 330, "gray1")
        c.rect(126, 36, 234, 318, "gray1", radius=18)
        for k, (col, y) in enumerate(lamps):
            c.circle(180, y, 38, col if k == lit else "#4A4A4A")
            if k == lit:
                c.circle(168, y - 12, 10, mix(col, "white", 0.6))
        frames.append(c.finish())
    return frames


# ------------------------------------------------------------------ sounds


def four_beeps():
    """Four short beeps, evenly spaced (answer: four)."""
    t = Track(3.2)
    for k in range(4):
        t.add(0.3 + k * 0.6, 0.22, 880.0, 0.8, "square", attack=0.005, release=0.03)
    return t


def rising_scale():
    """A major scale climbing an octave on a piano voice (answer: up)."""
    t = Track(5.0)
    for k, n in enumerate(["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"]):
        t.add(0.2 + k * 0.45, 0.8, note(n), 0.7, "piano", attack=0.002, decay=0.45, release=0.15)
    return t


def drum_beat():
    """A kick-and-tom pattern: low pitch drops with a fast decay, no melody (answer: drum)."""
    t = Track(4.4)
    pattern = [(0.0, 120, 1.0), (0.5, 180, 0.7), (1.0, 120, 1.0), (1.25, 120, 0.8), (1.5, 220, 0.7),
               (2.0, 120, 1.0), (2.5, 180, 0.7), (3.0, 120, 1.0), (3.25, 150, 0.8), (3.5, 220, 0.7),
               (3.75, 220, 0.6)]
    for start, f, amp in pattern:
        t.add(0.2 + start, 0.35, f, amp, "sine", attack=0.001, decay=0.09, release=0.05, bend=-1.2)
    return t
