"""Still pictures: portraits, frames, item/medal/room icons, question pictures, backdrop layers
and the small interface icons. Each function returns a Pillow RGBA image."""
import math
import random

from PIL import Image, ImageDraw

from draw import FONT_FILE, SS, Canvas, circle_mask, mix, regular, rgb, star_points

# ------------------------------------------------------------------ portraits (Texture/Icon/)

SKIN = ["#F2C9A0", "#E0A97E", "#C68642", "#8D5524", "#F5D6BA", "#D9A066"]

# (background, skin, hair colour, hair style, shirt, extra)
GUESTS = [
    ("blue1", 0, "#4A3426", "short", "blue2", None),
    ("pink1", 4, "#E8B33A", "long", "pink2", "bow"),
    ("green1", 2, "#1A1A1A", "spiky", "green2", None),
    ("yellow1", 1, "#A0522D", "bun", "red2", "glasses"),
    ("blue3", 3, "#1A1A1A", "curly", "yellow2", None),
    ("red1", 5, "#5B3A29", "long", "blue2", "glasses"),
    ("green3", 0, "#D35400", "short", "pink2", "cap"),
    ("pink3", 2, "#2C2C54", "bun", "green4", None),
]

# (background, body, accent, eye style)
ROBOTS = [
    ("blue4", "#C9D3E8", "red3", "visor"),
    ("green5", "#B8C4C2", "blue2", "round"),
    ("yellow1", "#D5D9E0", "pink2", "square"),
    ("pink1", "#AEB8D0", "green2", "visor"),
]


def portrait_guest(look):
    bg, skin_i, hair, style, shirt, extra = look
    skin = SKIN[skin_i]
    c = Canvas(256, 256, bg)
    c.circle(128, 300, 150, mix(bg, "white", 0.25))  # soft floor light
    # shoulders and neck
    c.ellipse(40, 190, 216, 330, shirt)
    c.rect(110, 160, 146, 205, mix(skin, "black", 0.15))
    # hair behind the head
    if style == "long":
        c.rect(62, 90, 194, 210, hair, radius=40)
    if style == "bun":
        c.circle(128, 46, 26, hair)
    c.circle(128, 112, 62, skin)  # face
    c.circle(66, 118, 12, skin)
    c.circle(190, 118, 12, skin)  # ears
    # hair on top
    if style in ("short", "long", "bun", "curly"):
        c.pieslice(128, 108, 66, 180, 360, hair)
        if style == "curly":
            for i in range(7):
                c.circle(74 + i * 18, 62 + (i % 2) * 6, 16, hair)
        if style == "short":
            c.poly([(62, 108), (194, 108), (180, 80), (76, 80)], hair)
    elif style == "spiky":
        pts = [(60, 110)]
        for i in range(7):
            pts += [(66 + i * 19, 62 - (i % 2) * 4), (76 + i * 19, 30 + (i % 3) * 6)]
        pts += [(196, 110)]
        c.poly(pts, hair)
        c.pieslice(128, 108, 66, 180, 360, hair)
    # fringe leaves the face clear
    c.ellipse(74, 88, 182, 150, skin)
    # eyes, cheeks, smile
    for x in (104, 152):
        c.circle(x, 118, 8, "black")
        c.circle(x + 2.5, 115, 2.5, "white")
    c.circle(92, 138, 9, mix(skin, "red1", 0.45))
    c.circle(164, 138, 9, mix(skin, "red1", 0.45))
    c.arc(128, 132, 22, 25, 155, "black", 5)
    if extra == "glasses":
        for x in (104, 152):
            c.ring(x, 118, 18, 14, "gray1")
        c.line([(122, 116), (134, 116)], "gray1", 4)
    if extra == "bow":
        c.poly([(150, 56), (186, 38), (186, 78)], "red3")
        c.poly([(150, 56), (118, 38), (118, 78)], "red3")
        c.circle(150, 58, 9, "red2")
    if extra == "cap":
        c.pieslice(128, 100, 68, 180, 360, "blue2")
        c.rect(128, 92, 214, 106, "blue2", radius=7)
        c.circle(128, 34, 8, "white")
    return circle_mask(c.finish())


