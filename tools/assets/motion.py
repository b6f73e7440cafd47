"""Moving pictures: frames of the animated pictures (Gif/) and of the looping video clips
(Video/). Every sequence is periodic, so the last frame leads back into the first."""
import math

from draw import Canvas, mix


# ------------------------------------------------------------------ animated pictures

def running_dog_frames(n=8, w=320, h=240):
    """A dog running to the left over a scrolling meadow (answer: running)."""
    frames = []
    brown, dark = "#C68642", "#8D5524"
    for i in range(n):
        t = i / n
        ph = 2 * math.pi * t
        c = Canvas(w, h, "blue4")
        c.circle(270, 46, 24, "yellow1")
        c.rect(0, 180, w, h, "green3")
        # ground marks move right as the dog runs left
        for k in range(6):
            x = (k * 64 + t * 64 * 2) % (w + 64) - 32
            c.rect(x, 196, x + 26, 202, "green4", radius=3)
        for k in range(4):  # bushes, slower (parallax); one spacing per loop keeps it seamless
            x = (k * 110 + t * 110) % (w + 120) - 60
            c.circle(x, 182, 22, "green1")
        bob = -6 * abs(math.sin(ph))
        bx, by = 170, 130 + bob
        # legs: two pairs swinging in opposite phase
        for k, (lx, off) in enumerate(((-44, 0.0), (-30, math.pi), (30, math.pi), (44, 0.0))):
            a = 0.6 * math.sin(ph + off)
            x0, y0 = bx + lx, by + 18
            x1, y1 = x0 + 34 * math.sin(a), y0 + 34 * math.cos(a)
            c.line([(x0, y0), (x1, y1)], brown if k % 2 else dark, 12)
        c.ellipse(bx - 64, by - 22, bx + 64, by + 30, brown)  # body
        tail_a = 0.5 * math.sin(ph * 2)
        c.line([(bx + 60, by - 6), (bx + 88, by - 30 + 10 * tail_a)], brown, 10)
        hx, hy = bx - 70, by - 26
        c.circle(hx, hy, 30, brown)  # head
        c.ellipse(hx - 44, hy - 6, hx - 6, hy + 20, mix(brown, "white", 0.35))  # muzzle
        c.circle(hx - 40, hy + 2, 6, "black")
        c.circle(hx - 6, hy - 10, 5, "black")
        c.ellipse(hx + 4, hy - 28, hx + 26, hy + 14, dark)  # ear, flapping
        c.arc(hx - 22, hy + 14, 10, 20, 140, "red3", 4)
        frames.append(c.finish())
    return frames


def bouncing_balls_frames(n=16, w=320, h=240):
    """Three balls bouncing at different phases (answer: three)."""
    frames = []
    balls = [(70, "red1", "red2", 0.0), (160, "blue1", "blue2", 0.33), (250, "yellow1", "yellow2", 0.66)]
    floor = 206
    for i in range(n):
        t = i / n
        c = Canvas(w, h, "bg")
        c.rect(0, floor, w, h, "panel")
        for x, light, dark, phase in balls:
            p = (t + phase) % 1.0
            height = 150 * 4 * p * (1 - p)  # parabola per bounce
            r = 26
            squash = 1.0 + (0.25 if height < 10 else 0.0)
            y = floor - r - height
            c.ellipse(x - r * 0.9 * squash, floor - 6, x + r * 0.9 * squash, floor + 4, "panel_dark")  # shadow
            c.ellipse(x - r * squash, y - r / squash, x + r * squash, y + r / squash, light)
            c.circle(x - 8, y - 9, 7, mix(light, "white", 0.6))
            c.arc(x, y, r - 4, 30, 150, dark, 5)
        frames.append(c.finish())
    return frames


# ------------------------------------------------------------------ video clips

