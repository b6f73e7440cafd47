"""Synthesised sounds. Notes are added into a float buffer here; sox shapes the result
(gain, fades, echo) in repeatable mode; ffmpeg writes Ogg Vorbis bit-exactly."""
import array
import math
import random
import subprocess
import wave

RATE = 22050


class Track:
    def __init__(self, seconds):
        self.buf = [0.0] * int(seconds * RATE)

    def add(self, start, dur, freq, amp, voice="sine", attack=0.005, release=0.05, decay=None, bend=0.0):
        """One note. `decay` gives an exponential fall (seconds to 1/e); `bend` glides the pitch
        by that many octaves over the note."""
        n0 = int(start * RATE)
        n = int(dur * RATE)
        phase = 0.0
        buf = self.buf
        for i in range(n):
            k = n0 + i
            if k >= len(buf):
                break
            t = i / RATE
            f = freq * (2.0 ** (bend * t / dur)) if bend else freq
            phase += 2 * math.pi * f / RATE
            if voice == "sine":
                s = math.sin(phase)
            elif voice == "square":  # softened: first three odd harmonics
                s = math.sin(phase) + math.sin(3 * phase) / 3 + math.sin(5 * phase) / 5
            elif voice == "piano":  # bright strike, slightly sharp upper partials
                s = (math.sin(phase) + 0.5 * math.sin(2.003 * phase) * math.exp(-t * 3)
                     + 0.25 * math.sin(3.01 * phase) * math.exp(-t * 5) + 0.1 * math.sin(4.02 * phase) * math.exp(-t * 8))
            elif voice == "tri":
                s = 2 / math.pi * math.asin(math.sin(phase))
            else:
                raise ValueError(voice)
            env = 1.0
            if t < attack:
                env = t / attack
            if decay:
                env *= math.exp(-t / decay)
            left = dur - t
            if left < release:
                env *= max(0.0, left / release)
            buf[k] += amp * env * s

    def write_wav(self, path):
        peak = max(1e-9, max(abs(v) for v in self.buf))
        scale = 0.89 / peak * 32767
        data = array.array("h", (int(round(v * scale)) for v in self.buf))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data.tobytes())


def note(name):
    """Frequency of a note name such as "C5" or "F#4"."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0,
             "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


def sox(src, dst, *effects):
    # -R: repeatable (fixed seeds, no dither noise), so a second run gives the same file.
    subprocess.run(["sox", "-R", "-V1", src, "-b", "16", dst, *effects], check=True)


def to_ogg(src, dst, quality="2"):
    subprocess.run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", src, "-map_metadata", "-1",
                    "-c:a", "libvorbis", "-q:a", quality, "-fflags", "+bitexact", "-flags:a", "+bitexact",
                    "-threads", "1", dst], check=True)


# ------------------------------------------------------------------ interface sounds

def click():
    t = Track(0.07)
    t.add(0, 0.06, 1500, 1.0, "sine", attack=0.001, release=0.02, decay=0.015, bend=-1.0)
    t.add(0, 0.03, 3000, 0.2, "sine", attack=0.001, release=0.01, decay=0.008)
    return t


def victory():
    t = Track(1.3)
    for i, n in enumerate(("C5", "E5", "G5")):
        t.add(i * 0.11, 0.14, note(n), 0.6, "square", release=0.03)
    for n in ("C5", "E5", "G5", "C6"):  # final chord
        t.add(0.33, 0.9, note(n), 0.35, "square", decay=0.45, release=0.2)
    t.add(0.33, 0.9, note("C4"), 0.4, "tri", decay=0.5, release=0.2)
    return t


def countdown():
    """Two short warning beeps (two seconds left, the room count-down)."""
    t = Track(0.75)
    for start in (0.0, 0.4):
        t.add(start, 0.16, 988, 0.8, "square", attack=0.002, release=0.04)
    return t


def right_answer():
    """A bright rising pair: the answer was right (short, unlike the victory fanfare)."""
    t = Track(0.45)
    t.add(0.0, 0.12, note("E5"), 0.7, "sine", attack=0.003, release=0.03)
    t.add(0.1, 0.3, note("A5"), 0.7, "sine", attack=0.003, release=0.12, decay=0.2)
    t.add(0.1, 0.3, note("A6"), 0.15, "sine", attack=0.003, release=0.12, decay=0.1)
    return t


def wrong_answer():
    """A low falling buzz: the answer was wrong."""
    t = Track(0.5)
    t.add(0.0, 0.45, 220, 0.6, "square", attack=0.005, release=0.1, bend=-0.5)
    t.add(0.0, 0.45, 233, 0.4, "square", attack=0.005, release=0.1, bend=-0.5)
    return t


def times_up():
    """Three quick descending notes: the question ran out of time unanswered."""
    t = Track(0.7)
    for i, n in enumerate(("G4", "E4", "C4")):
        t.add(i * 0.14, 0.22 if i < 2 else 0.4, note(n), 0.6, "tri", attack=0.004, release=0.08)
    return t


def tick():
    """One dry tick of the last seconds' count-down."""
    t = Track(0.08)
    t.add(0, 0.05, 2200, 1.0, "sine", attack=0.0005, release=0.01, decay=0.008)
    t.add(0, 0.02, 600, 0.5, "sine", attack=0.0005, release=0.01, decay=0.006)
    return t