def portrait_robot(look):
    bg, body, accent, eyes = look
    c = Canvas(256, 256, bg)
    c.circle(128, 300, 150, mix(bg, "white", 0.25))
    c.rect(44, 196, 212, 300, mix(body, "black", 0.12), radius=30)  # torso
    c.circle(128, 236, 14, accent)
    c.rect(114, 170, 142, 200, mix(body, "black", 0.3))  # neck
    c.line([(128, 54), (128, 30)], "gray1", 6)
    c.circle(128, 26, 11, accent)  # antenna
    c.rect(58, 54, 198, 178, body, radius=30)  # head
    c.rect(58, 140, 198, 178, mix(body, "black", 0.1), radius=30)
    c.rect(48, 98, 62, 138, accent, radius=5)
    c.rect(194, 98, 208, 138, accent, radius=5)
    if eyes == "visor":
        c.rect(78, 88, 178, 124, "gray1", radius=18)
        c.rect(92, 98, 118, 114, "blue4", radius=8)
        c.rect(138, 98, 164, 114, "blue4", radius=8)
    elif eyes == "round":
        for x in (100, 156):
            c.circle(x, 106, 18, "gray1")
            c.circle(x, 106, 9, "green1")
    else:
        for x in (100, 156):
            c.rect(x - 16, 92, x + 16, 122, "gray1", radius=4)
            c.rect(x - 7, 100, x + 7, 114, "yellow1")
    for i in range(5):  # mouth grille
        c.rect(90 + i * 16, 146, 100 + i * 16, 162, "gray1", radius=3)
    return circle_mask(c.finish())


# ------------------------------------------------------------------ frames (Texture/IconBox/)

# Ranking levels: Bronze, Silver, Gold, Platinum, Diamond, Master.
FRAMES = [
    ("brown1", "#8E4F3A"),
    ("gray2", "#6C7398"),
    ("yellow1", "yellow2"),
    ("blue4", "blue2"),
    ("pink3", "pink2"),
    ("red3", "red2"),
]


def frame(level):
    """A ring with a transparent middle, so it can lie over or under the round portrait; higher
    levels carry more ornament."""
    light, dark = FRAMES[level - 1]
    c = Canvas(256, 256)
    cx = cy = 128
    c.ring(cx, cy, 126, 104, dark)
    c.ring(cx, cy, 122, 108, light)
    c.ring(cx, cy, 112, 108, mix(light, "white", 0.45))
    if level >= 2:  # studs
        for i in range(8):
            a = math.radians(i * 45 + 22.5)
            c.circle(cx + 115 * math.cos(a), cy + 115 * math.sin(a), 6, mix(light, "white", 0.6))
    if level >= 3:  # star on top
        c.star(cx, 14, 16, 7, "white")
        c.star(cx, 14, 12, 5, light)
    if level >= 4:  # wings at the sides
        for sx in (-1, 1):
            for k in range(3):
                x0 = cx + sx * 114
                c.poly([(x0, 108 + k * 16), (x0 + sx * 14, 96 + k * 18), (x0 + sx * 12, 122 + k * 16)],
                       mix(light, "white", 0.3 * k))
    if level >= 5:  # gems
        for a in (135, 45):
            x, y = cx + 115 * math.cos(math.radians(a)), cy + 115 * math.sin(math.radians(a))
            c.poly(regular(x, y, 11, 4, 0), "white")
            c.poly(regular(x, y, 8, 4, 0), "blue4" if level == 5 else "yellow1")
    if level >= 6:  # crown
        c.poly([(96, 30), (104, 2), (116, 20), (128, -2), (140, 20), (152, 2), (160, 30)], "yellow1")
        c.rect(96, 24, 160, 34, "yellow2", radius=3)
        c.circle(128, 16, 4, "red3")
    return c.finish()


# ------------------------------------------------------------------ items (Texture/prop/)

def _badge(c, light, dark):
    c.circle(128, 134, 112, dark)
    c.circle(128, 124, 112, light)
    c.circle(128, 124, 92, mix(light, "white", 0.25))