def football_frames(fps=24, seconds=3, size=360):
    """A ball is kicked across the pitch into the goal, the net bulges (answer: football)."""
    n = fps * seconds
    frames = []
    for i in range(n):
        t = i / n
        c = Canvas(size, size, "green2")
        for k in range(6):  # mown stripes
            if k % 2 == 0:
                c.rect(0, 150 + k * 35, size, 185 + k * 35, "green4")
        c.rect(0, 0, size, 150, "blue4")
        for k in range(12):  # crowd
            c.circle(15 + k * 30, 132, 14, ["red1", "yellow1", "blue2", "pink1"][k % 4])
        c.rect(0, 140, size, 152, "white")
        c.line([(180, 152), (180, 360)], "white", 3, round_caps=False)
        c.ring(180, 260, 50, 47, "white")
        # goal on the right
        bulge = 10 * max(0.0, math.sin(math.pi * min(1.0, max(0.0, (t - 0.7) / 0.3))))
        gx0, gy0, gx1, gy1 = 290, 170, 350 + bulge, 260
        for k in range(7):
            c.line([(gx0 + k * (gx1 - gx0) / 6, gy0), (gx0 + k * (gx1 - gx0) / 6, gy1)], (255, 255, 255, 140), 2,
                   round_caps=False)
            c.line([(gx0, gy0 + k * (gy1 - gy0) / 6), (gx1, gy0 + k * (gy1 - gy0) / 6)], (255, 255, 255, 140), 2,
                   round_caps=False)
        c.rect(286, 166, 294, 262, "white")
        c.rect(286, 166, 350, 172, "white")
        # player kicking at the start
        legs = 0.8 * math.sin(min(t, 0.15) / 0.15 * math.pi)
        px, py = 60, 250
        c.line([(px, py), (px - 10, py + 44)], "blue2", 12)
        c.line([(px, py), (px + 30 * math.sin(legs), py + 44 * math.cos(legs))], "blue2", 12)
        c.rect(px - 18, py - 50, px + 18, py + 4, "red3", radius=8)
        c.circle(px, py - 66, 16, "#E0A97E")
        # the ball: rolls to the goal along an arc, then sits in the net
        travel = min(1.0, max(0.0, (t - 0.12) / 0.6))
        bx = 96 + (318 - 96) * travel
        by = 286 - 90 * math.sin(math.pi * travel) * 0.8 + (travel * -50)
        if t >= 0.72:
            bx, by = 318 + bulge * 0.5, 236
        spin = travel * 6 * math.pi
        c.circle(bx, by, 13, "white")
        for k in range(3):
            a = spin + k * 2 * math.pi / 3
            c.circle(bx + 6 * math.cos(a), by + 6 * math.sin(a), 3.5, "black")
        frames.append(c.finish())
    return frames


def tokyo_frames(fps=24, seconds=3, size=360):
    """Tokyo: Mount Fuji, the red-and-white tower and a bullet train passing (answer: Tokyo)."""
    n = fps * seconds
    frames = []
    for i in range(n):
        t = i / n
        c = Canvas(size, size, "blue4")
        c.circle(300, 60, 28, "#FFE169")
        for k, (y, sp) in enumerate(((50, 1), (90, 2))):
            x = (k * 170 + t * (size + 140) * sp) % (size + 140) - 70
            c.ellipse(x - 46, y - 14, x + 46, y + 14, "white")
            c.ellipse(x - 22, y - 28, x + 26, y + 4, "white")
        # Mount Fuji
        c.poly([(40, 250), (150, 120), (190, 120), (320, 250)], "blue3")
        c.poly([(150, 120), (190, 120), (212, 146), (196, 140), (182, 152), (166, 140), (146, 150), (128, 146)],
               "white")
        # skyline
        for k, (x0, wdt, hgt) in enumerate(((0, 40, 110), (36, 34, 150), (66, 46, 90), (250, 40, 130),
                                              (286, 30, 170), (312, 48, 100))):
            col = ["panel", "row", "panel_dark"][k % 3]
            c.rect(x0, 290 - hgt, x0 + wdt, 290, col)
            for wy in range(int(290 - hgt + 10), 280, 18):
                for wx in range(int(x0 + 6), int(x0 + wdt - 6), 12):
                    c.rect(wx, wy, wx + 5, wy + 7, "yellow1" if (wx + wy) % 3 else "blue4")
        # Tokyo Tower: a lattice of red and white bands
        tx, base, top = 180, 290, 70
        for k in range(8):
            y0 = base - (base - top) * k / 8
            y1 = base - (base - top) * (k + 1) / 8
            hw0 = 46 * (1 - k / 8) ** 1.6 + 3
            hw1 = 46 * (1 - (k + 1) / 8) ** 1.6 + 3
            c.poly([(tx - hw0, y0), (tx + hw0, y0), (tx + hw1, y1), (tx - hw1, y1)],
                   "red3" if k % 2 == 0 else "white")
        c.rect(tx - 26, 226, tx + 26, 234, "white")
        c.rect(tx - 14, 160, tx + 14, 168, "white")
        c.line([(tx, top), (tx, top - 24)], "red3", 3)
        # the track and a bullet train crossing once per loop
        c.rect(0, 290, size, 360, "panel_dark")
        c.rect(0, 296, size, 302, "gray2")
        x = -260 + t * (size + 300)
        c.rect(x, 300, x + 240, 330, "white", radius=8)
        c.poly([(x + 240, 300), (x + 290, 330), (x + 240, 330)], "white")
        c.rect(x, 318, x + 270, 322, "blue2")
        for k in range(7):
            c.rect(x + 12 + k * 32, 306, x + 34 + k * 32, 314, "blue2", radius=3)
        frames.append(c.finish())
    return frames
