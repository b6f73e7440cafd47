#!/usr/bin/python3
"""Puts a tour's screenshots side by side on one picture: sheet.py DIR OUT.png [COLUMNS]

Needs Pillow (Debian: python3-pil, which scripts/gen-assets installs), hence Debian's python.
"""
import glob
import os
import sys

from PIL import Image, ImageDraw

files = sorted(glob.glob(os.path.join(sys.argv[1], "*.png")))
cols = int(sys.argv[3]) if len(sys.argv) > 3 else 5
w, h = 324, 576
rows = (len(files) + cols - 1) // cols
sheet = Image.new("RGB", (cols * w, rows * (h + 24)), "white")
draw = ImageDraw.Draw(sheet)
for i, f in enumerate(files):
    x, y = (i % cols) * w, (i // cols) * (h + 24)
    sheet.paste(Image.open(f).convert("RGB").resize((w, h)), (x, y + 24))
    draw.text((x + 4, y + 4), os.path.basename(f), fill="black")
sheet.save(sys.argv[2])