def music(seed=3):
    """A calm 16-second loop: I-vi-IV-V in C at 120 bpm with bass, chord pad and arpeggio."""
    beat = 0.5
    bars = [("C3", ("C4", "E4", "G4")), ("A2", ("A3", "C4", "E4")), ("F2", ("F3", "A3", "C4")),
            ("G2", ("G3", "B3", "D4"))]
    t = Track(16.0)
    rnd = random.Random(seed)
    melody_pool = ["E5", "G5", "A5", "C6", "D5", "C5"]
    for rep in range(2):
        for b, (bass, chord) in enumerate(bars):
            t0 = (rep * 4 + b) * 4 * beat
            t.add(t0, 4 * beat, note(bass), 0.45, "tri", attack=0.02, release=0.2)
            for n in chord:
                t.add(t0, 4 * beat, note(n), 0.12, "sine", attack=0.3, release=0.4)
            for k in range(8):  # eighth-note arpeggio
                n = chord[[0, 1, 2, 1][k % 4]]
                f = note(n) * 2
                t.add(t0 + k * beat / 2, beat / 2, f, 0.16, "piano", attack=0.003, decay=0.25, release=0.05)
            if rep == 1:  # a light melody on the second pass
                for k in range(2):
                    t.add(t0 + k * 2 * beat + beat, beat * 1.5, note(rnd.choice(melody_pool)), 0.18, "sine",
                          attack=0.02, decay=0.6, release=0.2)
    return t


# ------------------------------------------------------------------ question sounds

def piano_tune():
    """A few bars of a well-known melody on a piano voice (answer: piano)."""
    tune = ["E4", "E4", "F4", "G4", "G4", "F4", "E4", "D4", "C4", "C4", "D4", "E4", "E4", "D4", "D4"]
    lengths = [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5, 0.5, 2]
    t = Track(8.0)
    pos = 0.0
    for n, ln in zip(tune, lengths):
        dur = ln * 0.42
        t.add(pos, dur + 0.4, note(n) * 2, 0.7, "piano", attack=0.002, decay=0.5, release=0.15)
        t.add(pos, dur + 0.4, note(n), 0.25, "piano", attack=0.002, decay=0.5, release=0.15)
        pos += dur
    return t


def birdsong(seed=11):
    """Chirps: quick rising and falling whistles in phrases (answer: bird)."""
    rnd = random.Random(seed)
    t = Track(5.0)
    pos = 0.2
    while pos < 4.5:
        for _ in range(rnd.randint(3, 6)):
            f = rnd.uniform(2600, 4200)
            d = rnd.uniform(0.05, 0.11)
            t.add(pos, d, f, 0.8, "sine", attack=0.008, release=0.03, bend=rnd.choice((0.6, -0.5, 0.9)))
            pos += d + rnd.uniform(0.02, 0.06)
        pos += rnd.uniform(0.35, 0.7)
    return t
