#!/usr/bin/python3
"""Draws and synthesises the media of the question bank: every "M" line of
tools/content/bank.txt that carries drawing words (shape=, colour=, count=, sound=). What is
shown or heard is exactly what the question's right answer says, so the two are written from
one line of the bank. Seeds are fixed: two runs give the same pictures and sounds.

Needs Debian's python3-pil and ffmpeg (scripts/gen-assets installs them). Runs after
gen_assets.py, which clears the media folders first.
Usage: /usr/bin/python3 tools/assets/bank_media.py [--assets DIR]
"""
import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

import bank  # noqa: E402

SS = 3  # drawn larger and scaled down for smooth edges
COLOURS = {
    "red": (232, 64, 72), "blue": (52, 120, 230), "green": (64, 176, 80), "yellow": (250, 206, 20),
    "purple": (150, 80, 200), "orange": (250, 140, 30),
}
BACK = (27, 42, 73)
PANEL = (46, 74, 125)
RATE = 22050


def seed_of(name):
    return zlib.crc32(name.encode())


# ------------------------------------------------------------------ drawing


def shape_points(shape, cx, cy, r, rot=0.0):
    if shape == "square":
        return [(cx + r * math.cos(math.radians(a + rot)) * 1.2, cy + r * math.sin(math.radians(a + rot)) * 1.2)
                for a in (45, 135, 225, 315)]
    if shape == "triangle":
        return [(cx + r * math.cos(math.radians(a + rot)), cy + r * math.sin(math.radians(a + rot)))
                for a in (-90, 30, 150)]
    if shape == "star":
        pts = []
        for k in range(10):
            rr = r if k % 2 == 0 else r * 0.45
            a = math.radians(-90 + 36 * k + rot)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        return pts
    raise ValueError(shape)


def draw_shape(d, shape, cx, cy, r, fill, rot=0.0):
    s = SS
    if shape == "circle":
        d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=fill)
    else:
        d.polygon([(x * s, y * s) for x, y in shape_points(shape, cx, cy, r, rot)], fill=fill)


def canvas(w, h, colour=BACK):
    img = Image.new("RGB", (w * SS, h * SS), colour)
    return img, ImageDraw.Draw(img)


def finish(img):
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def counting_picture(name, shape, colour, count):
    """`count` shapes of the asked kind and colour among others that differ in one of the two."""
    rng = random.Random(seed_of(name))
    w, h, cols, rows = 720, 360, 8, 4
    img, d = canvas(w, h)
    cells = [(c, r) for c in range(cols) for r in range(rows)]
    rng.shuffle(cells)
    other_colours = [c for c in COLOURS if c != colour]
    other_shapes = [s for s in ("circle", "square", "triangle", "star") if s != shape]
    items = [(shape, colour)] * count
    items += [(shape, rng.choice(other_colours)) for _ in range(rng.randint(3, 5))]
    items += [(rng.choice(other_shapes), colour) for _ in range(rng.randint(2, 3))]
    for (sh, col), (c, r) in zip(items, cells):
        cx = 45 + c * 90 + rng.uniform(-8, 8)
        cy = 45 + r * 90 + rng.uniform(-8, 8)
        draw_shape(d, sh, cx, cy, 30, COLOURS[col], rot=rng.uniform(-15, 15))
    return finish(img)


def polygon_picture(colour, sides):
    img, d = canvas(720, 360)
    pts = [(360 + 140 * math.cos(math.radians(-90 + 360 * k / sides)),
            180 + 140 * math.sin(math.radians(-90 + 360 * k / sides))) for k in range(sides)]
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=COLOURS[colour])
    return finish(img)


def bounce_frames(name, colour, count, n=20, w=320, h=240):
    """`count` balls of the colour bouncing, with balls of other colours bouncing among them."""
    rng = random.Random(seed_of(name))
    others = [c for c in COLOURS if c != colour]
    balls = [COLOURS[colour]] * count + [COLOURS[rng.choice(others)] for _ in range(rng.randint(2, 3))]
    rng.shuffle(balls)
    gap = w / (len(balls) + 1)
    phases = [rng.random() for _ in balls]
    frames = []
    for i in range(n):
        img, d = canvas(w, h)
        d.rectangle([0, 210 * SS, w * SS, h * SS], fill=PANEL)
        for k, col in enumerate(balls):
            t = (i / n + phases[k]) % 1.0
            y = 196 - 150 * 4 * t * (1 - t)
            draw_shape(d, "circle", gap * (k + 1), y, 14, col)
        frames.append(finish(img))
    return frames