def prop_icon(n):
    c = Canvas(256, 256)
    if n == 1:  # Score Boost: +50 with an arrow
        _badge(c, "green1", "green2")
        c.poly([(128, 40), (186, 104), (152, 104), (152, 170), (104, 170), (104, 104), (70, 104)], "white")
        c.poly([(128, 58), (168, 100), (144, 100), (144, 162), (112, 162), (112, 100), (88, 100)], "green2")
        c.text(128, 204, "+50", 40, "green2")
    elif n == 2:  # Double Score
        _badge(c, "blue1", "blue2")
        c.star(128, 120, 84, 40, mix("blue1", "white", 0.5))
        c.text(128, 126, "x2", 92, "blue2")
    else:  # Sure Answer: the question is answered right at once, a tick with a spark
        _badge(c, "pink1", "pink2")
        c.star(188, 66, 30, 12, "yellow1")
        c.line([(72, 130), (112, 172), (186, 90)], "white", 34)
        c.line([(72, 130), (112, 172), (186, 90)], "pink2", 18)
    return c.finish()


def coin():
    """The gold-coin picture ("jinbi")."""
    c = Canvas(256, 256)
    c.ellipse(24, 40, 232, 236, "yellow2")
    c.ellipse(24, 24, 232, 224, "yellow1")
    c.ellipse(50, 48, 206, 200, "#E8B800")
    c.ellipse(58, 52, 198, 190, "yellow1")
    c.star(128, 122, 50, 22, "yellow2")
    c.star(128, 118, 50, 22, "#FFF1A8")
    c.poly([(70, 70), (96, 56), (62, 120), (54, 104)], (255, 255, 255, 150))
    return c.finish()


# ------------------------------------------------------------------ medals (Texture/medal/)

# Medals 6 to 10 are higher (or lower) tiers of the first motifs: motif, stars under the motif.
MEDAL_TIERS = {6: (1, 2), 7: (1, 3), 8: (2, 2), 9: (3, 1), 10: (3, 3)}


def medal(n):
    c = Canvas(256, 256)
    motif, stars = MEDAL_TIERS.get(n, (n, 0))
    ribbon = ["blue1", "red1", "pink1", "green1", "blue3", "green5", "red3", "yellow2", "blue4", "pink3"][n - 1]
    rdark = ["blue2", "red2", "pink2", "green2", "blue2", "green6", "red2", "brown1", "blue2", "pink2"][n - 1]
    c.poly([(70, 0), (120, 0), (150, 110), (100, 110)], ribbon)
    c.poly([(186, 0), (136, 0), (106, 110), (156, 110)], rdark)
    c.circle(128, 158, 92, "yellow2")
    c.circle(128, 152, 90, "yellow1")
    c.circle(128, 152, 72, "#FFE169")
    cx, cy = 128, 152
    if motif == 1:  # Fighter: crossed swords
        for sx in (-1, 1):
            c.line([(cx - sx * 44, cy + 44), (cx + sx * 38, cy - 38)], "white", 14)
            c.line([(cx - sx * 44, cy + 44), (cx + sx * 38, cy - 38)], "gray2", 6)
            c.line([(cx - sx * 44, cy + 12), (cx - sx * 12, cy + 44)], "yellow2", 12)
    elif motif == 2:  # Rich: coin stack
        for i in range(4):
            c.ellipse(cx - 40, cy + 28 - i * 18, cx + 40, cy + 52 - i * 18, "yellow2")
            c.ellipse(cx - 40, cy + 24 - i * 18, cx + 40, cy + 46 - i * 18, "white")
        c.star(cx, cy - 38, 14, 6, "yellow2")
    elif motif == 3:  # On a Roll: flame
        c.poly([(cx, cy - 60), (cx + 40, cy - 2), (cx + 34, cy + 40), (cx, cy + 54), (cx - 34, cy + 40),
                (cx - 40, cy - 2), (cx - 16, cy - 20)], "red3")
        c.poly([(cx, cy - 18), (cx + 22, cy + 16), (cx + 16, cy + 40), (cx, cy + 48), (cx - 16, cy + 40),
                (cx - 22, cy + 16)], "yellow1")
    elif motif == 4:  # Champion: trophy
        c.rect(cx - 36, cy - 50, cx + 36, cy - 6, "white", radius=6)
        c.pieslice(cx, cy - 14, 36, 0, 180, "white")
        c.ring(cx - 40, cy - 28, 18, 11, "white")
        c.ring(cx + 40, cy - 28, 18, 11, "white")
        c.rect(cx - 8, cy + 18, cx + 8, cy + 38, "white")
        c.rect(cx - 30, cy + 36, cx + 30, cy + 50, "white", radius=4)
        c.text(cx, cy - 22, "1", 40, "yellow2")
    else:  # Gold King: crown
        c.poly([(cx - 52, cy + 30), (cx - 58, cy - 34), (cx - 26, cy - 4), (cx, cy - 48), (cx + 26, cy - 4),
                (cx + 58, cy - 34), (cx + 52, cy + 30)], "white")
        c.rect(cx - 52, cy + 26, cx + 52, cy + 44, "white", radius=4)
        for x in (-30, 0, 30):
            c.circle(cx + x, cy + 35, 6, "red3")
    for k in range(stars):  # tier stars along the lower rim
        c.star(cx + (k - (stars - 1) / 2) * 30, cy + 70, 13, 6, "red3")
    return c.finish()


