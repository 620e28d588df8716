#!/usr/bin/env python3
"""Synthesises the game's sounds and music and encodes them to MP3 with lame.

Short, soft, pitched tones: sine or triangle voices with a quick attack and an exponential
decay; a rising series for the touch cards, a two-note chime for a right word, a low muted
blip for a wrong one, and a calm looping music bed. Everything is computed here (no random
numbers, no dither), so the same lame version regenerates the same bytes.

Usage: tools/sounds/make_sounds.py [resources folder]   (default: resources/ of this checkout)
Needs: python3, lame (apt-get install lame).
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050


def note(n):
    """Frequency of MIDI note n."""
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def voice(freq, t, shape):
    phase = (freq * t) % 1.0
    if shape == "sine":
        return math.sin(2 * math.pi * phase)
    if shape == "triangle":
        return 4 * abs(phase - 0.5) - 1
    raise ValueError(shape)


def tone(buf, start, length, freq, amp=0.5, shape="sine", attack=0.005, decay=8.0, glide=0.0):
    """Adds a tone into buf (a list of floats) from start seconds for length seconds."""
    s0 = int(start * RATE)
    n = int(length * RATE)
    if len(buf) < s0 + n:
        buf.extend([0.0] * (s0 + n - len(buf)))
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + glide * t / length)
        phase += f / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-decay * t)
        # a short release so that no tone ends with a click
        tail = (n - i) / RATE
        if tail < 0.01:
            env *= tail / 0.01
        buf[s0 + i] += amp * env * voice(1.0, phase, shape)


def lowpass(buf, alpha):
    out, y = [], 0.0
    for x in buf:
        y += alpha * (x - y)
        out.append(y)
    return out


def normalise(buf, peak=0.7):
    m = max(1e-9, max(abs(x) for x in buf))
    return [x * peak / m for x in buf]


def write_wav(path, buf):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, x)) * 32767)) for x in buf))


def encode(buf, mp3_path, kbps):
    with tempfile.TemporaryDirectory() as d:
        wav_path = os.path.join(d, "in.wav")
        write_wav(wav_path, buf)
        subprocess.run(["lame", "--quiet", "--cbr", "-b", str(kbps), "-m", "m", "--noreplaygain", "-t",
                        wav_path, mp3_path], check=True)


# ---- the sounds ----

def click():
    b = []
    tone(b, 0, 0.06, 1320, 0.6, "sine", 0.002, 60)
    return normalise(b, 0.5)


def tiltmoss_click():
    b = []
    tone(b, 0, 0.07, 990, 0.6, "triangle", 0.002, 50)
    return normalise(lowpass(b, 0.5), 0.5)


def touch_card(n):
    # C major pentatonic from C5 upwards, one step per selected block
    steps = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21]
    b = []
    tone(b, 0, 0.12, note(72 + steps[n - 1]), 0.6, "sine", 0.003, 28)
    tone(b, 0, 0.12, note(84 + steps[n - 1]), 0.12, "sine", 0.003, 40)
    return normalise(b, 0.55)


def word_ok():
    b = []
    tone(b, 0.00, 0.45, note(76), 0.5, "sine", 0.004, 7)   # E5
    tone(b, 0.11, 0.50, note(83), 0.5, "sine", 0.004, 6)   # B5
    tone(b, 0.11, 0.50, note(95), 0.08, "sine", 0.004, 9)
    return normalise(b, 0.6)


def word_error():
    b = []
    tone(b, 0, 0.20, 180, 0.6, "triangle", 0.004, 14, glide=-0.25)
    return normalise(lowpass(b, 0.12), 0.55)


def arpeggio(notes, gap, length, decay, shape="sine", top=0.6):
    b = []
    for i, n in enumerate(notes):
        tone(b, i * gap, length, note(n), 0.45, shape, 0.004, decay)
        tone(b, i * gap, length, note(n + 12), 0.07, "sine", 0.004, decay * 1.5)
    return normalise(b, top)


def level_start():
    return arpeggio([67, 72, 76], 0.12, 0.5, 6)


def level_pass():
    return arpeggio([72, 76, 79, 84], 0.11, 0.7, 4.5)


def level_complete():
    b = arpeggio([72, 76, 79, 84, 88], 0.12, 0.9, 3.5, top=0.45)
    chord = []
    for n in (72, 76, 79, 84):
        tone(chord, 0.62, 1.0, note(n), 0.3, "sine", 0.01, 2.8)
    out = [0.0] * max(len(b), len(chord))
    for i, x in enumerate(b):
        out[i] += x
    for i, x in enumerate(chord):
        out[i] += x
    return normalise(out, 0.6)


def level_failed():
    return arpeggio([67, 63, 60], 0.16, 0.45, 6, "triangle", 0.5)


def music_game():
    """A calm four-bar loop: soft sine pads on I-vi-IV-V in C with a slow arpeggio over them.
    Every voice has faded out by the end of the loop, so the loop point does not click."""
    bar = 4.0
    chords = [(48, 60, 64, 67), (45, 57, 60, 64), (41, 53, 57, 60), (43, 55, 59, 62)]
    b = [0.0] * int(bar * len(chords) * RATE)
    for k, chord in enumerate(chords):
        t0 = k * bar
        for n in chord:
            tone(b, t0, bar, note(n), 0.16, "sine", 0.6, 0.55)
        pattern = [chord[1] + 12, chord[2] + 12, chord[3] + 12, chord[2] + 12]
        for i in range(8):
            tone(b, t0 + i * bar / 8, 0.9, note(pattern[i % 4]), 0.09, "sine", 0.01, 3.2)
    b = b[: int(bar * len(chords) * RATE)]
    fade = int(0.05 * RATE)
    for i in range(fade):
        b[i] *= i / fade
        b[-1 - i] *= i / fade
    return normalise(lowpass(b, 0.35), 0.5)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    game = os.path.join(res, "res", "audio")
    framework = os.path.join(res, "tiltmoss", "audio")
    os.makedirs(game, exist_ok=True)
    os.makedirs(framework, exist_ok=True)
    sounds = {
        "click": click, "level_start": level_start, "level_pass": level_pass,
        "level_complete": level_complete, "level_failed": level_failed,
        "word_ok": word_ok, "word_error": word_error,
    }
    for n in range(1, 11):
        sounds["touch_card_%d" % n] = (lambda n=n: touch_card(n))
    for name, make in sounds.items():
        encode(make(), os.path.join(game, "s_%s.mp3" % name), 48)
    encode(tiltmoss_click(), os.path.join(framework, "s_tiltmoss_click.mp3"), 48)
    encode(music_game(), os.path.join(game, "m_game.mp3"), 64)


if __name__ == "__main__":
    main()