def spin_frames(name, colour, count, n=18, w=320, h=240):
    """`count` stars of the colour turning; stars of other colours turn beside them."""
    rng = random.Random(seed_of(name))
    others = [c for c in COLOURS if c != colour]
    stars = [COLOURS[colour]] * count + [COLOURS[rng.choice(others)] for _ in range(rng.randint(2, 3))]
    rng.shuffle(stars)
    cols = 4
    frames = []
    for i in range(n):
        img, d = canvas(w, h)
        for k, col in enumerate(stars):
            cx = 40 + (k % cols) * 80
            cy = 45 + (k // cols) * 75
            draw_shape(d, "star", cx, cy, 30, col, rot=72.0 * i / n)
        frames.append(finish(img))
    return frames


def drop_frames(name, colour, count, fps=12, seconds=6, size=240):
    """Balls fall one after another into a basket; only `count` of them have the colour."""
    rng = random.Random(seed_of(name))
    others = [c for c in COLOURS if c != colour]
    balls = [COLOURS[colour]] * count + [COLOURS[rng.choice(others)] for _ in range(rng.randint(2, 3))]
    rng.shuffle(balls)
    step = (seconds - 1.0) / len(balls)
    frames = []
    for i in range(fps * seconds):
        t = i / fps
        img, d = canvas(size, size)
        d.rectangle([50 * SS, 190 * SS, 190 * SS, 230 * SS], fill=(150, 100, 60))
        for k, col in enumerate(balls):
            age = t - k * step
            if age < 0:
                continue
            y = min(200.0, 10 + 380 * age * age)
            if y < 200:
                draw_shape(d, "circle", 120, y, 12, col)
        frames.append(finish(img))
    return frames


def cross_frames(name, colour, count, fps=12, seconds=6, size=240):
    """Squares slide across one after another; only `count` of them have the colour."""
    rng = random.Random(seed_of(name))
    others = [c for c in COLOURS if c != colour]
    squares = [COLOURS[colour]] * count + [COLOURS[rng.choice(others)] for _ in range(rng.randint(2, 3))]
    rng.shuffle(squares)
    step = (seconds - 1.5) / len(squares)
    frames = []
    for i in range(fps * seconds):
        t = i / fps
        img, d = canvas(size, size)
        for k, col in enumerate(squares):
            age = t - k * step
            x = -20 + 200 * age
            if 0 <= age and x < size + 20:
                draw_shape(d, "square", x, 60 + 120 * (k % 2), 16, col)
        frames.append(finish(img))
    return frames


# ------------------------------------------------------------------ sound


def tone(kind, rng):
    """Samples of one sound of the kind, about a quarter second."""
    out = []
    if kind in ("high", "low"):
        f, dur = (1200.0, 0.18) if kind == "high" else (220.0, 0.3)
        for i in range(int(RATE * dur)):
            t = i / RATE
            v = 1.0 if math.sin(2 * math.pi * f * t) >= 0 else -1.0
            out.append(0.35 * v * min(1.0, (dur - t) * 60, t * 300))
    elif kind == "bell":
        for i in range(int(RATE * 0.55)):
            t = i / RATE
            out.append(0.5 * math.exp(-6 * t) * (math.sin(2 * math.pi * 880 * t) + 0.5 * math.sin(2 * math.pi * 2310 * t)))
    elif kind == "drum":
        for i in range(int(RATE * 0.3)):
            t = i / RATE
            f = 60 + 120 * math.exp(-20 * t)
            out.append(0.9 * math.exp(-12 * t) * math.sin(2 * math.pi * f * t))
    elif kind == "clap":
        for i in range(int(RATE * 0.12)):
            t = i / RATE
            out.append(0.7 * math.exp(-40 * t) * rng.uniform(-1, 1))
    elif kind == "knock":
        for i in range(int(RATE * 0.1)):
            t = i / RATE
            out.append(0.8 * math.exp(-50 * t) * (math.sin(2 * math.pi * 180 * t) + 0.3 * rng.uniform(-1, 1)))
    elif kind == "whistle":
        for i in range(int(RATE * 0.35)):
            t = i / RATE
            f = 1800 + 60 * math.sin(2 * math.pi * 7 * t)
            out.append(0.35 * min(1.0, t * 40, (0.35 - t) * 40) * math.sin(2 * math.pi * f * t))
    elif kind == "piano":
        for i in range(int(RATE * 0.4)):
            t = i / RATE
            f = 440.0
            out.append(0.4 * math.exp(-5 * t) * sum(math.sin(2 * math.pi * f * h * t) / h for h in (1, 2, 3)))
    elif kind == "horn":
        for i in range(int(RATE * 0.4)):
            t = i / RATE
            ph = (400 * t) % 1.0
            out.append(0.3 * (2 * ph - 1) * min(1.0, t * 80, (0.4 - t) * 80))
    elif kind == "click":
        for i in range(int(RATE * 0.02)):
            out.append(0.9 * math.exp(-i / 40.0) * (1 if i % 2 else -1))
    else:
        raise ValueError(kind)
    return out


def counting_sound(name, kind, count):
    rng = random.Random(seed_of(name))
    gap = 0.65
    total = [0.0] * int(RATE * (0.6 + gap * count + 0.6))
    for k in range(count):
        start = int(RATE * (0.4 + gap * k))
        for i, v in enumerate(tone(kind, rng)):
            if start + i < len(total):
                total[start + i] += v
    return total


def write_ogg(samples, path, tmp):
    wav = os.path.join(tmp, os.path.basename(path) + ".wav")
    with wave.open(wav, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 30000)) for v in samples))
    subprocess.run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", wav, "-map_metadata", "-1",
                    "-c:a", "libvorbis", "-q:a", "1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                    "-threads", "1", path], check=True)