# ------------------------------------------------------------------ rooms (Texture/room/)

def room(level):
    light, dark = FRAMES[level - 1]
    c = Canvas(256, 256)
    shield = [(128, 12), (226, 44), (216, 150), (128, 244), (40, 150), (30, 44)]
    c.poly([(x, y + 8) for x, y in shield], dark)
    c.poly(shield, light)
    inner = [(128, 34), (204, 60), (196, 144), (128, 218), (60, 144), (52, 60)]
    c.poly(inner, mix(light, "white", 0.3))
    c.star(128, 120, 58, 26, dark)
    c.star(128, 114, 58, 26, "white")
    for i in range(level):  # one pip per level
        x = 128 + (i - (level - 1) / 2) * 22
        c.circle(x, 196 - abs(i - (level - 1) / 2) * 4, 7, dark)
    return c.finish()


# ------------------------------------------------------------------ question pictures (Texture/Topic/)

def topic_dog():
    c = Canvas(720, 360, "blue4")
    c.circle(620, 70, 40, "yellow1")
    for x, y in ((120, 70), (380, 50)):
        c.ellipse(x - 60, y - 20, x + 60, y + 20, "white")
        c.ellipse(x - 30, y - 40, x + 40, y + 10, "white")
    c.rect(0, 250, 720, 360, "green3")
    c.ellipse(-100, 230, 400, 320, "green1")
    # dog, side view, facing left
    brown, dark = "#C68642", "#8D5524"
    c.ellipse(250, 170, 470, 270, brown)  # body
    for x in (270, 310, 410, 450):  # legs
        c.rect(x - 12, 240, x + 12, 320, brown if x in (310, 450) else dark, radius=10)
    c.line([(462, 200), (520, 150)], brown, 22)  # tail
    c.circle(250, 160, 62, brown)  # head
    c.ellipse(168, 160, 240, 210, mix(brown, "white", 0.35))  # muzzle
    c.circle(176, 174, 12, "black")  # nose
    c.circle(238, 142, 10, "black")
    c.circle(241, 139, 3, "white")
    c.ellipse(260, 100, 310, 200, dark)  # ear
    c.arc(206, 192, 20, 20, 120, "black", 4)
    c.rect(276, 208, 300, 226, "red3", radius=6)  # collar
    c.circle(288, 232, 8, "yellow1")
    return c.finish()


def topic_flag():
    c = Canvas(720, 360, "blue1")
    c.circle(110, 320, 200, "blue4")
    c.rect(150, 30, 162, 360, "gray2")
    c.circle(156, 30, 10, "yellow1")
    # The flag of Japan (2:3, the disc three fifths of the height), with a slight wave.
    fw, fh = 420, 280
    flag = Canvas(fw, fh, "white")
    flag.circle(fw / 2, fh / 2, fh * 0.3, "#BC002D")
    img = flag.finish()
    pic = c.finish()
    waved = img.transform(img.size, Image.Transform.AFFINE, (1, 0.04, -6, 0, 1, 0))  # affine shear reads as a flutter
    pic.alpha_composite(waved.convert("RGBA"), (164, 44))
    return pic


