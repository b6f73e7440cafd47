#!/usr/bin/python3
"""Writes the game's media under assets/: pictures (Texture/), sounds (Audio/), video clips
(Video/), animated pictures (Gif/) and the font (Fonts/). Everything is drawn or synthesised
here from shapes, colours and notes with fixed seeds, so two runs give the same bytes.

Needs Debian's python3-pil, sox and ffmpeg (scripts/gen-assets installs them).
Usage: /usr/bin/python3 tools/assets/gen_assets.py [--assets DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, HERE)

import motion  # noqa: E402
import pictures  # noqa: E402
import sounds  # noqa: E402
import topics  # noqa: E402
from draw import save_png  # noqa: E402

FONT_SRC = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
OWNED = ["Texture", "Audio", "Video", "Gif", "Fonts"]  # wholly generated: cleared first

written = []


def out(root, rel):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    written.append(rel)
    return path


def png(root, rel, img):
    save_png(img, out(root, rel + ".png"))


def gif(root, rel, frames, ms):
    # One palette for the whole clip, no dithering: steady colours and repeatable bytes.
    rgb_frames = [f.convert("RGB") for f in frames]
    strip = Image.new("RGB", (rgb_frames[0].width, rgb_frames[0].height * len(rgb_frames)))
    for i, f in enumerate(rgb_frames):
        strip.paste(f, (0, i * f.height))
    pal = strip.quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    q = [f.quantize(palette=pal, dither=Image.Dither.NONE) for f in rgb_frames]
    q[0].save(out(root, rel + ".gif"), save_all=True, append_images=q[1:], duration=ms, loop=0,
              optimize=False, disposal=1)


def video(root, rel, frames, fps):
    w, h = frames[0].size
    path = out(root, rel + ".mp4")
    cmd = ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
           "-s", "%dx%d" % (w, h), "-r", str(fps), "-i", "-", "-map_metadata", "-1",
           "-c:v", "libx264", "-preset", "slow", "-crf", "28", "-pix_fmt", "yuv420p", "-profile:v", "main",
           "-g", str(fps), "-threads", "1", "-movflags", "+faststart",
           "-fflags", "+bitexact", "-flags:v", "+bitexact", path]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for f in frames:
        proc.stdin.write(f.convert("RGB").tobytes())
    proc.stdin.close()
    if proc.wait() != 0:
        raise SystemExit("ffmpeg failed on " + rel)


def sound(root, rel, track, tmp, fmt, *effects):
    raw = os.path.join(tmp, os.path.basename(rel) + ".raw.wav")
    shaped = os.path.join(tmp, os.path.basename(rel) + ".wav")
    track.write_wav(raw)
    sounds.sox(raw, shaped, *effects)
    if fmt == "wav":
        shutil.copyfile(shaped, out(root, rel + ".wav"))
    else:
        sounds.to_ogg(shaped, out(root, rel + ".ogg"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets"))
    root = os.path.abspath(ap.parse_args().assets)
    for d in OWNED:
        shutil.rmtree(os.path.join(root, d), ignore_errors=True)

    # Portraits: guests and robots (built-in picture names a player record may carry).
    for i, look in enumerate(pictures.GUESTS, 1):
        png(root, "Texture/Icon/icon%d" % i, pictures.portrait_guest(look))
    for i, look in enumerate(pictures.ROBOTS, 1):
        png(root, "Texture/Icon/robot%d" % i, pictures.portrait_robot(look))
    for lvl in range(1, 7):
        png(root, "Texture/IconBox/box%d" % lvl, pictures.frame(lvl))
        png(root, "Texture/room/room%d" % lvl, pictures.room(lvl))
    for n in range(1, 4):
        png(root, "Texture/prop/p%d" % n, pictures.prop_icon(n))
    coin = pictures.coin()
    png(root, "Texture/prop/jinbi", coin)  # the reward prompt shows it from the item folder
    png(root, "Texture/medal/jinbi", coin)  # and the medal folder holds the reward icons too
    for n in range(1, 11):
        png(root, "Texture/medal/medal%d" % n, pictures.medal(n))
    png(root, "Texture/Topic/q_img1", pictures.topic_dog())
    png(root, "Texture/Topic/q_img2", pictures.topic_flag())
    for name, draw in (("q_flag_fr", topics.flag_france), ("q_flag_de", topics.flag_germany),
                       ("q_flag_se", topics.flag_sweden), ("q_flag_ch", topics.flag_switzerland),
                       ("q_hexagon", topics.shape_hexagon), ("q_star6", topics.shape_six_point_star),
                       ("q_clock3", topics.clock_three), ("q_watermelon", topics.watermelon)):
        png(root, "Texture/Topic/" + name, draw())

    # Backdrop: three endlessly tiling layers and five turning sprites.
    png(root, "Texture/Background/star", pictures.star_layer())
    png(root, "Texture/Background/scroll1",
        pictures.scroll_layer(21, ("blue4", "blue3", "pink1"), 16, 18, 60, 46))
    png(root, "Texture/Background/scroll2",
        pictures.scroll_layer(22, ("blue1", "green1", "yellow1"), 24, 8, 26, 60))
    for n in range(1, 6):
        png(root, "Texture/Background/sprite%d" % n, pictures.sprite(n))
    for name in pictures.UI_ICONS:
        png(root, "Texture/Common/" + name, pictures.ui_icon(name))
    for language in pictures.LOGOS:
        png(root, "Texture/Common/logo_" + language, pictures.logo(language))

    gif(root, "Gif/anim", motion.running_dog_frames(), 90)
    gif(root, "Gif/anim2", motion.bouncing_balls_frames(), 60)
    video(root, "Video/quiz", motion.football_frames(), 24)
    video(root, "Video/quiz2", motion.tokyo_frames(), 24)
    gif(root, "Gif/fish4", topics.four_fish_frames(), 80)
    gif(root, "Gif/triangle", topics.spinning_triangle_frames(), 70)
    video(root, "Video/stars5", topics.five_stars_frames(), 24)
    video(root, "Video/traffic", topics.traffic_light_frames(), 24)

    with tempfile.TemporaryDirectory() as tmp:
        sound(root, "Audio/system/audiobtn", sounds.click(), tmp, "wav", "gain", "-n", "-3")
        sound(root, "Audio/system/victory", sounds.victory(), tmp, "wav", "gain", "-n", "-2", "fade", "0", "0", "0.3")
        sound(root, "Audio/system/questiondowntime", sounds.countdown(), tmp, "wav", "gain", "-n", "-3")
        sound(root, "Audio/system/answerright", sounds.right_answer(), tmp, "wav", "gain", "-n", "-3")
        sound(root, "Audio/system/answerwrong", sounds.wrong_answer(), tmp, "wav", "gain", "-n", "-4")
        sound(root, "Audio/system/timeup", sounds.times_up(), tmp, "wav", "gain", "-n", "-3")
        sound(root, "Audio/system/countdowntick", sounds.tick(), tmp, "wav", "gain", "-n", "-5")
        sound(root, "Audio/system/new_bg", sounds.music(), tmp, "ogg", "gain", "-n", "-6")
        sound(root, "Audio/question/q_snd1", sounds.piano_tune(), tmp, "ogg", "gain", "-n", "-2",
              "fade", "0", "0", "0.5")
        sound(root, "Audio/question/q_snd2", sounds.birdsong(), tmp, "ogg", "echo", "0.8", "0.7", "60", "0.25",
              "gain", "-n", "-2")
        sound(root, "Audio/question/q_beeps4", topics.four_beeps(), tmp, "ogg", "gain", "-n", "-4")
        sound(root, "Audio/question/q_scale_up", topics.rising_scale(), tmp, "ogg", "gain", "-n", "-2",
              "fade", "0", "0", "0.4")
        sound(root, "Audio/question/q_drum", topics.drum_beat(), tmp, "ogg", "gain", "-n", "-2")

    shutil.copyfile(FONT_SRC, out(root, "Fonts/wqy-microhei.ttc"))

    total = sum(os.path.getsize(os.path.join(root, r)) for r in written)
    print("wrote %d files, %.1f MB" % (len(written), total / 1e6))


if __name__ == "__main__":
    main()