# ------------------------------------------------------------------ files


def save_gif(frames, path, ms):
    pal = frames[0].quantize(colors=32, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    q = [f.quantize(palette=pal, dither=Image.Dither.NONE) for f in frames]
    q[0].save(path, save_all=True, append_images=q[1:], duration=ms, loop=0, optimize=False, disposal=1)


def save_video(frames, path, fps):
    w, h = frames[0].size
    cmd = ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
           "-s", "%dx%d" % (w, h), "-r", str(fps), "-i", "-", "-map_metadata", "-1",
           "-c:v", "libx264", "-preset", "slow", "-crf", "30", "-pix_fmt", "yuv420p", "-profile:v", "main",
           "-g", str(fps), "-threads", "1", "-movflags", "+faststart",
           "-fflags", "+bitexact", "-flags:v", "+bitexact", path]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for f in frames:
        proc.stdin.write(f.convert("RGB").tobytes())
    proc.stdin.close()
    if proc.wait() != 0:
        raise SystemExit("ffmpeg failed on " + path)


def stem(name):
    return name.rsplit(".", 1)[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    root = os.path.abspath(ap.parse_args().assets)
    written = []

    def target(folder, name, ext):
        path = os.path.join(root, folder, stem(name) + ext)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        written.append(path)
        return path

    with tempfile.TemporaryDirectory() as tmp:
        for q in bank.parse():
            m = q["media"]
            if not m or not m["params"]:
                continue  # drawn by gen_assets.py
            p, name = m["params"], m["file"]
            count = int(p["count"])
            if m["kind"] == "image":
                img = polygon_picture(p["colour"], count) if p["shape"] == "polygon" else \
                    counting_picture(name, p["shape"], p["colour"], count)
                img.save(target("Texture/Topic", name, ".png"), optimize=True)
            elif m["kind"] == "gif":
                frames = spin_frames(name, p["colour"], count) if name.startswith("q_spin") else \
                    bounce_frames(name, p["colour"], count)
                save_gif(frames, target("Gif", name, ".gif"), 70)
            elif m["kind"] == "video":
                frames = drop_frames(name, p["colour"], count) if name.startswith("q_drop") else \
                    cross_frames(name, p["colour"], count)
                save_video(frames, target("Video", name, ".mp4"), 12)
            elif m["kind"] == "sound":
                write_ogg(counting_sound(name, p["sound"], count), target("Audio/question", name, ".ogg"), tmp)
    total = sum(os.path.getsize(p) for p in written)
    print("bank media: wrote %d files, %.2f MB" % (len(written), total / 1e6))


if __name__ == "__main__":
    main()