# ------------------------------------------------------------------ backdrop (Texture/Background/)

def _wrapped(c, w, h, x, y, r, draw):
    """Draws a shape at (x, y) and at its wrapped copies, so the picture tiles without seams."""
    for dx in (-w, 0, w):
        for dy in (-h, 0, h):
            if -r <= x + dx <= w + r and -r <= y + dy <= h + r:
                draw(x + dx, y + dy)


def star_layer(seed=7):
    w, h = 540, 960
    rnd = random.Random(seed)
    c = Canvas(w, h)
    for _ in range(140):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.choice((1.2, 1.6, 2.0, 2.6))
        a = rnd.randint(90, 230)
        _wrapped(c, w, h, x, y, r, lambda px, py: c.circle(px, py, r, (255, 255, 255, a)))
    for _ in range(14):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(7, 13)
        col = rgb(rnd.choice(("yellow1", "blue4", "pink1", "white")), 220)
        _wrapped(c, w, h, x, y, r, lambda px, py: c.star(px, py, r, r * 0.28, col, points=4, rot=0))
    return c.finish()


def scroll_layer(seed, colours, count, rmin, rmax, alpha):
    w, h = 540, 960
    rnd = random.Random(seed)
    c = Canvas(w, h)
    for _ in range(count):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(rmin, rmax)
        col = rgb(rnd.choice(colours), alpha)
        ring = rnd.random() < 0.4

        def bubble(px, py, r=r, col=col, ring=ring):
            if ring:
                c.ring(px, py, r, r * 0.8, col)
            else:
                c.circle(px, py, r, col)
                c.circle(px - r * 0.35, py - r * 0.35, r * 0.18, (255, 255, 255, min(255, alpha + 30)))

        _wrapped(c, w, h, x, y, r, bubble)
    return c.finish()


def sprite(n):
    """The five turning decorations of the backdrop; round-ish so they read well while turning."""
    c = Canvas(256, 256)
    if n == 1:  # question mark
        c.circle(128, 136, 110, "yellow2")
        c.circle(128, 128, 110, "yellow1")
        c.text(128, 122, "?", 170, "white")
    elif n == 2:  # star
        c.star(128, 138, 120, 52, "pink2")
        c.star(128, 130, 120, 52, "pink1")
        c.star(128, 130, 60, 26, mix("pink1", "white", 0.5))
    elif n == 3:  # light bulb
        c.circle(128, 108, 84, "yellow1")
        c.poly([(84, 150), (172, 150), (156, 196), (100, 196)], "yellow1")
        c.rect(98, 196, 158, 242, "gray2", radius=10)
        c.line([(100, 212), (156, 212)], "#6C7398", 5)
        c.line([(100, 228), (156, 228)], "#6C7398", 5)
        c.arc(128, 108, 56, 200, 260, "white", 12)
    elif n == 4:  # planet with a ring
        c.circle(128, 128, 74, "blue3")
        c.pieslice(128, 128, 74, 200, 340, mix("blue3", "white", 0.3))
        c.d.ellipse(c._box(12, 98, 244, 158), outline=rgb("blue4"), width=14 * 4)
        c.pieslice(128, 128, 74, 20, 160, "blue3")
    else:  # lightning bolt
        c.circle(128, 128, 110, "red2")
        c.circle(128, 120, 110, "red1")
        c.poly([(146, 28), (72, 140), (122, 140), (104, 222), (184, 104), (134, 104)], "white")
    return c.finish()


# ------------------------------------------------------------------ interface icons (Texture/Common/)

