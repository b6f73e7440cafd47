#!/usr/bin/python3
"""Puts a tour's screenshots side by side on one picture per language.

  sheet.py DIR OUT.png [COLUMNS]        the pictures of one folder
  sheet.py --tour TOUR [COLUMNS]        TOUR/<language>/*.png -> TOUR/sheet-<language>.png each

Each picture is labelled with its file name. Needs Pillow (Debian: python3-pil): when it is
missing, scripts/setup installs it first (using sudo when not root), then this runs again with
Debian's python, where Pillow lives.
"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    if os.environ.get("QUIZ_SHEET_SETUP_DONE"):
        sys.exit("sheet.py: Pillow is still missing after scripts/setup")
    subprocess.run([os.path.join(ROOT, "scripts", "setup")], check=True)
    os.environ["QUIZ_SHEET_SETUP_DONE"] = "1"
    os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])

TILE_W, TILE_H, LABEL = 324, 576, 28
FONT = os.path.join(ROOT, "assets", "Fonts", "wqy-microhei.ttc")


def sheet(folder, out, cols=5):
    files = sorted(glob.glob(os.path.join(folder, "*.png")))
    if not files:
        print(f"sheet.py: no pictures in {folder}", file=sys.stderr)
        return False
    rows = (len(files) + cols - 1) // cols
    page = Image.new("RGB", (cols * TILE_W, rows * (TILE_H + LABEL)), "white")
    draw = ImageDraw.Draw(page)
    try:
        font = ImageFont.truetype(FONT, 18)
    except OSError:
        font = ImageFont.load_default()
    for i, f in enumerate(files):
        x, y = (i % cols) * TILE_W, (i // cols) * (TILE_H + LABEL)
        with Image.open(f) as shot:
            page.paste(shot.convert("RGB").resize((TILE_W, TILE_H)), (x, y + LABEL))
        draw.text((x + 4, y + 4), os.path.basename(f), fill="black", font=font)
    page.save(out)
    print(out)
    return True


def main(argv):
    if argv[:1] == ["--tour"] and len(argv) >= 2:
        cols = int(argv[2]) if len(argv) > 2 else 5
        done = False
        for folder in sorted(glob.glob(os.path.join(argv[1], "*", ""))):
            language = os.path.basename(os.path.dirname(folder))
            done |= sheet(folder, os.path.join(argv[1], f"sheet-{language}.png"), cols)
        return 0 if done else 1
    if len(argv) < 2:
        sys.exit(__doc__)
    return 0 if sheet(argv[0], argv[1], int(argv[2]) if len(argv) > 2 else 5) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