def ui_icon(name):
    c = Canvas(128, 128)
    if name == "huangguan":  # crown of the first place
        c = Canvas(160, 96)
        c.poly([(14, 84), (6, 14), (46, 46), (80, 2), (114, 46), (154, 14), (146, 84)], "yellow1")
        c.rect(14, 74, 146, 92, "yellow2", radius=5)
        for x in (44, 80, 116):
            c.circle(x, 62, 7, "red3")
        for x, y in ((6, 14), (80, 2), (154, 14)):
            c.circle(x, y + 4, 7, "yellow1")
    elif name == "duihao":  # tick on a right answer
        c.circle(64, 64, 60, "green2")
        c.line([(34, 66), (56, 88), (96, 40)], "white", 16)
    elif name == "cuohao":  # cross on a wrong answer
        c.circle(64, 64, 60, "red2")
        c.line([(40, 40), (88, 88)], "white", 16)
        c.line([(88, 40), (40, 88)], "white", 16)
    elif name == "self":  # marks the local player's row
        c.circle(64, 64, 60, "blue4")
        c.star(64, 68, 44, 19, "white")
    elif name == "reddot":
        c.circle(64, 64, 60, "white")
        c.circle(64, 64, 50, "red3")
    elif name == "life":  # strength
        c.circle(42, 50, 30, "red3")
        c.circle(86, 50, 30, "red3")
        c.poly([(14, 60), (114, 60), (64, 116)], "red3")
        c.circle(38, 42, 9, (255, 255, 255, 170))
    elif name == "vs":
        c = Canvas(256, 256)
        c.star(128, 128, 124, 86, "red2", points=12, rot=0)
        c.star(128, 122, 118, 82, "yellow1", points=12, rot=0)
        c.text(128, 118, "VS", 110, "red3")
    elif name == "wait":  # spinner, turned by the view
        for i in range(12):
            a = math.radians(i * 30 - 90)
            alpha = int(60 + 195 * i / 11)
            c.line([(64 + 34 * math.cos(a), 64 + 34 * math.sin(a)), (64 + 56 * math.cos(a), 64 + 56 * math.sin(a))],
                   (255, 255, 255, alpha), 12)
    elif name == "glow":  # rays behind a reward
        c = Canvas(256, 256)
        for i in range(12):
            a0 = i * 30
            c.pieslice(128, 128, 126, a0, a0 + 14, (253, 206, 4, 110))
        c.circle(128, 128, 70, (255, 241, 168, 150))
    elif name in ("rank1", "rank2", "rank3"):
        n = int(name[-1])
        light, dark = [("yellow1", "yellow2"), ("gray2", "#6C7398"), ("brown1", "#8E4F3A")][n - 1]
        c.poly([(34, 0), (58, 0), (72, 50), (48, 50)], "blue1")
        c.poly([(94, 0), (70, 0), (56, 50), (80, 50)], "blue2")
        c.circle(64, 80, 46, dark)
        c.circle(64, 77, 45, light)
        c.text(64, 76, str(n), 52, "white")
    elif name in ("online", "offline"):
        c = Canvas(180, 70)
        col = "green2" if name == "online" else "gray1"
        c.rect(2, 2, 178, 68, col, radius=33)
        c.circle(36, 35, 16, "green1" if name == "online" else "gray2")
    elif name == "search":  # radar sweep of the match search
        c = Canvas(256, 256)
        for r, a in ((124, 60), (92, 90), (60, 120)):
            c.ring(128, 128, r, r - 6, (118, 206, 254, a))
        c.pieslice(128, 128, 120, -90, -30, (118, 206, 254, 90))
        c.circle(128, 128, 10, "blue4")
    elif name in ("victory", "lose"):  # result banners (no words: the texts are localised)
        c = Canvas(480, 160)
        won = name == "victory"
        # The defeat banner is dark enough for white words.
        light, dark = ("yellow1", "yellow2") if won else ("#4A5078", "#363B5C")
        for sx in (-1, 1):  # ribbon tails
            x = 240 + sx * 190
            c.poly([(x - sx * 40, 70), (x + sx * 48, 70), (x + sx * 28, 104), (x + sx * 48, 138),
                    (x - sx * 40, 138)], dark)
        c.rect(40, 50, 440, 126, light, radius=14)
        c.rect(40, 104, 440, 126, mix(light, "black", 0.12), radius=10)
        if won:
            c.star(240, 40, 38, 16, "yellow1")
            c.star(240, 40, 26, 11, "white")
            c.star(180, 30, 16, 7, "yellow1")
            c.star(300, 30, 16, 7, "yellow1")
        else:
            for x in (190, 240, 290):
                c.star(x, 40, 18, 8, "gray1")
        for x in (100, 380):
            c.circle(x, 88, 10, "white" if won else "gray1")
    elif name in ("title1", "title2", "title3"):  # podium name plates
        c = Canvas(200, 60)
        light, dark = [("yellow1", "yellow2"), ("gray2", "#6C7398"), ("brown1", "#8E4F3A")][int(name[-1]) - 1]
        c.poly([(0, 10), (24, 30), (0, 50), (30, 50), (30, 10)], dark)
        c.poly([(200, 10), (176, 30), (200, 50), (170, 50), (170, 10)], dark)
        c.rect(20, 4, 180, 52, light, radius=10)
        c.rect(20, 40, 180, 52, mix(light, "black", 0.12), radius=6)
    elif name == "speaker":  # sound questions
        c.rect(14, 44, 44, 84, "white", radius=4)
        c.poly([(40, 46), (74, 16), (74, 112), (40, 82)], "white")
        c.arc(74, 64, 26, -50, 50, "white", 8)
        c.arc(74, 64, 46, -50, 50, "white", 8)
    elif name == "knob":  # the volume slider's handle
        c = Canvas(70, 100)
        c.rect(6, 6, 64, 96, (0, 0, 0, 70), radius=26)
        c.rect(4, 2, 62, 92, "white", radius=26)
        c.rect(30, 24, 36, 72, "blue2", radius=3)
    elif name == "lock":  # rooms below the player's score
        c.arc(64, 50, 28, 180, 360, "yellow1", 12)
        c.rect(34, 48, 40, 62, "yellow1")
        c.rect(88, 48, 94, 62, "yellow1")
        c.rect(22, 58, 106, 118, "yellow1", radius=12)
        c.rect(22, 98, 106, 118, "yellow2", radius=10)
        c.circle(64, 82, 10, "blue4")
        c.rect(60, 84, 68, 104, "blue4", radius=3)
    else:
        raise ValueError(name)
    return c.finish()


# The game's title in each language's own script, as the main menu shows it.
LOGOS = {"en": "QUIZ BATTLE", "zh": "\u7b54\u9898\u5927\u4f5c\u6218", "jp": "\u30af\u30a4\u30ba\u30d0\u30c8\u30eb",
         "kr": "\ud034\uc988 \ubc30\ud2c0"}


def logo(language):
    """The title word: yellow letters with a dark outline, a soft drop shadow and a star."""
    from PIL import ImageFilter, ImageFont  # only the logos need them
    c = Canvas(900, 220)
    word = LOGOS[language]
    size = 118 if language == "en" else 132
    font = ImageFont.truetype(FONT_FILE, int(size * SS))
    cx, cy = 450 * SS, 112 * SS
    shadow = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).text((cx + 8 * SS, cy + 10 * SS), word, font=font, fill=(0, 0, 0, 150), anchor="mm",
                                stroke_width=10 * SS, stroke_fill=(0, 0, 0, 150))
    c.img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(6 * SS)))
    c.d.text((cx, cy), word, font=font, fill=(253, 206, 4, 255), anchor="mm", stroke_width=9 * SS,
             stroke_fill=(20, 33, 61, 255))
    # a lighter upper half on the letters
    top = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
    ImageDraw.Draw(top).text((cx, cy), word, font=font, fill=(255, 236, 140, 255), anchor="mm")
    mask = Image.new("L", c.img.size, 0)
    ImageDraw.Draw(mask).rectangle((0, 0, c.img.size[0], cy - 6 * SS), fill=255)
    c.img.alpha_composite(Image.composite(top, Image.new("RGBA", c.img.size, (0, 0, 0, 0)), mask))
    c.star(58, 46, 30, 13, "white")
    c.star(842, 176, 22, 9, "yellow1")
    return c.finish()


UI_ICONS = ["speaker", "lock", "knob", "huangguan", "duihao", "cuohao", "self", "reddot", "life", "vs", "wait", "glow",
            "rank1", "rank2", "rank3", "online", "offline", "search", "victory", "lose", "title1", "title2",
            "title3"]
